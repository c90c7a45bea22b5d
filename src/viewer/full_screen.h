#pragma once

#include <Qt>

namespace pixmere {

class CMainFrame;

// A slide show over the whole screen: the main window takes the window manager's full-screen
// state (no caption, no border, above the panels) without its menu, main toolbar and status bar,
// and gets back afterwards those that were shown before. Owned by the image view for its show;
// GUI thread only.
class FullScreenFrame {
 public:
  explicit FullScreenFrame(CMainFrame& frame) : frame_(frame) {}

  void Enter();
  // Nothing when not entered, so that it may be called again.
  void Leave();
  bool entered() const { return entered_; }

 private:
  CMainFrame& frame_;
  bool entered_ = false;
  bool toolBarWasVisible_ = false;
  bool statusBarWasVisible_ = false;
  bool wasFullScreen_ = false;
  Qt::WindowStates stateBefore_;
};

}  // namespace pixmere
