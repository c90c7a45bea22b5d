#pragma once

#include <QRect>

#include "settings/settings_store.h"

class QMainWindow;

// The main window's placement as the settings store sees a window, and the rule that brings a
// window back on screen. GUI thread only.

namespace pixmere {

class MainWindowPlacement : public PlacementWindow {
 public:
  explicit MainWindowPlacement(QMainWindow& window) : window_(window) {}

  bool IsMinimized() const override;
  bool IsMaximized() const override;
  WindowRect NormalRect() const override;
  void SetNormalRect(const WindowRect& rect) override;
  void Resize(int width, int height) override;
  void ShowNormal() override;
  void ShowMaximized() override;

  // The last SetNormalRect had to move the rectangle to bring it on screen.
  bool corrected() const { return corrected_; }

 private:
  QMainWindow& window_;
  bool corrected_ = false;
};

// The rectangle moved (and if need be shrunk) into the available area when less than a
// comfortable part of it (the title bar and some of the window) lies on any of the areas; the
// rectangle itself when it can be reached. areas empty: unchanged.
QRect BroughtOnScreen(const QRect& rect, const QList<QRect>& areas);

// The available areas of every screen.
QList<QRect> ScreenAreas();

}  // namespace pixmere
