#pragma once

#include <QApplication>

// The wait cursor over the whole application for as long as it lives, as slow work on the GUI
// thread runs. GUI thread only.

namespace pixmere {

class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace pixmere
