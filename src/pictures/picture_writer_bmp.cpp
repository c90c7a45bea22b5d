#include <cstring>
#include <limits>

#include "pictures/picture_writer.h"

namespace pixmere {
namespace {

void PutLe16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

void PutLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

// A plain Windows BMP: the 14-byte file header, a 40-byte info header, the colour table and the
// rows bottom-up. The info header is made from what the picture now is (a picture read from an
// RLE or bit-field BMP is plain rows in memory), keeping only the resolution of the picture's own.
bool WriteBmp(const Picture& picture, ReplacingFile& file) {
  const int bits = picture.bitsPerPixel();
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return false;
  size_t colours = bits == 24 ? 0 : picture.colourTable().size();
  if (colours > (size_t{1} << bits)) colours = size_t{1} << bits;
  const size_t stride = picture.stride();
  const uint64_t offset = 14 + 40 + 4 * colours;
  const uint64_t fileSize = offset + static_cast<uint64_t>(stride) * static_cast<uint64_t>(picture.height());
  if (fileSize > std::numeric_limits<uint32_t>::max()) return false;

  uint8_t head[54] = {};
  head[0] = 'B';
  head[1] = 'M';
  PutLe32(head + 2, static_cast<uint32_t>(fileSize));
  PutLe32(head + 10, static_cast<uint32_t>(offset));
  uint8_t* info = head + 14;
  PutLe32(info + 0, 40);
  PutLe32(info + 4, static_cast<uint32_t>(picture.width()));
  PutLe32(info + 8, static_cast<uint32_t>(picture.height()));
  PutLe16(info + 12, 1);
  PutLe16(info + 14, static_cast<uint16_t>(bits));
  // compression 0 and image size 0 stay zero
  const std::vector<uint8_t>& own = picture.header();
  if (own.size() >= 40) std::memcpy(info + 24, own.data() + 24, 8);
  PutLe32(info + 32, static_cast<uint32_t>(colours));
  if (!file.Write(head, sizeof head)) return false;
  for (size_t i = 0; i < colours; ++i) {
    const ColourEntry& c = picture.colourTable()[i];
    const uint8_t entry[4] = {c.blue, c.green, c.red, 0};
    if (!file.Write(entry, 4)) return false;
  }

  // Padding bytes go out as zeros, whatever the rows hold past their pixels.
  const size_t used = (static_cast<size_t>(picture.width()) * static_cast<size_t>(bits) + 7) / 8;
  std::vector<uint8_t> row(stride, 0);
  for (int y = picture.height() - 1; y >= 0; --y) {
    std::memcpy(row.data(), picture.row(y), used);
    if (!file.Write(row.data(), stride)) return false;
  }
  return true;
}

}  // namespace pixmere
