/*
 * Finds and reads corpus files, and judges a decoded picture pixel by pixel against reference RGBA
 * rows. Both forms of the comparison end in one loop that fetches colours through RgbAt, so
 * pictures of different bit depths are held to the same rule. Nothing here fails a test by itself:
 * the outcome goes back in a Comparison.
 */
#include "gifbmp_test_helpers.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace pixmere::test {

std::filesystem::path Corpora() {
  return std::filesystem::path(PIXMERE_CORPORA);
}

bool CorporaPresent() {
  return std::filesystem::is_directory(Corpora());
}

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  // A file that cannot be opened gives an empty vector, not an error.
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::array<int, 3> RgbAt(const Picture& picture, int x, int y) {
  const uint8_t* row = picture.row(y);
  const int bits = picture.bitsPerPixel();
  if (bits == 24) return {row[3 * x + 2], row[3 * x + 1], row[3 * x]};
  if (bits == 32) return {row[4 * x + 2], row[4 * x + 1], row[4 * x]};  // alpha aside
  // Indexed pixels are packed from the high bits down: with 4 bits, x = 3 starts at bit 12, so
  // byte 1 is shifted by 0 and masked with 15.
  const int bit = x * bits;
  const size_t index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1 << bits) - 1);
  const auto& table = picture.colourTable();
  if (index >= table.size()) return {-1, -1, -1};
  return {table[index].red, table[index].green, table[index].blue};
}

Comparison Compare(const Picture& picture, int width, int height, const uint8_t* rgba,
                   CompareOptions options) {
  Comparison result;
  // Unequal sizes end here, since the loops below would otherwise read outside the picture.
  if (picture.width() != width || picture.height() != height) {
    std::ostringstream text;
    text << "size " << picture.width() << "x" << picture.height() << " want " << width << "x" << height;
    result.first = text.str();
    return result;
  }
  result.sameSize = true;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::array<int, 3> got = RgbAt(picture, x, y);
      const uint8_t* want = rgba + (static_cast<size_t>(y) * width + x) * 4;
      if (options.opaqueOnly && want[3] != 255) continue;
      bool same = true;
      for (int c = 0; c < 3; ++c) same = same && std::abs(got[c] - want[c]) <= options.tolerance;
      if (same) continue;
      // Counting goes on to the end, but only the first mismatch is described.
      if (result.differing++ == 0) {
        std::ostringstream text;
        text << "(" << x << "," << y << ") got " << got[0] << "," << got[1] << "," << got[2] << " want "
             << int{want[0]} << "," << int{want[1]} << "," << int{want[2]};
        result.first = text.str();
      }
    }
  }
  return result;
}

Comparison Compare(const Picture& picture, const PngImage& reference, CompareOptions options) {
  return Compare(picture, reference.width, reference.height, reference.rgba.data(), options);
}

}  // namespace pixmere::test
