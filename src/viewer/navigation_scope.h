#pragma once

#include "list/list_navigation.h"
#include "viewer/image_view_mode.h"

// Which pictures the image view walks through, for each of its modes: one picture at a time
// walks the selection when two or more items are selected and the whole list otherwise; a show
// of all walks every item; a show of the tagged ones only those. Every step, count and end test
// of the view asks these. Positions are the list's at the moment of the question; a position
// outside the list is the caller's to avoid.

namespace pixmere {

int FirstInScope(ImageViewMode mode, const ListPositions& list);
// -1 for an empty list when the whole list is the scope.
int LastInScope(ImageViewMode mode, const ListPositions& list);
int PreviousInScope(ImageViewMode mode, const ListPositions& list, int p);
int NextInScope(ImageViewMode mode, const ListPositions& list, int p);
// The "2" of "2/5" in the status line, and the "5".
int OrdinalInScope(ImageViewMode mode, const ListPositions& list, int p);
int TotalInScope(ImageViewMode mode, const ListPositions& list);

inline bool IsAtFirst(ImageViewMode mode, const ListPositions& list, int p) {
  return p == FirstInScope(mode, list);
}
inline bool IsAtLast(ImageViewMode mode, const ListPositions& list, int p) {
  return p == LastInScope(mode, list);
}

// The highest tagged position, 0 when none is tagged (as the other tag walks answer).
int LastTagged(const ListPositions& list);

// Where the view goes once the picture at p has left the list (deleted or moved away), as a
// position in the list without it: the item that moves up into p's row, or within a selection
// the next selected one; the new last item after the last; -1 after the only one, which ends
// image mode. The one-picture rule whatever the mode.
int PositionAfterRemoval(const ListPositions& list, int p);

}  // namespace pixmere
