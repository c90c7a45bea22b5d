#pragma once

class QWidget;

namespace pixmere {

// Raises the window; a minimised window is restored and that is all; otherwise, unless it is
// already the active window, it is made the active one. GUI thread only.
void BringWindowToFront(QWidget* window);

}  // namespace pixmere
