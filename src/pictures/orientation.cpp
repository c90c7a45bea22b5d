#include "pictures/orientation.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "pictures/exif_orientation.h"

namespace pixmere {
namespace {

void SwapPixels(uint8_t* a, uint8_t* b, int bytes) {
  for (int i = 0; i < bytes; ++i) std::swap(a[i], b[i]);
}

void MirrorRow(uint8_t* row, int width, int bytes) {
  for (int left = 0, right = width - 1; left < right; ++left, --right)
    SwapPixels(row + left * bytes, row + right * bytes, bytes);
}

// Orientations 2 to 4 keep the sides: rows and pixels change places within the picture.
void TurnInPlace(Picture& picture, int orientation, int bytes) {
  const int width = picture.width();
  const int height = picture.height();
  const size_t rowBytes = static_cast<size_t>(width) * bytes;
  if (orientation == 2) {
    for (int y = 0; y < height; ++y) MirrorRow(picture.row(y), width, bytes);
    return;
  }
  std::vector<uint8_t> spare(rowBytes);
  for (int top = 0, bottom = height - 1; top <= bottom; ++top, --bottom) {
    if (top != bottom) {
      std::memcpy(spare.data(), picture.row(top), rowBytes);
      std::memcpy(picture.row(top), picture.row(bottom), rowBytes);
      std::memcpy(picture.row(bottom), spare.data(), rowBytes);
    }
    if (orientation == 3) {
      MirrorRow(picture.row(top), width, bytes);
      if (top != bottom) MirrorRow(picture.row(bottom), width, bytes);
    }
  }
}

// Orientations 5 to 8 stand the picture on its side, into a new one. A band of source rows at a
// time, so that the columns written stay in the cache.
Picture TurnOnSide(const Picture& source, int orientation, int bytes) {
  const int width = source.width();
  const int height = source.height();
  Picture turned(source.format(), height, width, source.bitsPerPixel());
  turned.colourTable() = source.colourTable();
  // The source pixel (x, y) lands in column dx of row dy of the turned picture.
  const bool columnFromBottom = orientation == 6 || orientation == 7;  // dx = height - 1 - y
  const bool rowFromRight = orientation == 7 || orientation == 8;      // dy = width - 1 - x
  constexpr int kBand = 16;
  for (int band = 0; band < height; band += kBand) {
    const int bandEnd = std::min(height, band + kBand);
    for (int x = 0; x < width; ++x) {
      uint8_t* out = turned.row(rowFromRight ? width - 1 - x : x);
      for (int y = band; y < bandEnd; ++y) {
        const int dx = columnFromBottom ? height - 1 - y : y;
        std::memcpy(out + static_cast<size_t>(dx) * bytes, source.row(y) + static_cast<size_t>(x) * bytes,
                    static_cast<size_t>(bytes));
      }
    }
  }
  turned.MakeInfoHeader();
  return turned;
}

}  // namespace

void TurnUpright(Picture& picture) {
  const int orientation = picture.orientation();
  if (orientation < 2 || orientation > 8 || picture.bitsPerPixel() % 8 != 0 || picture.isEmpty()) {
    picture.setOrientation(kUpright);
    return;
  }
  const int bytes = picture.bitsPerPixel() / 8;
  if (!SwapsSides(orientation)) {
    TurnInPlace(picture, orientation, bytes);
    picture.setOrientation(kUpright);
    return;
  }
  Picture turned = TurnOnSide(picture, orientation, bytes);
  const int fullWidth = picture.fullWidth();
  const int fullHeight = picture.fullHeight();
  const bool reduced = fullWidth != picture.width() || fullHeight != picture.height();
  picture.TakeFrom(turned);
  picture.setFullSize(reduced ? fullHeight : 0, reduced ? fullWidth : 0);
  picture.setOrientation(kUpright);
}

}  // namespace pixmere
