#pragma once

#include <memory>

#include "pictures/picture.h"

// The built-in icon of a file that is not a picture: a document page with a folded corner and a
// few lines of text, drawn in code. Any thread.

namespace pixmere {

inline constexpr int kGenericIconSize = 256;  // large enough for the largest thumbnail box

// A new 24-bit kGenericIconSize x kGenericIconSize picture of the icon on white.
std::unique_ptr<Picture> GenericIconPicture();

}  // namespace pixmere
