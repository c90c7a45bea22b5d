#pragma once

#include <cstdint>
#include <string>

// Photo-like test pictures for the thumbnail benchmarks, the same bytes on every run: soft
// gradients and shapes with fine grain, written by libjpeg at quality 90.

namespace pixmere::bench {

// Writes picture number `seed` of width x height as a JPEG file; false when it cannot.
bool WritePhotoLikeJpeg(const std::string& path, int width, int height, uint32_t seed);

}  // namespace pixmere::bench
