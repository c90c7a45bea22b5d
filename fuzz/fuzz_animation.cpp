// libFuzzer target: an animation over arbitrary bytes, played for up to 64 frames (loops
// included): the canvas keeps its size and depth, and every delay is one a timer can keep.

#include <cstdlib>
#include <memory>

#include "viewer/animation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto animation = pixmere::OpenAnimation(std::make_unique<pixmere::MemorySource>(data, size),
                                          pixmere::ColourEntry{1, 2, 3, 0});
  if (!animation) return 0;
  const int width = animation->canvas().width();
  const int height = animation->canvas().height();
  if (width <= 0 || height <= 0 || animation->canvas().bitsPerPixel() != 24) std::abort();
  for (int frame = 0; frame < 64; ++frame) {
    if (animation->delayMs() < 20) std::abort();
    if (!animation->Advance()) break;
    if (animation->canvas().width() != width || animation->canvas().height() != height) std::abort();
  }
  return 0;
}
