#pragma once

#include <functional>
#include <string>

// Handing a file to the desktop's own application for its type (xdg-open), as a file manager
// does with a double click. The launch reports nothing. GUI thread only.

namespace pixmere {

void OpenWithDesktop(const std::string& path);

using DesktopOpener = std::function<void(const std::string& path)>;

// Replaces the launch for as long as it lives (tests record what would be opened).
class ScopedDesktopOpener {
 public:
  explicit ScopedDesktopOpener(DesktopOpener opener);
  ~ScopedDesktopOpener();
  ScopedDesktopOpener(const ScopedDesktopOpener&) = delete;
  ScopedDesktopOpener& operator=(const ScopedDesktopOpener&) = delete;

 private:
  DesktopOpener previous_;
};

}  // namespace pixmere
