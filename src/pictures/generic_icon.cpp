#include "pictures/generic_icon.h"

#include <cstdint>

namespace pixmere {
namespace {

struct Rgb {
  uint8_t red, green, blue;
};

constexpr Rgb kBackground{255, 255, 255};
constexpr Rgb kPaper{236, 240, 245};
constexpr Rgb kOutline{90, 98, 110};
constexpr Rgb kFold{190, 198, 210};
constexpr Rgb kText{150, 158, 170};

// The page's frame, in icon pixels. Strokes are 8 pixels wide, so that a 64-pixel thumbnail,
// made by dropping pixels, still shows them 2 pixels wide.
constexpr int kLeft = 44, kRight = 212, kTop = 16, kBottom = 240, kFoldSize = 60, kStroke = 8;

Rgb ColourAt(int x, int y) {
  if (x < kLeft || x >= kRight || y < kTop || y >= kBottom) return kBackground;
  const int fromRight = kRight - 1 - x;  // 0 at the page's right edge
  const int fromTop = y - kTop;          // 0 at the page's top edge
  // The corner is cut along a diagonal; beyond it is the desk.
  const int diagonal = fromRight + fromTop - kFoldSize;
  if (diagonal < 0) return kBackground;
  if (diagonal < kStroke) return kOutline;
  // The folded-down flap: the triangle inside the corner square on this side of the cut.
  if (fromRight < kFoldSize && fromTop < kFoldSize) {
    if (fromRight >= kFoldSize - kStroke || fromTop >= kFoldSize - kStroke) return kOutline;
    return kFold;
  }
  if (x < kLeft + kStroke || fromRight < kStroke || fromTop < kStroke || y >= kBottom - kStroke)
    return kOutline;
  // Lines of text, the last one shorter.
  static constexpr int kLineTops[] = {104, 132, 160, 188};
  for (int i = 0; i < 4; ++i) {
    const int right = i == 3 ? 140 : 180;
    if (y >= kLineTops[i] && y < kLineTops[i] + 12 && x >= 76 && x < right) return kText;
  }
  return kPaper;
}

Picture DrawIcon() {
  Picture icon(Picture::Format::Bmp, kGenericIconSize, kGenericIconSize, 24);
  for (int y = 0; y < kGenericIconSize; ++y) {
    uint8_t* out = icon.row(y);
    for (int x = 0; x < kGenericIconSize; ++x, out += 3) {
      const Rgb c = ColourAt(x, y);
      out[0] = c.blue;
      out[1] = c.green;
      out[2] = c.red;
    }
  }
  return icon;
}

}  // namespace

std::unique_ptr<Picture> GenericIconPicture() {
  static const Picture icon = DrawIcon();  // drawn once, by whichever thread asks first
  auto copy = std::make_unique<Picture>();
  copy->CopyFrom(icon);
  return copy;
}

}  // namespace pixmere
