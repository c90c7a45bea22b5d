#pragma once

#include <QRect>
#include <QWidget>
#include <QWindow>

namespace pixmere {

// A top-level window's outer rectangle, frame and title bar included, as the window system has
// it now: QWidget::frameGeometry keeps the frame's margins of a moment before until the window's
// next event, and a window that has just left full screen gets its frame back only then.
inline QRect OuterGeometry(const QWidget& window) {
  if (const QWindow* handle = window.windowHandle())
    return window.geometry().marginsAdded(handle->frameMargins());
  return window.frameGeometry();
}

}  // namespace pixmere
