#pragma once

// The desktop's work area: the screen less the panels and docks, where windows are placed and
// sized. The window system reports it (settings/work_area_screen.h); these are its rules.

namespace pixmere {

struct WorkArea {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool operator==(const WorkArea&) const = default;
};

// The area to size windows by: the available area when the screen reports one, else the whole
// screen, else (no screen at all) 800 x 600 at the origin, so that no window is ever fitted to
// nothing.
WorkArea UsableWorkArea(const WorkArea& available, const WorkArea& screen);

}  // namespace pixmere
