#pragma once

#include <cstdint>
#include <optional>

#include "settings/work_area.h"

// The numbers of showing a picture: its size at a zoom, the zoom steps, the main window fitted
// around it, the scroll area, the centre in full screen and the size of a picture window. Sizes
// of windows are outer sizes, frame and title bar included; positions are relative to the work
// area of the screen the window is on.

namespace pixmere {

struct PixelSize {
  int width = 0;
  int height = 0;
  bool operator==(const PixelSize&) const = default;
};

// Enlarge multiplies the zoom by 1.1, Reduce by 1 / 1.1. The view counts the steps, so that as
// many Reduce as Enlarge steps give back exactly 1.0.
inline constexpr double kEnlargeFactor = 1.1;
double ZoomOfSteps(int steps);

// The zoom of the shown picture: a base (1.0, or the zoom at which the picture fits the view
// area) times Enlarge's factor to the steps taken from it since, so that as many Reduce as
// Enlarge steps come back exactly to the base.
struct ZoomState {
  double base = 1.0;
  int steps = 0;
  // The base is the fitted zoom and follows the view area (a window maximized, full screen).
  bool fitted = false;
  double zoom() const { return base * ZoomOfSteps(steps); }
};

// Width and height times the zoom, truncated; nothing when either passes a 32-bit integer.
std::optional<PixelSize> ScaledSize(int width, int height, double zoom);
// One more Enlarge still gives a size that fits: beyond it the command is disabled.
bool CanEnlarge(int width, int height, int zoomSteps, double base = 1.0);

// The largest zoom at which a picture fits the area whole, truncated sizes included; 1.0 for a
// picture that fits as it is (a picture is never enlarged to fit). An empty area counts as one
// pixel.
double FitZoom(int width, int height, PixelSize area);
// The most room the main window can give a picture in the work area, the window's overhead (its
// outer size beyond the picture pane) and the margins that fitting the window adds taken away:
// a picture of this size fits the window of FittedWidth and FittedHeight without scroll bars.
PixelSize LargestPictureArea(const WorkArea& area, int overheadWidth, int overheadHeight);

// Fitting the main window to the picture (nothing without one), in two steps as the window
// does it: the width first, then the height, which may have to leave room for a scroll bar. The
// overhead is what the window's outer size has beyond its picture pane (frame, menu, bars).
// Width: scaled + the window's overhead + 4 (700 without a picture), at most the work area's width
// less 5, and at least 300.
int FittedWidth(std::optional<int> scaledWidth, int frameWidth, int viewWidth, const WorkArea& area);

struct FittedSize {
  int width = 0;
  int height = 0;
};
// scaled + overhead + 2 (300 without a picture); taller than the work area less 5, it is cut
// to that and the width grows by the scroll bar's width, again at most the area's width less 5.
FittedSize FittedHeight(std::optional<int> scaledHeight, int frameHeight, int viewHeight, int width,
                        const WorkArea& area, int scrollBarExtent);

// A window whose right or bottom edge would leave the work area starts 5 pixels from the area's
// left or top edge instead. left and top are the window's, in screen coordinates.
struct FramePosition {
  int left = 0;
  int top = 0;
  bool moved = false;
};
FramePosition FittedPosition(int left, int top, const FittedSize& size, const WorkArea& area);

// The scrolled area: 10 x 10 (no scrolling), but in a window each side of the picture that is
// larger than the view's. view is the view's whole inside, without scroll bars; a bar that one
// side needs takes room from the other, which may then need one too.
PixelSize ScrollTotal(bool fullScreen, std::optional<PixelSize> scaled, PixelSize view, int scrollBarExtent);

// Where a picture starts when it is centred over an area (negative when it is larger, and then
// cut on both sides), truncated toward zero.
int CentredOrigin(int areaExtent, int scaledExtent);

// A picture window: the scaled picture + 8 by + 27, but the work area less 20 where that is not
// larger.
PixelSize PictureWindowSize(PixelSize scaled, const WorkArea& area);

}  // namespace pixmere
