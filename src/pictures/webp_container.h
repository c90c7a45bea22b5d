#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "pictures/byte_source.h"
#include "pictures/picture.h"

// What the WebP decoder needs of the container beyond the picture: the first frame of an
// animation (composed by libwebp's animation decoder, which reads the whole file from memory) and
// the EXIF orientation of a still picture (the EXIF chunk, which usually follows the picture's
// data, found by walking the chunks without reading the others). Plain functions; any thread.

namespace pixmere {

// The file's bytes, whole, for libwebp's demuxer; empty when they cannot be read or exceed the
// budget left after extraBytes.
std::vector<uint8_t> ReadWholeWebp(ByteSource& source, uint64_t extraBytes);

// The first frame of an animated WebP: 32 bits with straight alpha, or 24 when it is opaque.
bool DecodeWebpFirstFrame(ByteSource& source, Picture& picture);

// The orientation the file's EXIF chunk records (1 without one).
int WebpOrientation(ByteSource& source);

}  // namespace pixmere
