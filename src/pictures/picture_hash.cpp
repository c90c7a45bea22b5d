/*
 * Reduces a picture to a 64-bit value that can be compared bit by bit, and separately hashes a
 * file's raw bytes. For the first, GreyGrid averages the pixels into a small square,
 * PerceptualHash takes the low frequencies of that square and thresholds them at their median, and
 * HashDistance compares two results. FingerprintFile runs that path from a file name, while
 * ContentHash decodes nothing. The one thing calls share is the cosine table, built on first use
 * and only read afterwards.
 */
#include "pictures/picture_hash.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <vector>

#include "pictures/picture.h"

namespace pixmere {
namespace {

constexpr int kSide = 32;  // the grey image
constexpr int kLow = 8;    // the frequencies kept
// Decoding for a box this small lets JPEG's scaled transform do most of the reduction.
constexpr int kDecodeBox = 64;

// The grey value (0..255, Rec. 601 weights) of a pixel in any of the picture's depths.
class GreyReader {
 public:
  // Colour table entries are turned to grey once here, so an indexed pixel costs one lookup. Only
  // a reference to the picture is kept, so it must outlive the reader.
  explicit GreyReader(const Picture& picture) : picture_(picture) {
    for (const ColourEntry& c : picture.colourTable()) table_.push_back(Luma(c.red, c.green, c.blue));
  }
  float At(int x, int y) const {
    const uint8_t* row = picture_.row(y);
    switch (picture_.bitsPerPixel()) {
      case 24:
        return Luma(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
      // Alpha is ignored: a transparent pixel counts with the colour stored under it.
      case 32:
        return Luma(row[x * 4 + 2], row[x * 4 + 1], row[x * 4]);
      case 8:
        return Indexed(row[x]);
      case 4:
        // The left pixel of a pair sits in the high half: x = 5 reads byte 2, low four bits.
        return Indexed((row[x / 2] >> ((x % 2) ? 0 : 4)) & 0x0f);
      case 1:
        return Indexed((row[x / 8] >> (7 - x % 8)) & 1);
      default:
        return 0;
    }
  }

 private:
  static float Luma(int r, int g, int b) { return 0.299f * r + 0.587f * g + 0.114f * b; }
  float Indexed(int index) const { return index < static_cast<int>(table_.size()) ? table_[index] : 0; }

  const Picture& picture_;
  std::vector<float> table_;
};

// Each cell the mean of the source pixels it covers (at least one).
std::array<float, kSide * kSide> GreyGrid(const Picture& picture) {
  std::array<float, kSide * kSide> grid{};
  const GreyReader grey(picture);
  const int width = picture.width(), height = picture.height();
  for (int cy = 0; cy < kSide; ++cy) {
    const int y0 = cy * height / kSide;
    // The lower bound of one row keeps cells from being empty when the picture is smaller than the
    // grid. At height 20, cell 1 starts at 20 / 32 = 0 and ends at max(1, 40 / 32) = 1, so it
    // reads row 0 again as cell 0 did.
    const int y1 = std::max(y0 + 1, (cy + 1) * height / kSide);
    for (int cx = 0; cx < kSide; ++cx) {
      const int x0 = cx * width / kSide;
      const int x1 = std::max(x0 + 1, (cx + 1) * width / kSide);
      float sum = 0;
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) sum += grey.At(x, y);
      grid[static_cast<size_t>(cy * kSide + cx)] = sum / static_cast<float>((y1 - y0) * (x1 - x0));
    }
  }
  return grid;
}

// Row u holds cos((2x + 1)uπ / 64) without the usual scale factors. Adding them would change which
// coefficients pass the median, and so no longer match hashes computed before.
const std::array<float, kLow * kSide>& CosineTable() {
  static const std::array<float, kLow* kSide> table = [] {
    std::array<float, kLow * kSide> t{};
    for (int u = 0; u < kLow; ++u)
      for (int x = 0; x < kSide; ++x)
        t[static_cast<size_t>(u * kSide + x)] =
            static_cast<float>(std::cos((2 * x + 1) * u * 3.14159265358979323846 / (2 * kSide)));
    return t;
  }();
  return table;
}

}  // namespace

uint64_t PerceptualHash(const Picture& picture) {
  // GreyGrid reads at least one pixel for each cell, so it must not see a picture without pixels.
  if (picture.isEmpty()) return 0;
  const auto grid = GreyGrid(picture);
  const auto& cosine = CosineTable();
  // Rows first: each grid row's low frequencies, then down the columns.
  std::array<float, kSide * kLow> rows{};
  for (int y = 0; y < kSide; ++y)
    for (int u = 0; u < kLow; ++u) {
      float sum = 0;
      for (int x = 0; x < kSide; ++x)
        sum += grid[static_cast<size_t>(y * kSide + x)] * cosine[static_cast<size_t>(u * kSide + x)];
      rows[static_cast<size_t>(y * kLow + u)] = sum;
    }
  // Splitting the transform takes 32·8·32 + 8·8·32 = 10240 multiplications instead of 64·1024 =
  // 65536. Here u is the horizontal frequency and v the vertical one.
  std::array<float, kLow * kLow> low{};
  for (int v = 0; v < kLow; ++v)
    for (int u = 0; u < kLow; ++u) {
      float sum = 0;
      for (int y = 0; y < kSide; ++y)
        sum += rows[static_cast<size_t>(y * kLow + u)] * cosine[static_cast<size_t>(v * kSide + y)];
      low[static_cast<size_t>(v * kLow + u)] = sum;
    }
  // The constant term only tells the brightness: it stays out of the median.
  std::array<float, kLow * kLow - 1> rest{};
  std::copy(low.begin() + 1, low.end(), rest.begin());
  // This reorders rest, hence the copy: the order in low decides the bit positions. Of 63 values
  // the one at index 31 is the middle.
  std::nth_element(rest.begin(), rest.begin() + rest.size() / 2, rest.end());
  const float median = rest[rest.size() / 2];
  uint64_t hash = 0;
  // Coefficient (v, u) becomes bit v * 8 + u. One equal to the median leaves its bit clear, so at
  // most 31 of bits 1 to 63 are set.
  for (size_t i = 0; i < low.size(); ++i)
    if (low[i] > median) hash |= uint64_t{1} << i;
  return hash;
}

int HashDistance(uint64_t a, uint64_t b) {
  return std::popcount(a ^ b);
}

std::optional<uint64_t> ContentHash(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  // The starting value is also the result for an empty file. The multiplication below wraps modulo
  // 2^64, as the hash intends.
  uint64_t hash = 14695981039346656037ull;
  std::vector<unsigned char> buffer(1 << 16);
  ssize_t got;
  while ((got = ::read(fd, buffer.data(), buffer.size())) > 0) {
    for (ssize_t i = 0; i < got; ++i) {
      hash ^= buffer[static_cast<size_t>(i)];
      hash *= 1099511628211ull;
    }
  }
  ::close(fd);
  // The loop ends on 0 at the end of the file or on a negative value for an error; an error midway
  // must not pass off the hash of a prefix as the file's.
  if (got < 0) return std::nullopt;
  return hash;
}

std::optional<Fingerprint> FingerprintFile(const std::string& path) {
  DecodeRequest request;
  request.boxWidth = kDecodeBox;
  request.boxHeight = kDecodeBox;
  const std::unique_ptr<Picture> picture = LoadPicture(path, nullptr, request);
  if (!picture || picture->isEmpty()) return std::nullopt;
  // width() and height() may be those of the reduced decode, so the full size is recorded instead.
  return Fingerprint{PerceptualHash(*picture), picture->fullWidth(), picture->fullHeight()};
}

}  // namespace pixmere
