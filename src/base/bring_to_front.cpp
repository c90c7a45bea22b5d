#include "base/bring_to_front.h"

#include <QWidget>

namespace pixmere {

void BringWindowToFront(QWidget* window) {
  if (!window) return;
  window->raise();
  if (window->isMinimized()) {
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    return;
  }
  if (!window->isActiveWindow()) window->activateWindow();
}

}  // namespace pixmere
