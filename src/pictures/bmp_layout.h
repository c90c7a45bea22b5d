#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pictures/picture.h"

// The layout of a Windows or OS/2 BMP file, read and checked from its file header, info header,
// bit masks and colour table before a single pixel is touched. Plain data, any thread.

namespace pixmere {

enum class BmpCompression { None, Rle8, Rle4, BitFields };

struct BmpLayout {
  int width = 0;
  int height = 0;        // rows, always positive
  bool topDown = false;  // the file's first row is the top of the picture
  int bitsPerPixel = 0;  // as stored: 1, 2, 4, 8, 16, 24 or 32
  BmpCompression compression = BmpCompression::None;
  uint32_t masks[3] = {0, 0, 0};         // red, green, blue, for 16 and 32 bits per pixel
  std::vector<ColourEntry> colourTable;  // for up to 8 bits per pixel; never empty there
  std::vector<uint8_t> infoHeader;       // the file's own info header bytes
  size_t pixelOffset = 0;                // where the pixel data starts; inside the file
};

// A picture of more pixels than this is refused, compressed or not (RLE can describe a huge
// picture in a few bytes).
inline constexpr uint64_t kMaxBmpPixels = uint64_t{1} << 28;

// False for anything but a BMP this program decodes: a damaged or hostile header, an unknown
// header size, a compression it does not read (embedded JPEG or PNG, Huffman, RLE24), offsets
// past the file's end, a colour table the file does not hold. Whether the pixels are all there is
// the decoder's to find out: fields that describe the file rather than lay out its pixels (its
// size fields, planes, pixels per metre) are not looked at.
// head holds the file's first bytes, up to the pixel offset or kBmpHeadBytes, whichever is less;
// fileSize is the whole file's.
bool ReadBmpLayout(const uint8_t* head, size_t headSize, uint64_t fileSize, BmpLayout& layout);

// The most any file's headers, bit masks and colour table take: the longest info header, four
// masks and 256 colours.
inline constexpr size_t kBmpHeadBytes = 14 + 124 + 16 + 256 * 4;

}  // namespace pixmere
