#include "picture_load_photo.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

namespace pixmere::bench {

bool WriteBenchmarkPhoto(const std::string& path, int width, int height) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  jpeg_compress_struct cinfo;
  jpeg_error_mgr errors;
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, file);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 90, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
  uint32_t noise = 2463534242u;  // xorshift32, fixed seed: the same file every time
  for (int y = 0; y < height; ++y) {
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
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return std::fclose(file) == 0;
}

}  // namespace pixmere::bench
