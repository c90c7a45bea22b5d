#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "pictures/picture.h"

// The icon theme's icon of a file's type (by its name), as a picture the thumbnail workers can
// draw from: what a file that is no picture shows as its thumbnail. Icons are made on the GUI
// thread and kept per type; the pictures handed out are never changed, so any thread may read
// them. GUI thread only.

namespace pixmere {

class MimeIcons {
 public:
  // The icon at size x size pixels, on white; null when the theme has none for the type (the
  // thumbnail then shows the built-in document icon).
  std::shared_ptr<const Picture> IconFor(const std::string& path, int size);

 private:
  std::unordered_map<std::string, std::shared_ptr<const Picture>> icons_;  // by type and size
};

}  // namespace pixmere
