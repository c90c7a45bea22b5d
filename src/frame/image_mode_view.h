#pragma once

#include "commands/command_target.h"

class QWidget;

// The image view as the frame and the document know it: the picture that takes the list's place
// in the frame's pane while image mode is on. The viewer makes it (the frame cannot name its
// class); the frame puts it in the pane, routes the commands to it while it is the active view,
// and removes it when image mode ends. GUI thread only.

namespace pixmere {

class ImageModeView : public CommandTarget {
 public:
  virtual QWidget* widget() = 0;

  // Shows the picture at a list position (a picture the newsreader asks for while image mode
  // is on).
  virtual void ShowAt(int position) = 0;
  // Writes the status line again for the picture shown (the prefetch worker started or ended
  // a picture, the list changed).
  virtual void RefreshStatusText() = 0;

  // Image mode is ending: the slide show stops and the main window leaves full screen with its
  // bars and menu given back. Safe to call twice.
  virtual void EndImageMode() = 0;
  // The view is out of the pane: it deletes itself once none of its own handlers is running.
  virtual void DeleteWhenIdle() = 0;
  // Asked before image mode ends: true when one of the view's own commands is still running (it
  // waits in a dialog or a menu); the view then ends image mode itself when that command returns.
  virtual bool DeferClose() = 0;
};

}  // namespace pixmere
