/*
 * Turns the stored seconds into a timer period and works out, with no state of its own, which
 * position a tick leads to or that the show ends.
 */
#include "viewer/slide_show_rules.h"

#include <climits>

#include "viewer/navigation_scope.h"

namespace pixmere {

int SlideShowPeriodMs(int32_t frameSeconds) {
  if (frameSeconds < 1) return 1000;
  // Multiplied in 64 bits: from 2147484 seconds on the product passes INT_MAX.
  const int64_t ms = static_cast<int64_t>(frameSeconds) * 1000;
  return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

SlideShowTick NextSlide(ImageViewMode mode, const ListPositions& list, int current, bool continuousLoop) {
  const bool tagged = mode == ImageViewMode::SlideshowTagged;
  const int last = tagged ? LastTagged(list) : list.ItemCount() - 1;
  SlideShowTick tick;
  if (current == last) {
    if (!continuousLoop) {
      tick.end = true;
      return tick;
    }
    tick.next = tagged ? FirstTagged(list) : 0;
    return tick;
  }
  tick.next = tagged ? NextTagged(list, current) : current + 1;
  return tick;
}

}  // namespace pixmere
