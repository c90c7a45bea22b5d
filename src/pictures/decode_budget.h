#pragma once

#include <cstdint>

// What a file may make a decoder allocate: its picture and the decoder's own buffers together.
// A few hundred hostile bytes can describe a picture of gigabytes (a frame header is two numbers),
// so every decoder refuses a picture its file cannot justify, before allocating it. Up to the
// floor, no justification is needed: any file may make a picture of 40 megapixels or a
// progressive photo of 20. Beyond it, the file must be large in proportion; 128 bytes a byte is
// more than any photograph or drawing needs, and keeps every file under 1 MB within the floor.
// Plain functions; any thread.

namespace pixmere {

inline constexpr uint64_t kDecodeBudgetFloor = 128'000'000;
inline constexpr uint64_t kDecodeBytesPerFileByte = 128;

inline uint64_t DecodeBudget(uint64_t fileSize) {
  const uint64_t scaled =
      fileSize > UINT64_MAX / kDecodeBytesPerFileByte ? UINT64_MAX : fileSize * kDecodeBytesPerFileByte;
  return scaled > kDecodeBudgetFloor ? scaled : kDecodeBudgetFloor;
}

}  // namespace pixmere
