// The BMP decoder: Windows and OS/2 bitmaps with 1, 2, 4, 8, 16, 24 or 32 bits per pixel,
// uncompressed, with bit-field masks, or run-length coded (RLE8, RLE4). Any thread.
//
// The picture keeps the stored depth and colour table for 1, 4 and 8 bits per pixel (2 bits, a
// Windows CE depth, becomes 8); 16 and 32 bits become 24-bit blue, green, red with each channel
// scaled to the full 0..255 range; 24 bits are copied. header() holds the file's own info header.
// The layout is checked as a whole first (bmp_layout.cpp), then the pixel data must be all there:
// a cut file fails rather than showing a picture with made-up rows. An index beyond the colour
// table shows black, as the GIF decoder and a device given such a bitmap show it: the table is
// filled up with black entries as far as the pixels reach.

#include <algorithm>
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

// The largest index the picture's pixels use (1, 4 or 8 bits per pixel).
size_t LargestIndex(const Picture& picture) {
  const int bits = picture.bitsPerPixel();
  size_t largest = 0;
  for (int y = 0; y < picture.height(); ++y) {
    const uint8_t* row = picture.row(y);
    if (bits == 8) {
      largest = std::max<size_t>(largest, *std::max_element(row, row + picture.width()));
    } else {
      for (int x = 0; x < picture.width(); ++x)
        largest = std::max<size_t>(largest, PackedIndex(row, x, bits));
    }
    if (largest == (size_t{1} << bits) - 1) break;
  }
  return largest;
}

// A 2-bit row (a Windows CE depth) as one byte a pixel.
void WidenTwoBitRow(const uint8_t* source, int width, uint8_t* target) {
  for (int x = 0; x < width; ++x) target[x] = PackedIndex(source, x, 2);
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

// The bytes of one stored row without its padding.
size_t RowBytes(const BmpLayout& layout) {
  return (static_cast<size_t>(layout.width) * static_cast<size_t>(layout.bitsPerPixel) + 7) / 8;
}

// The rows, read one at a time: 1, 4, 8 and 24 bits straight into the picture, the other depths
// through one row of their own.
bool DecodeRows(const BmpLayout& layout, ByteReader& reader, Picture& picture) {
  const int width = layout.width;
  const int height = layout.height;
  const int bits = layout.bitsPerPixel;
  const size_t stride = Picture::StrideFor(width, bits);
  const size_t rowBytes = RowBytes(layout);
  const bool direct = bits == 1 || bits == 4 || bits == 8 || bits == 24;
  std::vector<uint8_t> line(direct ? 0 : rowBytes);

  const ChannelScale channels[3] = {ChannelScale(layout.masks[0] ? layout.masks[0] : 1),
                                    ChannelScale(layout.masks[1] ? layout.masks[1] : 1),
                                    ChannelScale(layout.masks[2] ? layout.masks[2] : 1)};
  for (int r = 0; r < height; ++r) {
    uint8_t* target = picture.row(layout.topDown ? r : height - 1 - r);
    uint8_t* stored = direct ? target : line.data();
    if (reader.Read(stored, rowBytes) != rowBytes) return false;
    // The last row's padding may be missing; its pixels may not.
    if (r + 1 < height) reader.Skip(stride - rowBytes);
    if (bits == 2) WidenTwoBitRow(stored, width, target);
    if (bits == 16 || bits == 32) ConvertMaskedRow(stored, width, bits, channels, target);
  }
  return true;
}

int PictureDepth(int storedBits) {
  if (storedBits == 2) return 8;
  if (storedBits > 8) return 24;
  return storedBits;
}

}  // namespace

bool DecodeBmp(ByteSource& source, Picture& picture) {
  if (!source.Rewind()) return false;
  ByteReader reader(source);
  // The file header says where the pixels begin; the headers are read up to there, no further.
  uint8_t head[kBmpHeadBytes];
  size_t headSize = reader.Read(head, 14);
  if (headSize < 14) return false;
  const size_t wanted = std::clamp<size_t>(Le32(head + 10), 14, kBmpHeadBytes);
  headSize += reader.Read(head + 14, wanted - 14);
  BmpLayout layout;
  if (!ReadBmpLayout(head, headSize, source.size(), layout) || layout.pixelOffset < headSize) return false;
  reader.Skip(layout.pixelOffset - headSize);
  const bool coded = layout.compression == BmpCompression::Rle8 || layout.compression == BmpCompression::Rle4;
  // Rows the file is too short to hold fail before the picture is allocated (the last row's
  // padding may be missing).
  const uint64_t rowsSize = static_cast<uint64_t>(Picture::StrideFor(layout.width, layout.bitsPerPixel)) *
                                static_cast<uint64_t>(layout.height - 1) +
                            RowBytes(layout);
  if (!coded && rowsSize > source.size() - layout.pixelOffset) return false;

  Picture decoded(Picture::Format::Bmp, layout.width, layout.height, PictureDepth(layout.bitsPerPixel));
  bool done = false;
  if (coded) {
    done = ExpandBmpRle(reader, layout.compression == BmpCompression::Rle4, decoded);
  } else {
    done = DecodeRows(layout, reader, decoded);
  }
  if (!done) return false;
  decoded.colourTable() = std::move(layout.colourTable);
  if (decoded.bitsPerPixel() <= 8) {
    std::vector<ColourEntry>& table = decoded.colourTable();
    if (const size_t largest = LargestIndex(decoded); largest >= table.size()) table.resize(largest + 1);
  }
  decoded.header() = std::move(layout.infoHeader);
  picture = std::move(decoded);
  return true;
}

}  // namespace pixmere
