#pragma once

#include <cstdint>
#include <string>
#include <vector>

// PNGs for the decoder tests: reference pictures of the test corpora are PNGs, and the core links
// no image library that reads them. Read with libpng: every colour type and bit depth (grey, RGB,
// palette, grey + alpha, RGBA; 1 to 16 bits), given as 8-bit RGBA, rows top-down. 16-bit samples
// keep their high byte; a tRNS chunk gives the alpha; no gamma is applied.
// Any test program may use it: link the CMake target pixmere_test_png (tests/pictures/decoding.cmake)
// and include "png_reader.h" (the target adds this folder to the include path).

namespace pixmere::test {

struct PngImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4 bytes

  const uint8_t* pixel(int x, int y) const { return rgba.data() + (static_cast<size_t>(y) * width + x) * 4; }
};

// False, with a reason in *error when given, for a file that cannot be read or is not a PNG this
// reader handles.
bool ReadPng(const std::string& path, PngImage& image, std::string* error = nullptr);
bool DecodePng(const uint8_t* data, size_t size, PngImage& image, std::string* error = nullptr);

}  // namespace pixmere::test
