#pragma once

#include "settings/work_area.h"

class QWidget;

// The work area of the screen a window is on (the primary screen while it is on none), from the
// screen's available geometry. GUI thread only.

namespace pixmere {

WorkArea GetWorkArea(const QWidget* window);
void GetWorkAreaSize(const QWidget* window, int& width, int& height);

}  // namespace pixmere
