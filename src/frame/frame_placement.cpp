#include "frame/frame_placement.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <algorithm>

namespace pixmere {

bool MainWindowPlacement::IsMinimized() const {
  return window_.isMinimized();
}

bool MainWindowPlacement::IsMaximized() const {
  return window_.isMaximized();
}

WindowRect MainWindowPlacement::NormalRect() const {
  // Maximised or full screen, the normal geometry is the one to come back to.
  const QRect rect = (window_.isMaximized() || window_.isMinimized() || window_.isFullScreen()) &&
                             window_.normalGeometry().isValid()
                         ? window_.normalGeometry()
                         : window_.geometry();
  return {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

void MainWindowPlacement::SetNormalRect(const WindowRect& rect) {
  const QRect wanted(rect.left, rect.top, std::max(1, rect.right - rect.left),
                     std::max(1, rect.bottom - rect.top));
  const QRect placed = BroughtOnScreen(wanted, ScreenAreas());
  corrected_ = placed != wanted;
  window_.setGeometry(placed);
}

void MainWindowPlacement::Resize(int width, int height) {
  window_.resize(std::max(1, width), std::max(1, height));
}

void MainWindowPlacement::ShowNormal() {
  window_.showNormal();
}

void MainWindowPlacement::ShowMaximized() {
  window_.showMaximized();
}

QRect BroughtOnScreen(const QRect& rect, const QList<QRect>& areas) {
  if (areas.isEmpty()) return rect;
  // Reachable: a piece of the top edge (where the title bar is) at least this wide and tall lies
  // on one screen, so the user can grab the window and move it.
  constexpr int kGrip = 48;
  constexpr int kTitleHeight = 24;
  const QRect titleStrip(rect.left(), rect.top(), rect.width(), kTitleHeight);
  for (const QRect& area : areas) {
    const QRect shared = area.intersected(titleStrip);
    if (shared.width() >= std::min(kGrip, rect.width()) &&
        shared.height() >= std::min(kTitleHeight, rect.height()) / 2)
      return rect;
  }
  // Onto the screen the rectangle is nearest to, keeping its size where it fits.
  const QRect* nearest = &areas.front();
  long long best = -1;
  for (const QRect& area : areas) {
    const QPoint d = area.center() - rect.center();
    const long long distance = static_cast<long long>(d.x()) * d.x() + static_cast<long long>(d.y()) * d.y();
    if (best < 0 || distance < best) {
      best = distance;
      nearest = &area;
    }
  }
  const QRect& area = *nearest;
  const int width = std::min(rect.width(), area.width());
  const int height = std::min(rect.height(), area.height());
  const int left = std::clamp(rect.left(), area.left(), area.right() + 1 - width);
  const int top = std::clamp(rect.top(), area.top(), area.bottom() + 1 - height);
  return QRect(left, top, width, height);
}

QList<QRect> ScreenAreas() {
  QList<QRect> areas;
  for (const QScreen* screen : QGuiApplication::screens()) areas.append(screen->availableGeometry());
  return areas;
}

}  // namespace pixmere
