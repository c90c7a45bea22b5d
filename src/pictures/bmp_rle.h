#pragma once

#include <cstddef>
#include <cstdint>

#include "pictures/byte_source.h"
#include "pictures/picture.h"

// Expands the run-length coded pixels of an RLE8 or RLE4 BMP. Plain function, any thread.

namespace pixmere {

// Fills picture (already sized: 8 bits per pixel for RLE8, 4 for RLE4; rows top-down, while the
// coded rows run bottom-up) from the coded bytes the reader gives. Pixels the data skips with a delta or an
// early end of line or bitmap keep index 0. False for data that would write outside the picture or ends
// before its end-of-bitmap code. Each step consumes at least two bytes, so the work is bounded by the data's
// length plus the picture's pixels.
bool ExpandBmpRle(ByteReader& reader, bool fourBit, Picture& picture);

}  // namespace pixmere
