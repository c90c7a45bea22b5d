#include "picture_load_photo.h"

#include <cmath>
#include <cstdint>

#include "bench_jpeg.h"

namespace pixmere::bench {

bool WriteBenchmarkPhoto(const std::string& path, int width, int height) {
  uint32_t noise = 2463534242u;  // xorshift32, fixed seed: the same file every time
  return WriteRgbJpeg(path, width, height, 90, [&](int y, uint8_t* row) {
    for (int x = 0; x < width; ++x) {
      noise ^= noise << 13;
      noise ^= noise >> 17;
      noise ^= noise << 5;
      const double u = static_cast<double>(x) / width, v = static_cast<double>(y) / height;
      // Broad light and colour changes like a sky over a landscape, plus sensor-like grain.
      const double base[3] = {
          120 + 100 * std::sin(3.1 * u + 1.3 * v),
          110 + 90 * std::cos(2.3 * v - 1.7 * u),
          100 + 80 * std::sin(5.0 * u * v + 0.5),
      };
      for (int c = 0; c < 3; ++c) {
        const int grain = static_cast<int>((noise >> (8 * c)) & 15) - 8;
        const int value = static_cast<int>(base[c]) + grain;
        row[3 * static_cast<size_t>(x) + c] = static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
      }
    }
  });
}

}  // namespace pixmere::bench
