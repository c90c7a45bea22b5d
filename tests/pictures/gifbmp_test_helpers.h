#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "pictures/picture.h"
#include "png_reader.h"

// Helpers of the GIF and BMP decoder tests: corpus paths, whole files, a picture's colours and
// its comparison with a reference picture.

namespace pixmere::test {

// The corpora folder (the compile definition PIXMERE_CORPORA).
std::filesystem::path Corpora();
bool CorporaPresent();

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path);

// The colour of one pixel as red, green, blue, through the colour table for indexed pictures.
// An index beyond the table gives {-1, -1, -1}, which no reference matches.
std::array<int, 3> RgbAt(const Picture& picture, int x, int y);

// What differs between a picture and a reference of 8-bit RGBA rows (alpha ignored): sizes, or
// how many pixels differ by more than tolerance in a channel, with the first of them described.
// With opaqueOnly, pixels the reference makes transparent are not compared (their colour there
// is whatever the reference's writer left).
struct Comparison {
  bool sameSize = false;
  size_t differing = 0;
  std::string first;  // "(x,y) got r,g,b want r,g,b"
  bool matches() const { return sameSize && differing == 0; }
};
struct CompareOptions {
  int tolerance = 0;
  bool opaqueOnly = false;
};
Comparison Compare(const Picture& picture, int width, int height, const uint8_t* rgba,
                   CompareOptions options = {});
Comparison Compare(const Picture& picture, const PngImage& reference, CompareOptions options = {});

}  // namespace pixmere::test
