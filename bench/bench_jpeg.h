#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Writes the generated test pictures of the benchmarks: libjpeg's defaults at the given
// quality, RGB rows filled one at a time by the caller. False when the file cannot be written.

namespace pixmere::bench {

using FillRgbRow = std::function<void(int y, uint8_t* row)>;  // row: width x R,G,B

bool WriteRgbJpeg(const std::string& path, int width, int height, int quality, const FillRgbRow& fill);

}  // namespace pixmere::bench
