#include <QCursor>
#include <QLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QToolBar>
#include <cstdio>
#include <utility>

#include "base/timing.h"
#include "frame/main_frame.h"
#include "frame/pixmere_doc.h"
#include "pictures/picture.h"
#include "settings/work_area_screen.h"
#include "viewer/image_view.h"
#include "viewer/outer_geometry.h"

// Drawing the picture, fitting the main window around it and the scroll area.

namespace pixmere {
namespace {

// The outer size of a top-level window, frame and title bar included, made the given one.
void ResizeOuter(QWidget& window, int width, int height) {
  const QSize outer = OuterGeometry(window).size();
  window.resize(window.width() + width - outer.width(), window.height() + height - outer.height());
}

}  // namespace

WorkArea CImageView::WorkAreaOfFrame() const {
  return services_.workArea ? services_.workArea(frame_) : GetWorkArea(&frame_);
}

void CImageView::BeginStep() {
  if (TimingEnabled()) stepStart_ = std::chrono::steady_clock::now();
}

void CImageView::Repaint() {
  if (!frameFitted_ && isVisible()) {
    frameFitted_ = true;
    FitFrameToPicture();
  }
  if (!statusPending_) {
    viewport()->update();
    return;
  }
  // A new picture: painted now, then the status line, whose own paint would come first if it
  // were set before, and the decoding ahead, whose threads would take the processor first.
  statusPending_ = false;
  viewport()->repaint();
  UpdateStatusLine();
  PrefetchNext();
}

void CImageView::showEvent(QShowEvent* event) {
  QAbstractScrollArea::showEvent(event);
  // The first picture was shown before the view was in the pane.
  if (!frameFitted_ && !ended_) {
    if (zoom_.fitted && picture_)
      zoom_.base = FitZoom(picture_->fullWidth(), picture_->fullHeight(), LargestViewArea());
    frameFitted_ = true;
    FitFrameToPicture();
    UpdateStatusLine();
  }
}

void CImageView::FitFrameToPicture() {
  // Full screen, or a window the window manager holds (maximized): the picture fits itself in.
  if (fullScreen_ || frame_.isMaximized() || frame_.isFullScreen() || !parentWidget()) {
    UpdateScrollSizes();
    return;
  }
  // 1. A pointer over the main toolbar is kept over the same button as the window changes.
  std::optional<QPoint> pointerOffset;
  if (const QToolBar* bar = frame_.FindMainToolBar(); bar && bar->isVisible()) {
    const QRect barRect(bar->mapToGlobal(QPoint(0, 0)), bar->size() + QSize(1, 1));  // edges included
    const QPoint pointer = QCursor::pos();
    if (barRect.contains(pointer)) pointerOffset = pointer - mapToGlobal(QPoint(0, 0));
  }
  // 2.
  setUpdatesEnabled(false);
  const WorkArea area = WorkAreaOfFrame();
  const std::optional<PixelSize> scaled = Scaled();
  // The area the pane has: what the window gives it once its bars are laid out.
  const auto paneSize = [this] {
    if (frame_.layout()) frame_.layout()->activate();
    return parentWidget()->size();
  };
  // 3. The width first...
  QSize pane = paneSize();
  const int width = FittedWidth(scaled ? std::optional<int>(scaled->width) : std::nullopt,
                                OuterGeometry(frame_).width(), pane.width(), area);
  ResizeOuter(frame_, width, OuterGeometry(frame_).height());
  // 4. ...then the height, asked again: the toolbar may have wrapped.
  pane = paneSize();
  const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
  const FittedSize size = FittedHeight(scaled ? std::optional<int>(scaled->height) : std::nullopt,
                                       OuterGeometry(frame_).height(), pane.height(), width, area, extent);
  ResizeOuter(frame_, size.width, size.height);
  // 5. Back into the work area.
  const QRect outer = OuterGeometry(frame_);
  const FramePosition position = FittedPosition(outer.left(), outer.top(), size, area);
  if (position.moved) frame_.move(position.left, position.top);
  // 6.
  if (frame_.layout()) frame_.layout()->activate();
  UpdateScrollSizes();
  setUpdatesEnabled(true);
  if (pointerOffset) QCursor::setPos(mapToGlobal(QPoint(0, 0)) + *pointerOffset);
}

void CImageView::UpdateScrollSizes() {
  // Measured against the whole inside of the view: a bar shown now does not keep itself shown.
  const QSize inside = maximumViewportSize();
  const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
  const PixelSize total =
      ScrollTotal(fullScreen_, Scaled(), PixelSize{inside.width(), inside.height()}, extent);
  const bool across = total.width > inside.width();
  const bool down = total.height > inside.height() - (across ? extent : 0);
  // The page: the inside less the bars that come with the ranges.
  const QSize page(inside.width() - (down ? extent : 0), inside.height() - (across ? extent : 0));
  horizontalScrollBar()->setRange(0, std::max(0, total.width - page.width()));
  verticalScrollBar()->setRange(0, std::max(0, total.height - page.height()));
  horizontalScrollBar()->setPageStep(page.width());
  verticalScrollBar()->setPageStep(page.height());
  horizontalScrollBar()->setSingleStep(30);
  verticalScrollBar()->setSingleStep(30);
}

void CImageView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollSizes();
  // A window the window manager sizes (maximized, full screen) is the view area itself.
  if (!ended_ && isVisible() && (fullScreen_ || frame_.isMaximized() || frame_.isFullScreen())) RefitZoom();
}

void CImageView::scrollContentsBy(int dx, int dy) {
  // What stays in sight is moved, and only the strip that comes in is painted.
  if (!resettingScroll_) viewport()->scroll(dx, dy);
}

void CImageView::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  const QRect exposed = event->rect();
  const QColor background = fullScreen_ ? Qt::black : Qt::white;
  if (!errorText_.empty()) {
    // The error on white, also in full screen.
    painter.fillRect(exposed, Qt::white);
    painter.setPen(Qt::black);
    painter.drawText(
        QRect(10, 10, std::max(1, viewport()->width() - 10), std::max(1, viewport()->height() - 10)),
        Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, QString::fromUtf8(errorText_));
  } else {
    QRect covered;
    if (const std::optional<PixelSize> scaled = Scaled()) {
      const QSize area = viewport()->size();
      const QPoint origin = fullScreen_
                                ? QPoint(CentredOrigin(area.width(), scaled->width),
                                         CentredOrigin(area.height(), scaled->height))
                                : QPoint(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
      covered = painter_.Draw(painter, origin, *scaled, picture_->halftone(), exposed, background);
    }
    for (const QRect& part : QRegion(exposed).subtracted(QRegion(covered)))
      painter.fillRect(part, background);
  }
  painter.end();

  if (seenPending_ && picture_ && errorText_.empty()) {
    seenPending_ = false;
    document().MarkSeen(currentPath_);
  }
  if (shownPending_) {
    const ShownStep step = *std::exchange(shownPending_, std::nullopt);
    if (TimingEnabled()) {
      const double wait =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - step.start).count();
      char fields[128];
      std::snprintf(fields, sizeof fields, "position=%d prefetched=%d wait=%.1f zoom=%d path=", step.position,
                    step.prefetched ? 1 : 0, wait, ZoomPercent());
      TimingLine("shown", std::string(fields) + step.path);
    }
  }
}

}  // namespace pixmere
