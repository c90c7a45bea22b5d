#include "frame/frame_placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QTimer>
#include <QVariant>
#include <algorithm>

#include "base/bring_to_front.h"

namespace pixmere {

bool MainWindowPlacement::IsMinimized() const {
  return window_.isMinimized();
}

bool MainWindowPlacement::IsMaximized() const {
  return window_.isMaximized();
}

namespace {

// The window's frame: how far the outer rectangle reaches beyond the client area on each side.
QMargins FrameOf(const QWidget& window) {
  const QRect outer = window.frameGeometry();
  const QRect client = window.geometry();
  return QMargins(client.left() - outer.left(), client.top() - outer.top(), outer.right() - client.right(),
                  outer.bottom() - client.bottom());
}

QSize SizeOf(const QMargins& margins) {
  return QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

// Where the window was asked to be, kept on it where the compositor places windows itself.
constexpr char kAskedPosition[] = "pixmereAskedPosition";

}  // namespace

WindowRect MainWindowPlacement::NormalRect() const {
  // Maximised or full screen, the normal geometry is the one to come back to.
  const bool normal = !(window_.isMaximized() || window_.isMinimized() || window_.isFullScreen());
  QRect rect;
  if (CompositorPlacesWindows()) {
    // Under Wayland a window never learns where it is, and its frame (the decorations Qt draws)
    // is known only some time after it is shown: the placement is the position it was given,
    // kept for the next session that can place windows, and the size of its inside.
    rect = !normal && window_.normalGeometry().isValid() ? window_.normalGeometry() : window_.geometry();
    if (const QVariant asked = window_.property(kAskedPosition); asked.isValid())
      rect.moveTopLeft(asked.toPoint());
  } else {
    rect = !normal && window_.normalGeometry().isValid()
               ? window_.normalGeometry().marginsAdded(FrameOf(window_))
               : window_.frameGeometry();
  }
  return {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

void MainWindowPlacement::SetNormalRect(const WindowRect& rect) {
  const QRect wanted(rect.left, rect.top, std::max(1, rect.right - rect.left),
                     std::max(1, rect.bottom - rect.top));
  if (CompositorPlacesWindows()) {
    // The compositor places the window and forbids a move: only the size is taken, made to fit
    // the screen, as the size of the window's inside (see NormalRect), and the position stays
    // as it was saved.
    placed_ = QRect(wanted.topLeft(), BroughtOnScreen(wanted, ScreenAreas()).size());
    corrected_ = false;
    window_.setProperty(kAskedPosition, wanted.topLeft());
    window_.resize(placed_.size());
    return;
  }
  placed_ = BroughtOnScreen(wanted, ScreenAreas());
  corrected_ = placed_ != wanted;
  // A move places the frame's corner, before the window manager has framed the window as after.
  window_.move(placed_.topLeft());
  OuterSize::Of(window_).Set(placed_.size());
}

void MainWindowPlacement::Resize(int width, int height) {
  const QSize size(std::max(1, width), std::max(1, height));
  if (CompositorPlacesWindows()) {
    window_.resize(size);  // the inside, as NormalRect measures it there
    return;
  }
  OuterSize::Of(window_).Set(size);
}

OuterSize::OuterSize(QWidget& window) : QObject(&window), window_(window) {
  window.installEventFilter(this);
}

OuterSize& OuterSize::Of(QWidget& window) {
  if (auto* existing = window.findChild<OuterSize*>(QString(), Qt::FindDirectChildrenOnly)) return *existing;
  return *new OuterSize(window);
}

void OuterSize::Set(const QSize& outer) {
  const QSize frame = SizeOf(FrameOf(window_));
  const QSize client(std::max(1, outer.width() - frame.width()),
                     std::max(1, outer.height() - frame.height()));
  window_.resize(client);
  // Framed already (shown under a window manager): the size is right as it is.
  pending_ = frame.isNull();
  outer_ = outer;
  asked_ = window_.size();
}

bool OuterSize::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &window_ && pending_) {
    switch (event->type()) {
      case QEvent::Show:
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::WindowStateChange:
        ApplyWhenFramed();
        break;
      default:
        break;
    }
  }
  return QObject::eventFilter(watched, event);
}

void OuterSize::ApplyWhenFramed() {
  if (window_.windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)) return;
  // Sized since by the user, a caller or the window manager: that size stands.
  if (window_.size() != asked_) {
    pending_ = false;
    return;
  }
  const QSize frame = SizeOf(FrameOf(window_));
  if (frame.isNull()) return;  // not framed yet, or never (no window manager)
  pending_ = false;
  window_.resize(std::max(1, outer_.width() - frame.width()), std::max(1, outer_.height() - frame.height()));
  emit framed();
}

namespace {

// How often the frame is looked for, and for how long: a window manager frames a window within a
// few tens of milliseconds.
constexpr int kFramePollMs = 10;
constexpr qint64 kFrameWaitMs = 2000;

}  // namespace

bool HasFrame(const QWidget& window) {
  return !SizeOf(FrameOf(window)).isNull();
}

FramedAgain::FramedAgain(QWidget& window, std::function<void()> step)
    : QObject(&window), window_(window), step_(std::move(step)), poll_(new QTimer(this)) {
  // Polled: a frame that comes back brings no event of the window's own with every platform.
  poll_->setInterval(kFramePollMs);
  connect(poll_, &QTimer::timeout, this, &FramedAgain::Check);
  waited_.start();
  poll_->start();
}

void FramedAgain::Then(QWidget& window, bool framedBefore, std::function<void()> step) {
  if (auto* waiting = window.findChild<FramedAgain*>(QString(), Qt::FindDirectChildrenOnly)) delete waiting;
  if (!framedBefore) {
    step();
    return;
  }
  new FramedAgain(window, std::move(step));
}

bool FramedAgain::Pending(QWidget& window) {
  return window.findChild<FramedAgain*>(QString(), Qt::FindDirectChildrenOnly) != nullptr;
}

void FramedAgain::Check() {
  const bool framed = !window_.isFullScreen() && HasFrame(window_);
  if (!framed && waited_.elapsed() < kFrameWaitMs) return;
  poll_->stop();
  const std::function<void()> step = std::move(step_);
  // Gone before the step, so that the step may ask for another.
  delete this;
  step();
}

void MainWindowPlacement::ShowNormal() {
  window_.showNormal();
}

void MainWindowPlacement::ShowMaximized() {
  window_.showMaximized();
}

QRect BroughtOnScreen(const QRect& rect, const QList<QRect>& areas) {
  if (areas.isEmpty()) return rect;
  // Reachable: the top edge, where the title bar starts, lies on one screen along at least this
  // many pixels, with at least as many of the window below it on that screen, so that the user
  // can grab the title bar and move the window.
  constexpr int kGrip = 48;
  const int gripWidth = std::min(kGrip, rect.width());
  const int gripHeight = std::min(kGrip, rect.height());
  for (const QRect& area : areas) {
    const int shared = std::min(rect.right(), area.right()) - std::max(rect.left(), area.left()) + 1;
    if (shared >= gripWidth && rect.top() >= area.top() && rect.top() + gripHeight - 1 <= area.bottom())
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
