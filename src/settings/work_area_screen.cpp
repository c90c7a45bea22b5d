/*
 * Asks Qt for the window's screen, or else the primary one, and lets UsableWorkArea choose between
 * its two geometries.
 */
#include "settings/work_area_screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace pixmere {
namespace {

WorkArea AreaOf(const QRect& rect) {
  return WorkArea{rect.left(), rect.top(), rect.width(), rect.height()};
}

}  // namespace

WorkArea GetWorkArea(const QWidget* window) {
  const QScreen* screen = window ? window->screen() : nullptr;
  if (!screen) screen = QGuiApplication::primaryScreen();
  // Without a screen, two zero-sized areas fail both size tests and so give 800 x 600.
  if (!screen) return UsableWorkArea({}, {});
  return UsableWorkArea(AreaOf(screen->availableGeometry()), AreaOf(screen->geometry()));
}

void GetWorkAreaSize(const QWidget* window, int& width, int& height) {
  const WorkArea area = GetWorkArea(window);
  width = area.width;
  height = area.height;
}

}  // namespace pixmere
