#include "pictures/picture.h"

#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

namespace pixmere {
namespace {

void PutLe16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

void PutLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The bytes of a width x height picture; throws rather than wrap round for sizes no memory holds.
size_t CheckedPixelBytes(int width, int height, int bitsPerPixel) {
  if (width < 0 || height < 0 || bitsPerPixel < 0 || bitsPerPixel > 32)
    throw std::invalid_argument("bad picture size or depth");
  const size_t stride = Picture::StrideFor(width, bitsPerPixel);
  if (height != 0 && stride > std::numeric_limits<size_t>::max() / static_cast<size_t>(height))
    throw std::length_error("picture too large");
  return stride * static_cast<size_t>(height);
}

}  // namespace

Picture::Picture(Format format, int width, int height, int bitsPerPixel)
    : format_(format),
      width_(width),
      height_(height),
      bitsPerPixel_(bitsPerPixel),
      stride_(StrideFor(width, bitsPerPixel)),
      pixels_(CheckedPixelBytes(width, height, bitsPerPixel)) {
  MakeInfoHeader();
}

size_t Picture::StrideFor(int width, int bitsPerPixel) {
  const size_t bits = static_cast<size_t>(width) * static_cast<size_t>(bitsPerPixel);
  return ((bits + 31) / 32) * 4;
}

void Picture::MakeInfoHeader() {
  header_.assign(40, 0);
  uint8_t* h = header_.data();
  PutLe32(h + 0, 40);
  PutLe32(h + 4, static_cast<uint32_t>(width_));
  PutLe32(h + 8, static_cast<uint32_t>(height_));
  PutLe16(h + 12, 1);
  PutLe16(h + 14, static_cast<uint16_t>(bitsPerPixel_));
  // compression 0 (none), image size 0, resolutions 0; colours used = the table's length
  PutLe32(h + 32, static_cast<uint32_t>(colourTable_.size()));
}

void Picture::CopyFrom(const Picture& other) {
  if (this == &other) return;
  width_ = other.width_;
  height_ = other.height_;
  fullWidth_ = other.fullWidth_;
  fullHeight_ = other.fullHeight_;
  orientation_ = other.orientation_;
  bitsPerPixel_ = other.bitsPerPixel_;
  stride_ = other.stride_;
  header_ = other.header_;
  colourTable_ = other.colourTable_;
  pixels_ = other.pixels_;
}

void Picture::TakeFrom(Picture& other) {
  if (this == &other) return;
  width_ = std::exchange(other.width_, 0);
  height_ = std::exchange(other.height_, 0);
  fullWidth_ = std::exchange(other.fullWidth_, 0);
  fullHeight_ = std::exchange(other.fullHeight_, 0);
  orientation_ = std::exchange(other.orientation_, 1);
  bitsPerPixel_ = std::exchange(other.bitsPerPixel_, 0);
  stride_ = std::exchange(other.stride_, 0);
  header_ = std::move(other.header_);
  colourTable_ = std::move(other.colourTable_);
  pixels_ = std::move(other.pixels_);
  other.header_.clear();
  other.colourTable_.clear();
  other.pixels_.clear();
}

namespace {

// Rows of 32 bits rewritten as rows of 24 in the same memory, front to back: a 24-bit row never
// starts after the 32-bit row it comes from, nor a pixel after its source, so nothing is
// overwritten before it is read. blend(pixel) gives the three bytes for one BGRA pixel.
template <class Blend>
void CompactRows(uint8_t* bits, int width, int height, size_t fromStride, size_t toStride, Blend blend) {
  for (int y = 0; y < height; ++y) {
    const uint8_t* in = bits + static_cast<size_t>(y) * fromStride;
    uint8_t* out = bits + static_cast<size_t>(y) * toStride;
    for (int x = 0; x < width; ++x, in += 4, out += 3) blend(in, out);
    std::memset(out, 0, toStride - static_cast<size_t>(width) * 3);
  }
}

}  // namespace

void Picture::DropOpaqueAlpha() {
  if (bitsPerPixel_ != 32) return;
  for (int y = 0; y < height_; ++y) {
    const uint8_t* in = row(y);
    for (int x = 0; x < width_; ++x)
      if (in[4 * x + 3] != 255) return;
  }
  FlattenOnto(ColourEntry{});
}

void Picture::FlattenOnto(ColourEntry background) {
  if (bitsPerPixel_ != 32) return;
  const size_t toStride = StrideFor(width_, 24);
  CompactRows(pixels_.data(), width_, height_, stride_, toStride, [&](const uint8_t* in, uint8_t* out) {
    const unsigned a = in[3];
    const uint8_t b = static_cast<uint8_t>((in[0] * a + background.blue * (255 - a) + 127) / 255);
    const uint8_t g = static_cast<uint8_t>((in[1] * a + background.green * (255 - a) + 127) / 255);
    const uint8_t r = static_cast<uint8_t>((in[2] * a + background.red * (255 - a) + 127) / 255);
    out[0] = b;
    out[1] = g;
    out[2] = r;
  });
  bitsPerPixel_ = 24;
  stride_ = toStride;
  // Smaller: the vector keeps its memory and moves nothing.
  pixels_.resize(toStride * static_cast<size_t>(height_));
  MakeInfoHeader();
}

}  // namespace pixmere
