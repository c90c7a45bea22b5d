// The BMP decoder: Windows and OS/2 bitmaps with 1, 2, 4, 8, 16, 24 or 32 bits per pixel,
// uncompressed, with bit-field masks, or run-length coded (RLE8, RLE4). Any thread.
//
// The picture keeps the stored depth and colour table for 1, 4 and 8 bits per pixel (2 bits, a
// Windows CE depth, becomes 8); 16 and 32 bits become 24-bit blue, green, red with each channel
// scaled to the full 0..255 range; 24 bits are copied. header() holds the file's own info header.
// The layout is checked as a whole first (bmp_layout.cpp), then the pixel data must be all there:
// a cut file fails rather than showing a picture with made-up rows. An index beyond the colour
// table fails too: the file does not say what colour it is.

#include <bit>
#include <cstring>
#include <vector>

#include "pictures/bmp_layout.h"
#include "pictures/bmp_rle.h"
#include "pictures/decoders.h"

namespace pixmere {
namespace {

uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// One colour channel of a 16- or 32-bit pixel, scaled to 8 bits with rounding (a 5-bit 31 gives
// 255, not 248).
class ChannelScale {
 public:
  explicit ChannelScale(uint32_t mask) : shift_(std::countr_zero(mask)), max_(mask >> shift_) {
    if (max_ != 255 && max_ <= 0xFFFF) {
      table_.resize(static_cast<size_t>(max_) + 1);
      for (uint32_t v = 0; v <= max_; ++v) table_[v] = Scaled(v);
    }
  }

  uint8_t operator()(uint32_t pixel) const {
    const uint32_t v = (pixel >> shift_) & max_;
    if (max_ == 255) return static_cast<uint8_t>(v);
    if (!table_.empty()) return table_[v];
    return Scaled(v);
  }

 private:
  uint8_t Scaled(uint32_t v) const {
    return static_cast<uint8_t>((static_cast<uint64_t>(v) * 255 + max_ / 2) / max_);
  }

  int shift_;
  uint32_t max_;
  std::vector<uint8_t> table_;
};

// The index of pixel x in a row packed at bits per pixel, leftmost pixel in the high bits.
uint8_t PackedIndex(const uint8_t* row, int x, int bits) {
  const int bit = x * bits;
  return static_cast<uint8_t>((row[bit / 8] >> (8 - bits - bit % 8)) & ((1 << bits) - 1));
}

bool IndicesWithin(const uint8_t* row, int width, int bits, size_t colours) {
  if (colours >= (size_t{1} << bits)) return true;
  for (int x = 0; x < width; ++x) {
    if (PackedIndex(row, x, bits) >= colours) return false;
  }
  return true;
}

bool CopyIndexedRow(const uint8_t* source, int width, int bits, size_t colours, uint8_t* target) {
  if (!IndicesWithin(source, width, bits, colours)) return false;
  if (bits == 2) {
    for (int x = 0; x < width; ++x) target[x] = PackedIndex(source, x, 2);
  } else {
    std::memcpy(target, source, (static_cast<size_t>(width) * static_cast<size_t>(bits) + 7) / 8);
  }
  return true;
}

void ConvertMaskedRow(const uint8_t* source, int width, int bits, const ChannelScale (&channels)[3],
                      uint8_t* target) {
  for (int x = 0; x < width; ++x, target += 3) {
    const uint32_t pixel = bits == 16 ? static_cast<uint32_t>(source[2 * x] | (source[2 * x + 1] << 8))
                                      : Le32(source + 4 * static_cast<size_t>(x));
    target[0] = channels[2](pixel);
    target[1] = channels[1](pixel);
    target[2] = channels[0](pixel);
  }
}

bool DecodeRows(const BmpLayout& layout, const uint8_t* pixels, size_t available, Picture& picture) {
  const int width = layout.width;
  const int height = layout.height;
  const int bits = layout.bitsPerPixel;
  const size_t stride = Picture::StrideFor(width, bits);
  // The last row's padding may be missing; its pixels may not.
  const size_t rowBytes = (static_cast<size_t>(width) * static_cast<size_t>(bits) + 7) / 8;
  if (rowBytes > available || static_cast<size_t>(height - 1) > (available - rowBytes) / stride) return false;

  const ChannelScale channels[3] = {ChannelScale(layout.masks[0] ? layout.masks[0] : 1),
                                    ChannelScale(layout.masks[1] ? layout.masks[1] : 1),
                                    ChannelScale(layout.masks[2] ? layout.masks[2] : 1)};
  const size_t colours = layout.colourTable.size();
  for (int r = 0; r < height; ++r) {
    const uint8_t* source = pixels + static_cast<size_t>(r) * stride;
    uint8_t* target = picture.row(layout.topDown ? r : height - 1 - r);
    switch (bits) {
      case 1:
      case 2:
      case 4:
      case 8:
        if (!CopyIndexedRow(source, width, bits, colours, target)) return false;
        break;
      case 24:
        std::memcpy(target, source, rowBytes);
        break;
      default:
        ConvertMaskedRow(source, width, bits, channels, target);
        break;
    }
  }
  return true;
}

int PictureDepth(int storedBits) {
  if (storedBits == 2) return 8;
  if (storedBits > 8) return 24;
  return storedBits;
}

}  // namespace

bool DecodeBmp(const uint8_t* data, size_t size, Picture& picture) {
  BmpLayout layout;
  if (!ReadBmpLayout(data, size, layout)) return false;
  const uint8_t* pixels = data + layout.pixelOffset;
  const size_t available = size - layout.pixelOffset;

  Picture decoded(Picture::Format::Bmp, layout.width, layout.height, PictureDepth(layout.bitsPerPixel));
  bool done = false;
  if (layout.compression == BmpCompression::Rle8 || layout.compression == BmpCompression::Rle4) {
    done = ExpandBmpRle(pixels, available, layout.compression == BmpCompression::Rle4,
                        layout.colourTable.size(), decoded);
  } else {
    done = DecodeRows(layout, pixels, available, decoded);
  }
  if (!done) return false;
  decoded.colourTable() = std::move(layout.colourTable);
  decoded.header() = std::move(layout.infoHeader);
  picture = std::move(decoded);
  return true;
}

}  // namespace pixmere
