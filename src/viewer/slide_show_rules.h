#pragma once

#include <cstdint>

#include "list/list_navigation.h"
#include "viewer/image_view_mode.h"

// The slide show's clock and its steps: one picture per period, in list order over every item or
// over the tagged ones, ending after the last or starting again at the first.

namespace pixmere {

// The timer's period for "Frame Seconds". A stored value below 1 would make a timer of zero or
// negative period, which fires without pause: it is taken as one second. Values past what a
// timer holds are taken as the longest period it can hold.
int SlideShowPeriodMs(int32_t frameSeconds);

struct SlideShowTick {
  bool end = false;  // the show is over: image mode closes
  int next = 0;      // else the position to show
};

// One tick from the position shown. In a show of the tagged items a list without tags counts
// position 0 as its first and last.
SlideShowTick NextSlide(ImageViewMode mode, const ListPositions& list, int current, bool continuousLoop);

}  // namespace pixmere
