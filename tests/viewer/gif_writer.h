#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Animated GIF files for the tests and the benchmarks, written with giflib's own encoder: a
// global colour table, a looping block when asked, and frames with their control blocks.

namespace pixmere::test {

using GifRgb = std::array<uint8_t, 3>;

struct GifFrameSpec {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> indices;  // width x height, natural row order
  int disposal = 0;
  int delayCentiseconds = 0;
  int transparent = -1;
  bool interlaced = false;
  std::vector<GifRgb> local;  // a local colour table when not empty
};

struct GifSpec {
  int width = 0;
  int height = 0;
  std::vector<GifRgb> colours;  // the global table, padded to a power of two
  int background = 0;
  int loopCount = -1;  // -1: no looping block
  std::vector<GifFrameSpec> frames;
};

// The file's bytes; empty when giflib refused the layout.
std::vector<uint8_t> WriteGif(const GifSpec& layout);
bool WriteGifFile(const std::string& path, const GifSpec& layout);

}  // namespace pixmere::test
