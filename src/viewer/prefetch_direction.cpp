#include "viewer/prefetch_direction.h"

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
    if (!atLast) choice.target = NextInScope(mode, list, current);
  } else if (!atFirst) {
    choice.target = PreviousInScope(mode, list, current);
  }
  return choice;
}

}  // namespace pixmere
