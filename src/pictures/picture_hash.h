#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Fingerprints for finding the same picture again: a perceptual hash that survives re-encoding
// and resizing, and a hash of the file's bytes for exact copies. Plain functions, safe on any
// thread (each call works on its own data).

namespace pixmere {

class Picture;

// The picture reduced to a 32 x 32 grey image (area averages), the 8 x 8 lowest frequencies of
// its cosine transform, each bit set when its coefficient lies above their median (the constant
// term left out of the median). 0 for an empty picture.
uint64_t PerceptualHash(const Picture& picture);

// Bits in which two hashes differ: 0 the same, 64 every bit.
int HashDistance(uint64_t a, uint64_t b);

// A 64-bit FNV-1a hash of the file's bytes, or nothing when it cannot be read whole.
std::optional<uint64_t> ContentHash(const std::string& path);

struct Fingerprint {
  uint64_t perceptual = 0;
  int width = 0;  // of the whole picture, as shown at zoom 1.0
  int height = 0;
};

// The file decoded reduced (as small as its decoder allows over a small box) and hashed; nothing
// when it cannot be decoded.
std::optional<Fingerprint> FingerprintFile(const std::string& path);

}  // namespace pixmere
