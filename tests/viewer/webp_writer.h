#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Animated WebP files for the tests, written with libwebp's own animation encoder: frames of one
// colour each, lossless, each shown for the same time.

namespace pixmere::test {

// colours: red, green, blue of each frame; loopCount as WebP counts it (0: for ever, else plays).
bool WriteAnimatedWebp(const std::string& path, int width, int height,
                       const std::vector<std::array<uint8_t, 3>>& colours, int frameMs, int loopCount);

}  // namespace pixmere::test
