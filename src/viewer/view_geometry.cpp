/*
 * Works out sizes and positions for showing a picture, in functions that keep no state. Zoomed
 * sizes come from ScaledSize, and FitZoom tests its candidates with that same function, so that
 * the zoom it returns and the size later computed from it agree. The window is fitted in order:
 * FittedWidth, then FittedHeight with that width, then FittedPosition with the resulting size.
 * Window sizes are summed in 64 bits and clamped back to int.
 */
#include "viewer/view_geometry.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace pixmere {
namespace {

// The overheads and sizes come from windows and pictures that fit an int; their sums may not.
int ClampToInt(int64_t value) {
  return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}

std::optional<int> Truncated(int extent, double zoom) {
  const double scaled = static_cast<double>(extent) * zoom;
  // The bounds are those of truncation: 2147483647.5 still gives INT_MAX. Put as negations, the
  // tests also refuse NaN, whose cast to int would be undefined.
  if (!(scaled < 2147483648.0) || !(scaled > -2147483649.0)) return std::nullopt;
  return static_cast<int>(scaled);
}

}  // namespace

double ZoomOfSteps(int steps) {
  return steps == 0 ? 1.0 : std::pow(kEnlargeFactor, steps);
}

std::optional<PixelSize> ScaledSize(int width, int height, double zoom) {
  const std::optional<int> w = Truncated(width, zoom);
  const std::optional<int> h = Truncated(height, zoom);
  if (!w || !h) return std::nullopt;
  return PixelSize{*w, *h};
}

bool CanEnlarge(int width, int height, int zoomSteps, double base) {
  // The first test keeps zoomSteps + 1 from overflowing.
  return zoomSteps < INT_MAX && ScaledSize(width, height, base * ZoomOfSteps(zoomSteps + 1)).has_value();
}

double FitZoom(int width, int height, PixelSize area) {
  const int areaWidth = std::max(1, area.width);
  const int areaHeight = std::max(1, area.height);
  if (width <= areaWidth && height <= areaHeight) return 1.0;
  double zoom = std::min(static_cast<double>(areaWidth) / std::max(1, width),
                         static_cast<double>(areaHeight) / std::max(1, height));
  // The quotient may be a hair past the area, or short of it so that the truncation loses the
  // last pixel row.
  const auto fits = [&](double z) {
    const std::optional<PixelSize> scaled = ScaledSize(width, height, z);
    return scaled && scaled->width <= areaWidth && scaled->height <= areaHeight;
  };
  while (!fits(zoom) && zoom > 0) zoom = std::nextafter(zoom, 0.0);
  // Climbs at most four neighbouring doubles, and only while the truncated sizes still fit.
  for (int ulp = 0; ulp < 4 && fits(std::nextafter(zoom, 1.0)); ++ulp) zoom = std::nextafter(zoom, 1.0);
  return zoom;
}

// With an area of 1920 x 1040 and overheads of 20 and 80 this gives 1891 x 953, which FittedWidth
// and FittedHeight turn into 1915 x 1035, exactly their limits. A tiny area can give negative
// sizes, which FitZoom takes as one pixel.
PixelSize LargestPictureArea(const WorkArea& area, int overheadWidth, int overheadHeight) {
  // FittedWidth adds 4 and FittedHeight 2 to the picture, and both stay 5 inside the work area.
  return PixelSize{ClampToInt(static_cast<int64_t>(area.width) - 5 - 4 - overheadWidth),
                   ClampToInt(static_cast<int64_t>(area.height) - 5 - 2 - overheadHeight)};
}

int FittedWidth(std::optional<int> scaledWidth, int frameWidth, int viewWidth, const WorkArea& area) {
  const int64_t overhead = static_cast<int64_t>(frameWidth) - viewWidth;
  int64_t width = scaledWidth ? *scaledWidth + overhead + 4 : 700;
  width = std::min<int64_t>(width, static_cast<int64_t>(area.width) - 5);
  // Applied last, so the 300 wins over the limit of a work area narrower than 305.
  width = std::max<int64_t>(width, 300);
  return ClampToInt(width);
}

FittedSize FittedHeight(std::optional<int> scaledHeight, int frameHeight, int viewHeight, int width,
                        const WorkArea& area, int scrollBarExtent) {
  const int64_t overhead = static_cast<int64_t>(frameHeight) - viewHeight;
  int64_t height = scaledHeight ? *scaledHeight + overhead + 2 : 300;
  int64_t newWidth = width;
  const int64_t most = static_cast<int64_t>(area.height) - 5;
  if (height > most) {
    height = most;
    newWidth = std::min<int64_t>(newWidth + scrollBarExtent, static_cast<int64_t>(area.width) - 5);
  }
  return FittedSize{ClampToInt(newWidth), ClampToInt(height)};
}

FramePosition FittedPosition(int left, int top, const FittedSize& size, const WorkArea& area) {
  FramePosition position{left, top, false};
  if (static_cast<int64_t>(left) - area.left + size.width > area.width) {
    position.left = area.left + 5;
    position.moved = true;
  }
  if (static_cast<int64_t>(top) - area.top + size.height > area.height) {
    position.top = area.top + 5;
    position.moved = true;
  }
  return position;
}

PixelSize ScrollTotal(bool fullScreen, std::optional<PixelSize> scaled, PixelSize view, int scrollBarExtent) {
  PixelSize total{10, 10};
  if (fullScreen || !scaled) return total;
  bool across = scaled->width > view.width;
  bool down = scaled->height > view.height;
  // A view of 800 x 600 with bars of 16 and a picture of 900 x 590: the bar for the width leaves
  // 584 rows, so the height scrolls too. One pass is enough, as only one of these two lines can
  // add a bar.
  if (across && !down) down = scaled->height > view.height - scrollBarExtent;
  if (down && !across) across = scaled->width > view.width - scrollBarExtent;
  if (across) total.width = scaled->width;
  if (down) total.height = scaled->height;
  return total;
}

int CentredOrigin(int areaExtent, int scaledExtent) {
  // An area of 100 and a picture of 103 give -1.5, and so -1.
  return ClampToInt(static_cast<int64_t>((static_cast<double>(areaExtent) - scaledExtent) * 0.5));
}

PixelSize PictureWindowSize(PixelSize scaled, const WorkArea& area) {
  const int64_t mostWidth = static_cast<int64_t>(area.width) - 20;
  const int64_t mostHeight = static_cast<int64_t>(area.height) - 20;
  return PixelSize{ClampToInt(std::min<int64_t>(static_cast<int64_t>(scaled.width) + 8, mostWidth)),
                   ClampToInt(std::min<int64_t>(static_cast<int64_t>(scaled.height) + 27, mostHeight))};
}

}  // namespace pixmere
