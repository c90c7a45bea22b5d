#include "viewer/full_screen.h"

#include <QMenuBar>

#include "frame/main_frame.h"

namespace pixmere {

void FullScreenFrame::Enter() {
  if (entered_) return;
  entered_ = true;
  toolBarWasVisible_ = frame_.IsToolBarVisible();
  frame_.ShowToolBar(false);
  statusBarWasVisible_ = frame_.IsStatusBarVisible();
  frame_.ShowStatusBar(false);
  // The window's keys stay: they belong to the window, not to its menu.
  frame_.menuBar()->hide();
  wasFullScreen_ = frame_.isFullScreen();
  // A window manager drops the maximized state for full screen: it is asked for again after.
  stateBefore_ = frame_.windowState();
  frame_.setWindowState(stateBefore_ | Qt::WindowFullScreen);
}

void FullScreenFrame::Leave() {
  if (!entered_) return;
  entered_ = false;
  frame_.menuBar()->show();
  frame_.ShowToolBar(toolBarWasVisible_);
  frame_.ShowStatusBar(statusBarWasVisible_);
  if (!wasFullScreen_) frame_.setWindowState(stateBefore_ & ~(Qt::WindowFullScreen | Qt::WindowMinimized));
}

}  // namespace pixmere
