#pragma once

#include <cstddef>
#include <cstdint>

#include "pictures/byte_source.h"
#include "pictures/picture.h"

// The decoders behind DecodeAs. Each reads its source from the first byte (rewinding it),
// front to back, and fills the picture (top-down rows, see picture.h); false for a file it cannot
// decode. None of them holds more of the source than one chunk and a row, reads beyond what its
// picture needs, or allocates more than the file can justify. The forms over bytes in memory are
// for tests and fuzzing.

namespace pixmere {

// JPEG alone reduces while decoding (1/2, 1/4 or 1/8, by ReductionFor); the others ignore the
// request and decode in full.
bool DecodeJpeg(ByteSource& source, Picture& picture, const DecodeRequest& request);
inline bool DecodeJpeg(ByteSource& source, Picture& picture) {
  return DecodeJpeg(source, picture, DecodeRequest{});
}
bool DecodeGif(ByteSource& source, Picture& picture);
bool DecodeBmp(ByteSource& source, Picture& picture);
// The further formats deliver 24 bits, or 32 with straight alpha when the picture has transparency.
bool DecodePng(ByteSource& source, Picture& picture);
bool DecodeWebp(ByteSource& source, Picture& picture);
bool DecodeAvif(ByteSource& source, Picture& picture);
bool DecodeJxl(ByteSource& source, Picture& picture);

inline bool DecodeJpeg(const uint8_t* data, size_t size, Picture& picture, const DecodeRequest& request) {
  MemorySource source(data, size);
  return DecodeJpeg(source, picture, request);
}
inline bool DecodeJpeg(const uint8_t* data, size_t size, Picture& picture) {
  return DecodeJpeg(data, size, picture, DecodeRequest{});
}
inline bool DecodeGif(const uint8_t* data, size_t size, Picture& picture) {
  MemorySource source(data, size);
  return DecodeGif(source, picture);
}
inline bool DecodeBmp(const uint8_t* data, size_t size, Picture& picture) {
  MemorySource source(data, size);
  return DecodeBmp(source, picture);
}
inline bool DecodePng(const uint8_t* data, size_t size, Picture& picture) {
  MemorySource source(data, size);
  return DecodePng(source, picture);
}
inline bool DecodeWebp(const uint8_t* data, size_t size, Picture& picture) {
  MemorySource source(data, size);
  return DecodeWebp(source, picture);
}
inline bool DecodeAvif(const uint8_t* data, size_t size, Picture& picture) {
  MemorySource source(data, size);
  return DecodeAvif(source, picture);
}
inline bool DecodeJxl(const uint8_t* data, size_t size, Picture& picture) {
  MemorySource source(data, size);
  return DecodeJxl(source, picture);
}

}  // namespace pixmere
