#pragma once

#include <cstddef>
#include <cstdint>

#include "pictures/picture.h"

// The three decoders behind DecodeAs. Each reads a whole file's bytes and fills the picture
// (top-down rows, see picture.h); false for a file it cannot decode. None of them reads outside
// the bytes given or allocates more than the file can justify.

namespace pixmere {

bool DecodeJpeg(const uint8_t* data, size_t size, Picture& picture);
bool DecodeGif(const uint8_t* data, size_t size, Picture& picture);
bool DecodeBmp(const uint8_t* data, size_t size, Picture& picture);

}  // namespace pixmere
