#include "png_reader.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace pixmere::test {
namespace {

uint32_t Be32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

bool Fail(std::string* error, const char* why) {
  if (error) *error = why;
  return false;
}

bool Inflate(const std::vector<uint8_t>& in, std::vector<uint8_t>& out, size_t expected) {
  out.assign(expected, 0);
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return false;
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  const int result = inflate(&z, Z_FINISH);
  const bool done = (result == Z_STREAM_END || result == Z_OK || result == Z_BUF_ERROR) && z.avail_out == 0;
  inflateEnd(&z);
  return done;
}

int Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

// Undoes the per-row filters in place; rows are 1 filter byte + rowBytes.
bool Unfilter(std::vector<uint8_t>& data, size_t rowBytes, int height, size_t bytesPerPixel) {
  std::vector<uint8_t> zero(rowBytes, 0);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = data.data() + static_cast<size_t>(y) * (rowBytes + 1);
    const uint8_t filter = row[0];
    uint8_t* cur = row + 1;
    const uint8_t* prev = y == 0 ? zero.data() : cur - (rowBytes + 1);
    for (size_t i = 0; i < rowBytes; ++i) {
      const int a = i >= bytesPerPixel ? cur[i - bytesPerPixel] : 0;
      const int b = prev[i];
      const int c = i >= bytesPerPixel ? prev[i - bytesPerPixel] : 0;
      int add = 0;
      switch (filter) {
        case 0:
          add = 0;
          break;
        case 1:
          add = a;
          break;
        case 2:
          add = b;
          break;
        case 3:
          add = (a + b) / 2;
          break;
        case 4:
          add = Paeth(a, b, c);
          break;
        default:
          return false;
      }
      cur[i] = static_cast<uint8_t>(cur[i] + add);
    }
  }
  return true;
}

// Sample number i of a row packed at the given depth, scaled to 8 bits only by the caller.
unsigned Sample(const uint8_t* row, size_t i, int depth) {
  switch (depth) {
    case 16:
      return row[i * 2];
    case 8:
      return row[i];
    default: {
      const size_t bit = i * static_cast<size_t>(depth);
      const unsigned shift = 8 - static_cast<unsigned>(depth) - static_cast<unsigned>(bit % 8);
      return (row[bit / 8] >> shift) & ((1u << depth) - 1);
    }
  }
}

}  // namespace

bool DecodePng(const uint8_t* data, size_t size, PngImage& image, std::string* error) {
  static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (size < 8 || std::memcmp(data, kSignature, 8) != 0) return Fail(error, "not a PNG signature");
  uint32_t width = 0, height = 0;
  int depth = 0, colourType = -1;
  std::vector<uint8_t> palette, alpha, compressed;
  size_t at = 8;
  bool ended = false;
  while (!ended) {
    if (size - at < 12) return Fail(error, "chunk runs past the end");
    const uint32_t length = Be32(data + at);
    if (length > size - at - 12) return Fail(error, "chunk runs past the end");
    const uint8_t* type = data + at + 4;
    const uint8_t* body = data + at + 8;
    if (std::memcmp(type, "IHDR", 4) == 0) {
      if (length != 13) return Fail(error, "bad IHDR");
      width = Be32(body);
      height = Be32(body + 4);
      depth = body[8];
      colourType = body[9];
      if (body[12] != 0) return Fail(error, "interlaced PNGs are not read");
    } else if (std::memcmp(type, "PLTE", 4) == 0) {
      palette.assign(body, body + length);
    } else if (std::memcmp(type, "tRNS", 4) == 0) {
      alpha.assign(body, body + length);
    } else if (std::memcmp(type, "IDAT", 4) == 0) {
      compressed.insert(compressed.end(), body, body + length);
    } else if (std::memcmp(type, "IEND", 4) == 0) {
      ended = true;
    }
    at += 12 + length;
  }
  if (width == 0 || height == 0 || width > 65536 || height > 65536) return Fail(error, "bad size");
  int channels = 0;
  switch (colourType) {
    case 0:
      channels = 1;
      break;
    case 2:
      channels = 3;
      break;
    case 3:
      channels = 1;
      break;
    case 4:
      channels = 2;
      break;
    case 6:
      channels = 4;
      break;
    default:
      return Fail(error, "bad colour type");
  }
  if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16) return Fail(error, "bad depth");
  const size_t rowBytes = (static_cast<size_t>(width) * channels * depth + 7) / 8;
  const size_t bytesPerPixel = std::max<size_t>(1, static_cast<size_t>(channels) * depth / 8);
  std::vector<uint8_t> raw;
  if (!Inflate(compressed, raw, (rowBytes + 1) * height)) return Fail(error, "bad compressed data");
  if (!Unfilter(raw, rowBytes, static_cast<int>(height), bytesPerPixel)) return Fail(error, "bad filter");

  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  image.rgba.assign(static_cast<size_t>(width) * height * 4, 255);
  const unsigned maxValue = (1u << std::min(depth, 8)) - 1;
  auto scale = [&](unsigned v) { return static_cast<uint8_t>(depth >= 8 ? v : v * 255 / maxValue); };
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* row = raw.data() + y * (rowBytes + 1) + 1;
    for (uint32_t x = 0; x < width; ++x) {
      uint8_t* out = image.rgba.data() + (static_cast<size_t>(y) * width + x) * 4;
      const size_t s = static_cast<size_t>(x) * channels;
      switch (colourType) {
        case 0:
          out[0] = out[1] = out[2] = scale(Sample(row, s, depth));
          break;
        case 2:
          for (int c = 0; c < 3; ++c) out[c] = scale(Sample(row, s + c, depth));
          break;
        case 3: {
          const unsigned index = Sample(row, s, depth);
          if (index * 3 + 2 >= palette.size()) return Fail(error, "palette index out of range");
          std::memcpy(out, palette.data() + index * 3, 3);
          if (index < alpha.size()) out[3] = alpha[index];
          break;
        }
        case 4:
          out[0] = out[1] = out[2] = scale(Sample(row, s, depth));
          out[3] = scale(Sample(row, s + 1, depth));
          break;
        case 6:
          for (int c = 0; c < 4; ++c) out[c] = scale(Sample(row, s + c, depth));
          break;
      }
    }
  }
  return true;
}

bool ReadPng(const std::string& path, PngImage& image, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(error, "cannot open the file");
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return DecodePng(bytes.data(), bytes.size(), image, error);
}

}  // namespace pixmere::test
