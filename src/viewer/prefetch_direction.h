#pragma once

#include <vector>

#include "list/list_navigation.h"
#include "viewer/image_view_mode.h"

// Which neighbour of the shown picture the prefetch worker decodes: the next one in the direction
// of the last step, turning round at either end of the scope, and none when the scope holds one
// picture. The caller asks only while the worker is idle.

namespace pixmere {

struct PrefetchChoice {
  int target = -1;      // the position to decode, -1 for none
  bool forward = true;  // the walking direction from here on
};

PrefetchChoice ChoosePrefetch(ImageViewMode mode, const ListPositions& list, int current, bool forward);

// The pictures to decode ahead, most wanted first: up to `ahead` in the walking direction of
// ChoosePrefetch (turned round at an end), then up to `behind` the other way, for a step back.
// Positions of the scope only, never current, none twice.
std::vector<int> PositionsAhead(ImageViewMode mode, const ListPositions& list, int current, bool forward,
                                int ahead, int behind);

}  // namespace pixmere
