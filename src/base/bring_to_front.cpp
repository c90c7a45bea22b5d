#include "base/bring_to_front.h"

#include <QGuiApplication>
#include <QString>
#include <QWidget>
#include <utility>

namespace pixmere {
namespace {

QString& OfferedToken() {
  static QString token;
  return token;
}

}  // namespace

void OfferActivationToken(const QString& token) {
  OfferedToken() = token;
}

bool CompositorPlacesWindows() {
  const QString platform = QGuiApplication::platformName();
  return platform == QLatin1String("wayland") || platform.startsWith(QLatin1String("wayland-"));
}

void BringWindowToFront(QWidget* window) {
  const QString token = std::exchange(OfferedToken(), QString());
  if (!window) return;
  if (CompositorPlacesWindows()) {
    if (window->isMinimized()) {
      window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
      window->show();
    }
    // Qt's Wayland platform hands the compositor the token of XDG_ACTIVATION_TOKEN when it asks
    // for the activation, and asks for a token of its own without one. A compositor that knows
    // no activation leaves the variable set: it must not reach the programs started later.
    if (!token.isEmpty()) qputenv("XDG_ACTIVATION_TOKEN", token.toLatin1());
    window->activateWindow();
    if (qEnvironmentVariableIsSet("XDG_ACTIVATION_TOKEN")) qunsetenv("XDG_ACTIVATION_TOKEN");
    return;
  }
  window->raise();
  if (window->isMinimized()) {
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    return;
  }
  if (!window->isActiveWindow()) window->activateWindow();
}

}  // namespace pixmere
