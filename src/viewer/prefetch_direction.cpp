/*
 * Works out which pictures to decode ahead of the walk. ChoosePrefetch settles the direction,
 * turning it round at an end of the scope, and PositionsAhead starts from that direction, then
 * looks the other way.
 */
#include "viewer/prefetch_direction.h"

#include <algorithm>

#include "viewer/navigation_scope.h"

namespace pixmere {

PrefetchChoice ChoosePrefetch(ImageViewMode mode, const ListPositions& list, int current, bool forward) {
  const bool atLast = IsAtLast(mode, list, current);
  const bool atFirst = IsAtFirst(mode, list, current);
  if (forward) {
    // At the last picture the walk turns back, unless it is the first one too.
    if (atLast) forward = atFirst;
  } else if (atFirst) {
    forward = true;
  }
  PrefetchChoice choice;
  choice.forward = forward;
  if (forward) {
    // With one picture in scope both ends hold, so target keeps its default.
    if (!atLast) choice.target = NextInScope(mode, list, current);
  } else if (!atFirst) {
    choice.target = PreviousInScope(mode, list, current);
  }
  return choice;
}

std::vector<int> PositionsAhead(ImageViewMode mode, const ListPositions& list, int current, bool forward,
                                int ahead, int behind) {
  std::vector<int> positions;
  const auto walk = [&](bool onward, int count) {
    int at = current;
    for (int i = 0; i < count; ++i) {
      if (onward ? IsAtLast(mode, list, at) : IsAtFirst(mode, list, at)) return;
      const int next = onward ? NextInScope(mode, list, at) : PreviousInScope(mode, list, at);
      // A step that stays put or finds nothing ends the walk early.
      if (next == at || next < 0) return;
      at = next;
      if (at != current && std::find(positions.begin(), positions.end(), at) == positions.end())
        positions.push_back(at);
    }
  };
  const bool onward = ChoosePrefetch(mode, list, current, forward).forward;
  // Nearest first, the likelier side leading: in a show of all five, from row 2 forward with 2
  // ahead and 1 behind, this gives 3, 4, 1.
  walk(onward, ahead);
  walk(!onward, behind);
  return positions;
}

}  // namespace pixmere
