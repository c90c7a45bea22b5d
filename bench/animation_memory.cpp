// The memory an animation takes while it plays: a 1920 x 1080 GIF of 300 full frames (made here
// when missing, with giflib's encoder), every frame drawn once on the canvas as the player draws
// it, the resident memory read after each. Prints the peak above what the process held before the
// animation opened, against the target of 3 canvases + 50 MB; exit 1 when over.
//   animation_memory [FILE.gif | FILE.webp]   (a WebP is made of 300 frames of one colour each)

#include <sys/stat.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "gif_writer.h"
#include "viewer/animation.h"
#include "webp_writer.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kFrames = 300;

long ResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// Diagonal bands of 16 colours that move with the frame, so that every frame differs everywhere
// but compresses as drawings do; every other frame restores what it covered, so the saved area
// is the whole screen.
bool MakeGif(const std::string& path) {
  pixmere::test::GifSpec layout{kWidth, kHeight, {}, 0, 0, {}};
  for (int i = 0; i < 16; ++i)
    layout.colours.push_back({static_cast<uint8_t>(i * 16), static_cast<uint8_t>(255 - i * 16),
                            static_cast<uint8_t>((i * 97) & 0xFF)});
  for (int f = 0; f < kFrames; ++f) {
    pixmere::test::GifFrameSpec frame;
    frame.width = kWidth;
    frame.height = kHeight;
    frame.delayCentiseconds = 4;
    frame.disposal = f % 2 == 0 ? 1 : 3;
    frame.indices.resize(static_cast<size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        frame.indices[static_cast<size_t>(y) * kWidth + x] =
            static_cast<uint8_t>(((x + y + f * 8) / 32) % 16);
    layout.frames.push_back(std::move(frame));
    // The layout holds every frame only while the file is made, in a process of its own.
  }
  return pixmere::test::WriteGifFile(path, layout);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string path = argc > 1 ? argv[1] : "animation-1080p-300.gif";
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    std::printf("making %s...\n", path.c_str());
    const bool webp = path.size() > 5 && path.compare(path.size() - 5, 5, ".webp") == 0;
    std::vector<std::array<uint8_t, 3>> colours;
    for (int f = 0; f < kFrames; ++f)
      colours.push_back(
          {static_cast<uint8_t>(f), static_cast<uint8_t>(255 - f % 256), static_cast<uint8_t>(f * 7)});
    if (webp ? !pixmere::test::WriteAnimatedWebp(path, kWidth, kHeight, colours, 40, 0) : !MakeGif(path))
      return 2;
    std::printf("made; run again to measure (the making held every frame)\n");
    return 0;
  }
  const long before = ResidentKb();
  const auto start = std::chrono::steady_clock::now();
  auto animation = pixmere::OpenAnimation(path, pixmere::ColourEntry{255, 255, 255, 0});
  if (!animation) {
    std::printf("%s does not animate\n", path.c_str());
    return 2;
  }
  long peak = ResidentKb();
  int frames = 1;
  while (frames < kFrames && animation->Advance()) {
    ++frames;
    peak = std::max(peak, ResidentKb());
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double canvasMb = animation->canvas().stride() * animation->canvas().height() / 1e6;
  const double rgbaCanvasMb = 4.0 * kWidth * kHeight / 1e6;
  const double usedMb = (peak - before) * 1024 / 1e6;
  const double limitMb = 3 * rgbaCanvasMb + 50;
  std::printf("file %.1f MB, %d frames drawn in %.2f s (%.1f ms a frame)\n", st.st_size / 1e6, frames,
              seconds, 1000 * seconds / frames);
  std::printf(
      "canvas %.1f MB (24-bit); peak resident above the start %.1f MB; target 3 x %.1f MB + 50 MB = %.1f "
      "MB\n",
      canvasMb, usedMb, rgbaCanvasMb, limitMb);
  return usedMb <= limitMb ? 0 : 1;
}
