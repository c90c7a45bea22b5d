#include <QLayout>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>
#include <cmath>

#include "commands/command_ids.h"
#include "frame/main_frame.h"
#include "pictures/picture.h"
#include "settings/settings_keys.h"
#include "settings/settings_store.h"
#include "viewer/image_view.h"
#include "viewer/outer_geometry.h"

// The image view's zoom: the fitted start of a large picture, the steps, Actual Size and Fit in
// Window, Ctrl and the wheel, and the point of the picture that stays put while the zoom changes.

namespace pixmere {
namespace {

// One notch of a wheel, in eighths of a degree.
constexpr int kWheelNotch = 120;

}  // namespace

PixelSize CImageView::LargestViewArea() {
  const PixelSize logical = LargestLogicalArea();
  // In device pixels, as the zoom counts them.
  const double ratio = devicePixelRatioF();
  return PixelSize{static_cast<int>(logical.width * ratio), static_cast<int>(logical.height * ratio)};
}

PixelSize CImageView::LargestLogicalArea() {
  if (fullScreen_) {
    // A slide show over the whole screen: the screen is the view.
    const QScreen* screen = frame_.screen();
    const QSize size = screen ? screen->geometry().size() : this->size();
    return PixelSize{size.width(), size.height()};
  }
  if (frame_.isMaximized() || frame_.isFullScreen() || !parentWidget()) {
    // The window keeps its size: the picture has what the view has inside.
    const QSize inside = maximumViewportSize();
    return PixelSize{inside.width(), inside.height()};
  }
  // The window will be fitted to the picture: as much as the work area leaves beside its bars.
  if (frame_.layout()) frame_.layout()->activate();
  const QSize pane = parentWidget()->size();
  const QSize outer = OuterGeometry(frame_).size();
  return LargestPictureArea(WorkAreaOfFrame(), outer.width() - pane.width(), outer.height() - pane.height());
}

ZoomState CImageView::StartZoom() {
  if (!picture_ || settings_.Get(settings::kFitLargePictures) == 0) return ZoomState{};
  return ZoomState{FitZoom(picture_->fullWidth(), picture_->fullHeight(), LargestViewArea()), 0, true};
}

int CImageView::ZoomPercent() const {
  return static_cast<int>(std::lround(zoom() * 100.0));
}

void CImageView::ChangeZoom(const ZoomState& zoom, std::optional<QPoint> pointer) {
  const double before = this->zoom();
  // The picture's point at the anchor, in picture pixels (full screen centres the picture).
  const QPoint anchor = pointer ? viewport()->mapFromGlobal(*pointer) : viewport()->rect().center();
  const QPointF at((horizontalScrollBar()->value() + anchor.x()) / before,
                   (verticalScrollBar()->value() + anchor.y()) / before);
  zoom_ = zoom;
  frameFitted_ = false;
  Repaint();
  UpdateScrollSizes();
  if (!fullScreen_ && before > 0) {
    // The scroll bars that come or go with the new size show from the event loop: the centre is
    // that of the page the view will have, which the scroll sizes already tell.
    const QPoint after =
        pointer ? viewport()->mapFromGlobal(*pointer)
                : QPoint(horizontalScrollBar()->pageStep() / 2, verticalScrollBar()->pageStep() / 2);
    const double now = this->zoom();
    // The whole view is painted anew anyway: no scrolling of the old pixels.
    resettingScroll_ = true;
    horizontalScrollBar()->setValue(static_cast<int>(std::lround(at.x() * now - after.x())));
    verticalScrollBar()->setValue(static_cast<int>(std::lround(at.y() * now - after.y())));
    resettingScroll_ = false;
  }
  viewport()->update();
  UpdateStatusLine();
  WantWholePicture();
}

void CImageView::StepZoom(int steps, std::optional<QPoint> pointer) {
  ZoomState next = zoom_;
  next.fitted = false;
  for (; steps > 0; --steps) {
    // Beyond a size an int holds, the picture could be neither laid out nor scrolled.
    if (picture_ && !CanEnlarge(picture_->fullWidth(), picture_->fullHeight(), next.steps, next.base)) break;
    ++next.steps;
  }
  // Far below a pixel every size is 0 already.
  for (; steps < 0 && next.steps > -10000; ++steps) --next.steps;
  if (next.steps == zoom_.steps && next.fitted == zoom_.fitted) return;
  ChangeZoom(next, pointer);
}

void CImageView::RefitZoom() {
  if (!zoom_.fitted || !picture_) return;
  const double fitted = FitZoom(picture_->fullWidth(), picture_->fullHeight(), LargestViewArea());
  if (fitted == zoom_.base) return;
  ChangeZoom(ZoomState{fitted, 0, true});
}

void CImageView::wheelEvent(QWheelEvent* event) {
  const HandlerScope scope(*this);
  if (ended_) return;
  if (event->modifiers() & Qt::ControlModifier) {
    // Ctrl and the wheel zoom about the pointer, one step a notch (fine wheels add up).
    wheelZoomAngle_ += event->angleDelta().y();
    const int steps = wheelZoomAngle_ / kWheelNotch;
    wheelZoomAngle_ -= steps * kWheelNotch;
    if (steps != 0) StepZoom(steps, event->globalPosition().toPoint());
    event->accept();
    return;
  }
  // Nothing left to scroll in the wheel's direction (the picture fits, full screen, or its edge
  // already in sight that way): it steps. Turned down or right, the bar's value would grow.
  const QPoint delta = event->angleDelta();
  const bool vertical = std::abs(delta.y()) >= std::abs(delta.x());
  const int angle = vertical ? delta.y() : delta.x();
  const QScrollBar* bar = vertical ? verticalScrollBar() : horizontalScrollBar();
  const bool atEnd = angle < 0 ? bar->value() >= bar->maximum() : angle > 0 && bar->value() <= bar->minimum();
  if (fullScreen_ || atEnd) {
    WheelSteps(angle);
    event->accept();
    return;
  }
  wheelStepAngle_ = 0;
  QAbstractScrollArea::wheelEvent(event);
}

void CImageView::WheelSteps(int angle) {
  wheelStepAngle_ += angle;
  int notches = wheelStepAngle_ / kWheelNotch;
  wheelStepAngle_ -= notches * kWheelNotch;
  // Turned down (toward the user) or to the right is onward.
  for (; notches != 0 && !ended_; notches += notches < 0 ? 1 : -1) {
    BeginStep();
    Step(notches < 0 ? cmd::kNext : cmd::kPrevious);
  }
}

}  // namespace pixmere
