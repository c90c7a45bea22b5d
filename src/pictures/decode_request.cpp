#include <cstdint>

#include "pictures/picture.h"

namespace pixmere {

int ReductionFor(int width, int height, const DecodeRequest& request, int largest) {
  const int64_t w = width, h = height, boxW = request.boxWidth, boxH = request.boxHeight;
  if (w <= 0 || h <= 0 || boxW <= 0 || boxH <= 0 || (w <= boxW && h <= boxH)) return 1;
  // The fitted size, as PlaceInBox and the view's fit work it out: the side that fills the box is
  // the box's, the other the picture's ratio of it, truncated.
  int64_t fittedW = boxW, fittedH = boxH;
  if (w * boxH > h * boxW) {
    fittedH = h * boxW / w;
  } else {
    fittedW = w * boxH / h;
  }
  int best = 1;
  for (int64_t d = 2; d <= largest; d *= 2) {
    // A reduced side is rounded up, as libjpeg rounds it.
    if ((w + d - 1) / d < fittedW || (h + d - 1) / d < fittedH) break;
    best = static_cast<int>(d);
  }
  return best;
}

}  // namespace pixmere
