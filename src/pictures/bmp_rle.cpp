#include "pictures/bmp_rle.h"

#include <algorithm>
#include <cstring>

namespace pixmere {
namespace {

// Writes pixels into one row of the picture, 8 or 4 bits each.
class RowWriter {
 public:
  RowWriter(Picture& picture, bool fourBit) : picture_(picture), fourBit_(fourBit) {}

  uint8_t* Row(int fileRow) { return picture_.row(picture_.height() - 1 - fileRow); }

  void Put(int fileRow, int x, uint8_t index) {
    uint8_t* row = Row(fileRow);
    if (!fourBit_) {
      row[x] = index;
      return;
    }
    uint8_t& pair = row[x / 2];
    pair = (x % 2 == 0) ? static_cast<uint8_t>((pair & 0x0F) | (index << 4))
                        : static_cast<uint8_t>((pair & 0xF0) | index);
  }

 private:
  Picture& picture_;
  bool fourBit_;
};

}  // namespace

bool ExpandBmpRle(ByteReader& reader, bool fourBit, Picture& picture) {
  const int width = picture.width();
  const int height = picture.height();
  RowWriter writer(picture, fourBit);
  int x = 0;
  int y = 0;
  // The index of pixel i of a run whose byte is value: RLE4 alternates its two nibbles.
  auto indexOf = [fourBit](uint8_t value, int i) -> uint8_t {
    if (!fourBit) return value;
    return (i % 2 == 0) ? static_cast<uint8_t>(value >> 4) : static_cast<uint8_t>(value & 0x0F);
  };

  uint8_t count = 0;
  uint8_t value = 0;
  while (reader.Get(count) && reader.Get(value)) {
    if (count > 0) {
      // An encoded run of count pixels.
      if (y >= height || count > width - x) return false;
      if (!fourBit) {
        std::memset(writer.Row(y) + x, value, count);
      } else {
        for (int i = 0; i < count; ++i) writer.Put(y, x + i, indexOf(value, i));
      }
      x += count;
      continue;
    }
    switch (value) {
      case 0:  // end of line
        x = 0;
        ++y;
        break;
      case 1:  // end of bitmap
        return true;
      case 2: {  // delta: move right and up
        uint8_t dx = 0;
        uint8_t dy = 0;
        if (!reader.Get(dx) || !reader.Get(dy)) return false;
        if (dx > width - x || dy > height - y) return false;
        x += dx;
        y += dy;
        break;
      }
      default: {  // an absolute run of value pixels, padded to an even number of bytes
        const int pixels = value;
        const size_t bytes = fourBit ? (static_cast<size_t>(pixels) + 1) / 2 : static_cast<size_t>(pixels);
        if (y >= height || pixels > width - x) return false;
        uint8_t run[255];
        if (reader.Read(run, bytes) != bytes) return false;
        if (fourBit) {
          for (int i = 0; i < pixels; ++i) writer.Put(y, x + i, indexOf(run[i / 2], i));
        } else {
          std::memcpy(writer.Row(y) + x, run, bytes);
        }
        x += pixels;
        if (bytes % 2 != 0) reader.Skip(1);  // the padding, which the very end may lack
        break;
      }
    }
  }
  // Some writers end the data after the last row's end of line, without the end-of-bitmap code.
  return y >= height;
}

}  // namespace pixmere
