#pragma once

#include "pictures/picture.h"

// Turning a decoded picture upright by the orientation its file recorded (exif_orientation.h).
// Every decoder only reports the orientation; the loader applies it here, once, after decoding, so
// that the view, the thumbnails and the wallpaper all get the picture as it is meant to be seen.
// Plain function; any thread (the picture belongs to the caller).

namespace pixmere {

// Rearranges the pixels for picture.orientation() and marks the picture upright; the full size
// (a reduced decode's) changes sides with it. Pictures of fewer than 8 bits a pixel are left as
// they are (no decoder that reads an orientation makes one). Throws std::bad_alloc when there is
// no memory for a turned copy; the picture is then unchanged.
void TurnUpright(Picture& picture);

}  // namespace pixmere
