/*
 * Takes the first area whose width and height are both positive, so 1920 x 0 is passed over.
 */
#include "settings/work_area.h"

namespace pixmere {

WorkArea UsableWorkArea(const WorkArea& available, const WorkArea& screen) {
  if (available.width > 0 && available.height > 0) return available;
  if (screen.width > 0 && screen.height > 0) return screen;
  return WorkArea{0, 0, 800, 600};
}

}  // namespace pixmere
