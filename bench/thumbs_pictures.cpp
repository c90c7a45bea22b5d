/*
 * Paints a synthetic photo one row at a time as WriteRgbJpeg asks for it: a gradient, twelve soft
 * blobs over it, then grain. One generator, started from the seed, supplies the phase, the blobs
 * and finally one draw per pixel. The bytes therefore repeat only while the order of draws and of
 * rows stays the same.
 */
#include "thumbs_pictures.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench_jpeg.h"

namespace pixmere::bench {
namespace {

// xorshift: small, fast and the same everywhere.
struct Random {
  uint32_t state;
  uint32_t Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
  // Uses the low 24 bits over 2^24, so the result is at least 0 and always below 1.
  double Unit() { return (Next() & 0xFFFFFF) / double(0x1000000); }
};

struct Blob {
  double cx, cy, rx, ry;
  int red, green, blue;
};

uint8_t Clamp(double v) {
  return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

}  // namespace

bool WritePhotoLikeJpeg(const std::string& path, int width, int height, uint32_t seed) {
  // The added constant starts seed 0 at 12345; from a state of 0 xorshift would return 0 for ever.
  Random random{seed * 2654435761u + 12345u};
  const double phase = random.Unit() * 6.28;
  std::vector<Blob> blobs(12);
  for (Blob& b : blobs) {
    // A braced list is evaluated left to right, which fixes the order of the draws.
    b = {random.Unit() * width,
         random.Unit() * height,
         (0.05 + random.Unit() * 0.2) * width,
         (0.05 + random.Unit() * 0.2) * height,
         static_cast<int>(random.Next() % 256),
         static_cast<int>(random.Next() % 256),
         static_cast<int>(random.Next() % 256)};
  }

  return WriteRgbJpeg(path, width, height, 90, [&](int y, uint8_t* row) {
    for (int x = 0; x < width; ++x) {
      // A sky-to-ground gradient with a slow wave, a few soft shapes and grain.
      const double u = double(x) / width, v = double(y) / height;
      double r = 90 + 100 * v + 30 * std::sin(6 * u + phase);
      double g = 120 + 60 * std::cos(4 * v + phase) + 20 * u;
      double b = 200 - 120 * v;
      for (const Blob& blob : blobs) {
        const double dx = (x - blob.cx) / blob.rx, dy = (y - blob.cy) / blob.ry;
        const double d = dx * dx + dy * dy;
        if (d < 1) {
          // The weight falls from 0.8 at the centre to 0 at the rim, so blobs have no hard edge:
          // red 90 under a blob of 190 becomes 170 at its centre. Later blobs cover earlier ones.
          const double w = (1 - d) * 0.8;
          r += (blob.red - r) * w;
          g += (blob.green - g) * w;
          b += (blob.blue - b) * w;
        }
      }
      // One value from -6 to 6 shared by all three channels.
      const double grain = (int(random.Next() % 13) - 6);
      uint8_t* px = &row[static_cast<size_t>(x) * 3];
      px[0] = Clamp(r + grain);
      px[1] = Clamp(g + grain);
      px[2] = Clamp(b + grain);
    }
  });
}

}  // namespace pixmere::bench
