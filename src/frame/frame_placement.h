#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QRect>
#include <functional>

#include "settings/settings_store.h"

class QMainWindow;
class QTimer;
class QWidget;

// The main window's placement as the settings store sees a window, and the rule that brings a
// window back on screen. A placement is the window's outer rectangle, its frame and title bar
// included, as the user sees and moves it. GUI thread only.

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
  // Where the last SetNormalRect put the window's outer rectangle.
  const QRect& placed() const { return placed_; }

 private:
  QMainWindow& window_;
  bool corrected_ = false;
  QRect placed_;
};

// Sizes a window by its outer rectangle. Until the window manager has framed the window its frame
// is unknown: the window takes the whole size for now, and once the frame is known (and unless the
// window was sized otherwise since) it is made smaller by the frame. A child of the window; GUI
// thread only.
class OuterSize : public QObject {
  Q_OBJECT

 public:
  // The window's own, made on first use.
  static OuterSize& Of(QWidget& window);
  void Set(const QSize& outer);

 signals:
  // The window was made smaller by the frame that became known after it was shown.
  void framed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit OuterSize(QWidget& window);
  void ApplyWhenFramed();

  QWidget& window_;
  QSize outer_;
  QSize asked_;
  bool pending_ = false;
};

// Carries out a step once the window manager has framed the window again after full screen: the
// window is out of full screen and its frame is known, so that an outer rectangle can be made the
// window's size. The frame comes back some time after the window asked to leave full screen.
// Without a window manager (the window had no frame before) the step runs at once; one that never
// frames the window again gets it after a time limit. A child of the window; GUI thread only.
class FramedAgain : public QObject {
  Q_OBJECT

 public:
  // A step already waiting is dropped for this one.
  static void Then(QWidget& window, bool framedBefore, std::function<void()> step);
  // A step is waiting for the frame.
  static bool Pending(QWidget& window);

 private:
  FramedAgain(QWidget& window, std::function<void()> step);
  void Check();

  QWidget& window_;
  std::function<void()> step_;
  QTimer* poll_;
  QElapsedTimer waited_;
};

// The window manager has put a frame (title bar, borders) around the window.
bool HasFrame(const QWidget& window);

// The rectangle moved (and if need be shrunk) into the available area when its top edge, where
// the title bar is, cannot be grabbed on any of the areas; the rectangle itself when it can.
// areas empty: unchanged.
QRect BroughtOnScreen(const QRect& rect, const QList<QRect>& areas);

// The available areas of every screen.
QList<QRect> ScreenAreas();

}  // namespace pixmere
