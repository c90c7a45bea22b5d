#include "pictures/thumbnail_geometry.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace pixmere {
namespace {

// Source column (or row) under the centre of each of count target pixels spread over length.
std::vector<int> SampleOffsets(int count, int length) {
  std::vector<int> offsets(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const int64_t at = ((2 * static_cast<int64_t>(i) + 1) * length) / (2 * static_cast<int64_t>(count));
    offsets[static_cast<size_t>(i)] = static_cast<int>(std::min<int64_t>(at, length - 1));
  }
  return offsets;
}

void PutColour(uint8_t* out, const std::vector<ColourEntry>& table, unsigned index) {
  if (index < table.size()) {
    out[0] = table[index].blue;
    out[1] = table[index].green;
    out[2] = table[index].red;
  } else {  // an index the table does not hold shows black, as a device would draw it
    out[0] = out[1] = out[2] = 0;
  }
}

// A pixel with straight alpha over the one below it.
void Over(const uint8_t* bgra, uint8_t* below) {
  const unsigned a = bgra[3];
  for (int i = 0; i < 3; ++i)
    below[i] = static_cast<uint8_t>((bgra[i] * a + below[i] * (255 - a) + 127) / 255);
}

}  // namespace

ThumbnailPlacement PlaceInBox(int width, int height, int boxWidth, int boxHeight) {
  ThumbnailPlacement p;
  if (width <= 0 || height <= 0 || boxWidth <= 0 || boxHeight <= 0) return p;
  // In integers: a quotient taken in floating point and multiplied back can land just below a
  // whole number, and a picture of exactly the box's shape would come out a pixel short.
  const int64_t w = width, h = height;
  if (w * boxHeight > h * boxWidth) {
    p.width = boxWidth;
    p.height = static_cast<int>(h * boxWidth / w);
    p.y = (boxHeight - p.height) / 2;
  } else {
    p.height = boxHeight;
    p.width = static_cast<int>(w * boxHeight / h);
    p.x = (boxWidth - p.width) / 2;
  }
  return p;
}

void DrawNearest(const Picture& source, Picture& target, const ThumbnailPlacement& placement) {
  if (source.isEmpty() || target.bitsPerPixel() != 24 || placement.width <= 0 || placement.height <= 0)
    return;
  const int bpp = source.bitsPerPixel();
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return;

  // Clip to the target; the placement always lies inside it for PlaceInBox's results.
  const int x0 = std::max(0, placement.x);
  const int y0 = std::max(0, placement.y);
  const int x1 = std::min(target.width(), placement.x + placement.width);
  const int y1 = std::min(target.height(), placement.y + placement.height);
  if (x0 >= x1 || y0 >= y1) return;

  const std::vector<int> columns = SampleOffsets(placement.width, source.width());
  const std::vector<int> rows = SampleOffsets(placement.height, source.height());
  const std::vector<ColourEntry>& table = source.colourTable();

  for (int y = y0; y < y1; ++y) {
    const uint8_t* in = source.row(rows[static_cast<size_t>(y - placement.y)]);
    uint8_t* out = target.row(y) + static_cast<size_t>(x0) * 3;
    for (int x = x0; x < x1; ++x, out += 3) {
      const auto sx = static_cast<size_t>(columns[static_cast<size_t>(x - placement.x)]);
      switch (bpp) {
        case 24:
          std::memcpy(out, in + sx * 3, 3);
          break;
        case 32:  // over what the target holds there (the box's white)
          Over(in + sx * 4, out);
          break;
        case 8:
          PutColour(out, table, in[sx]);
          break;
        case 4:
          PutColour(out, table, (sx & 1) ? (in[sx / 2] & 0x0F) : (in[sx / 2] >> 4));
          break;
        default:
          PutColour(out, table, (in[sx / 8] >> (7 - sx % 8)) & 1);
          break;
      }
    }
  }
}

Picture WhitePicture(Picture::Format format, int width, int height) {
  Picture picture(format, width, height, 24);
  std::memset(picture.bits(), 0xFF, picture.stride() * static_cast<size_t>(height));
  return picture;
}

}  // namespace pixmere
