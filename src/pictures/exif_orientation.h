#pragma once

#include <cstdint>
#include <span>

// The orientation a camera recorded in a picture's EXIF block: the one number (tag 0x0112 of the
// first directory) that says how the stored rows must be turned or mirrored to stand upright.
// Read without any EXIF library: the block comes from an untrusted file, and every offset in it is
// checked against its length, so a hostile block costs a few comparisons and reads nothing outside
// itself. Plain function; any thread.

namespace pixmere {

// The values as EXIF defines them: 1 upright, 2 mirrored left to right, 3 turned half round,
// 4 mirrored top to bottom, 5 mirrored along the main diagonal, 6 to be turned a quarter
// clockwise, 7 mirrored along the other diagonal, 8 to be turned a quarter anticlockwise.
inline constexpr int kUpright = 1;

// exif: a JPEG APP1 payload ("Exif\0\0" and a TIFF structure) or the TIFF structure alone, as
// WebP, AVIF and JPEG XL carry it. 1 when the block has no orientation or one outside 1..8
// (0 is written by some software and means nothing).
int ExifOrientation(std::span<const uint8_t> exif);

// Orientations 5 to 8 stand the picture on its side: width and height change places.
inline bool SwapsSides(int orientation) {
  return orientation >= 5 && orientation <= 8;
}

}  // namespace pixmere
