#pragma once

#include "pictures/picture.h"

// Where a picture lands in its thumbnail box, and the plain pixel-dropping copy that puts it
// there. Pure functions; any thread.

namespace pixmere {

struct ThumbnailPlacement {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// Fits a width x height picture into the box keeping its proportions, centred: the side that
// fills the box is the box's, the other is scaled by the picture's own ratio and truncated
// (640 x 480 in 64 x 64: 64 x 48 at (0, 8); 1000 x 10: 64 x 0, nothing drawn). A picture that is
// exactly as wide, relatively, as the box fills it.
ThumbnailPlacement PlaceInBox(int width, int height, int boxWidth, int boxHeight);

// Draws the whole source into the placement's rectangle of a 24-bit target, nearest neighbour:
// each target pixel takes the source pixel under its centre, so only the pixels shown are read.
// Sources of 1, 4, 8 (through the colour table), 24 and 32 bits per pixel are understood.
void DrawNearest(const Picture& source, Picture& target, const ThumbnailPlacement& placement);

// A 24-bit picture of the given size, every pixel white.
Picture WhitePicture(Picture::Format format, int width, int height);

}  // namespace pixmere
