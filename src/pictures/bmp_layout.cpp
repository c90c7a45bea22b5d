#include "pictures/bmp_layout.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace pixmere {
namespace {

constexpr size_t kFileHeaderSize = 14;

// Info header sizes: OS/2 1.x core (12), OS/2 2.x short (16) and full (64), Windows info (40),
// its bit-mask extensions (52, 56), V4 (108) and V5 (124).
bool KnownHeaderSize(uint32_t size) {
  switch (size) {
    case 12:
    case 16:
    case 40:
    case 52:
    case 56:
    case 64:
    case 108:
    case 124:
      return true;
    default:
      return false;
  }
}

bool IsOs2Header(uint32_t size) {
  return size == 12 || size == 16 || size == 64;
}

uint16_t Le16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// A colour channel's mask must be one run of bits inside the pixel.
bool UsableMask(uint32_t mask, int bitsPerPixel) {
  if (mask == 0) return false;
  if (bitsPerPixel < 32 && (mask >> bitsPerPixel) != 0) return false;
  const uint32_t run = mask >> std::countr_zero(mask);
  return (run & (run + 1)) == 0;
}

bool ValidDepth(int bits) {
  return bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

}  // namespace

bool ReadBmpLayout(const uint8_t* data, size_t size, uint64_t fileSize, BmpLayout& layout) {
  if (data == nullptr || size < kFileHeaderSize + 12 || size > fileSize) return false;
  if (data[0] != 'B' || data[1] != 'M') return false;
  // The file size field (at 2) is not read: writers count padding they never wrote, some OS/2
  // writers store the headers' size there, and a copy may lose what followed the pixels. The rows
  // decide whether the pixels are there.
  const uint32_t pixelOffset = Le32(data + 10);

  const uint8_t* info = data + kFileHeaderSize;
  const uint32_t headerSize = Le32(info);
  if (!KnownHeaderSize(headerSize) || headerSize > size - kFileHeaderSize) return false;

  int64_t width = 0;
  int64_t height = 0;
  // Planes (always 1 in a sound file), pixels per metre and the image size describe the file, not
  // its pixels: whatever they say, the pixels are read as the other fields lay them out.
  uint32_t compression = 0;
  uint32_t coloursUsed = 0;
  if (headerSize == 12) {
    width = Le16(info + 4);
    height = Le16(info + 6);
    layout.bitsPerPixel = Le16(info + 10);
  } else {
    width = static_cast<int32_t>(Le32(info + 4));
    height = static_cast<int32_t>(Le32(info + 8));
    layout.bitsPerPixel = Le16(info + 14);
    if (headerSize >= 40) {
      compression = Le32(info + 16);
      coloursUsed = Le32(info + 32);
    }
  }
  if (!ValidDepth(layout.bitsPerPixel)) return false;
  if (width <= 0 || height == 0) return false;
  layout.topDown = height < 0;
  if (layout.topDown) height = -height;
  if (static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > kMaxBmpPixels) return false;
  layout.width = static_cast<int>(width);
  layout.height = static_cast<int>(height);

  // Compression codes 3 and 4 mean Huffman 1D and RLE24 in OS/2 headers; neither is read here,
  // nor are embedded JPEG (4) and PNG (5) or the CMYK kinds.
  size_t maskBytes = 0;
  switch (compression) {
    case 0:
      layout.compression = BmpCompression::None;
      break;
    case 1:
      if (layout.bitsPerPixel != 8) return false;
      layout.compression = BmpCompression::Rle8;
      break;
    case 2:
      if (layout.bitsPerPixel != 4) return false;
      layout.compression = BmpCompression::Rle4;
      break;
    case 3:
    case 6:
      if (IsOs2Header(headerSize) || (layout.bitsPerPixel != 16 && layout.bitsPerPixel != 32)) return false;
      layout.compression = BmpCompression::BitFields;
      // The masks follow a 40-byte header (the alpha mask too for code 6); longer headers hold them.
      if (headerSize == 40) maskBytes = compression == 3 ? 12 : 16;
      break;
    default:
      return false;
  }
  // RLE rows run bottom-up by definition.
  if (layout.topDown &&
      (layout.compression == BmpCompression::Rle8 || layout.compression == BmpCompression::Rle4))
    return false;
  if (layout.topDown && headerSize == 12) return false;

  const size_t tableStart = kFileHeaderSize + headerSize + maskBytes;
  if (tableStart > size || pixelOffset < tableStart || pixelOffset >= fileSize) return false;

  if (layout.compression == BmpCompression::BitFields) {
    // Right after a 40-byte header, or in the same place inside a longer one.
    const uint8_t* masks = info + 40;
    for (int i = 0; i < 3; ++i) {
      layout.masks[i] = Le32(masks + 4 * i);
      if (!UsableMask(layout.masks[i], layout.bitsPerPixel)) return false;
    }
  } else if (layout.bitsPerPixel == 16) {
    layout.masks[0] = 0x7C00;
    layout.masks[1] = 0x03E0;
    layout.masks[2] = 0x001F;
  } else if (layout.bitsPerPixel == 32) {
    layout.masks[0] = 0x00FF0000;
    layout.masks[1] = 0x0000FF00;
    layout.masks[2] = 0x000000FF;
  }

  layout.colourTable.clear();
  if (layout.bitsPerPixel <= 8) {
    const size_t entrySize = headerSize == 12 ? 3 : 4;
    const size_t room = (pixelOffset - tableStart) / entrySize;
    const size_t full = size_t{1} << layout.bitsPerPixel;
    // A count the file does not hold is damaged; no count means as many as the depth allows, or
    // as fit before the pixels (a short table).
    if (coloursUsed > room) return false;
    const size_t count = std::min(coloursUsed != 0 ? static_cast<size_t>(coloursUsed) : room, full);
    if (count == 0 || tableStart + count * entrySize > size) return false;
    layout.colourTable.resize(count);
    const uint8_t* entry = data + tableStart;
    for (size_t i = 0; i < count; ++i, entry += entrySize) {
      layout.colourTable[i].blue = entry[0];
      layout.colourTable[i].green = entry[1];
      layout.colourTable[i].red = entry[2];
    }
  }

  layout.pixelOffset = pixelOffset;
  layout.infoHeader.assign(info, info + headerSize);
  return true;
}

}  // namespace pixmere
