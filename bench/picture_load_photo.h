#pragma once

#include <string>

// The benchmark's test photo: a reproducible 4000 x 3000 picture of smooth gradients and noise,
// written by libjpeg at quality 90. False when the file cannot be written.

namespace pixmere::bench {

inline constexpr int kPhotoWidth = 4000;
inline constexpr int kPhotoHeight = 3000;

bool WriteBenchmarkPhoto(const std::string& path, int width = kPhotoWidth, int height = kPhotoHeight);

}  // namespace pixmere::bench
