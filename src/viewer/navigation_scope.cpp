/*
 * Answers questions about the walk by switching on the mode: Single goes by the selection,
 * SlideshowAll by plain row arithmetic, SlideshowTagged by the tags. Nothing is kept between
 * calls, so an answer holds only while the list stays as it is. The steps rely on the ends being
 * tested first, through IsAtFirst and IsAtLast.
 */
#include "viewer/navigation_scope.h"

namespace pixmere {
namespace {

// One selected item is no scope of its own: from two on, the ends and the total come from the
// selection.
bool WalksSelection(const ListPositions& list) {
  return list.SelectedCount() > 1;
}

int LastSelected(const ListPositions& list) {
  for (int p = list.ItemCount() - 1; p >= 0; --p)
    if (list.IsSelected(p)) return p;
  return -1;
}

}  // namespace

int FirstInScope(ImageViewMode mode, const ListPositions& list) {
  switch (mode) {
    case ImageViewMode::Single:
      return WalksSelection(list) ? FirstSelected(list) : 0;
    case ImageViewMode::SlideshowAll:
      // 0 for an empty list too, where LastInScope gives -1.
      return 0;
    case ImageViewMode::SlideshowTagged:
      return FirstTagged(list);
  }
  return 0;
}

int LastInScope(ImageViewMode mode, const ListPositions& list) {
  switch (mode) {
    case ImageViewMode::Single:
      return WalksSelection(list) ? LastSelected(list) : list.ItemCount() - 1;
    case ImageViewMode::SlideshowAll:
      return list.ItemCount() - 1;
    case ImageViewMode::SlideshowTagged:
      return LastTagged(list);
  }
  return 0;
}

int PreviousInScope(ImageViewMode mode, const ListPositions& list, int p) {
  switch (mode) {
    case ImageViewMode::Single:
      return PreviousInSelection(list, p);
    case ImageViewMode::SlideshowAll:
      // Not clamped: from row 0 this gives -1, and the step onward from the last row gives
      // ItemCount().
      return p - 1;
    case ImageViewMode::SlideshowTagged:
      return PreviousTagged(list, p);
  }
  return p;
}

int NextInScope(ImageViewMode mode, const ListPositions& list, int p) {
  switch (mode) {
    case ImageViewMode::Single:
      return NextInSelection(list, p);
    case ImageViewMode::SlideshowAll:
      return p + 1;
    case ImageViewMode::SlideshowTagged:
      return NextTagged(list, p);
  }
  return p;
}

int OrdinalInScope(ImageViewMode mode, const ListPositions& list, int p) {
  switch (mode) {
    case ImageViewMode::Single:
      return OrdinalInSelection(list, p);
    case ImageViewMode::SlideshowAll:
      return p + 1;
    case ImageViewMode::SlideshowTagged:
      return OrdinalInTagged(list, p);
  }
  return p + 1;
}

int TotalInScope(ImageViewMode mode, const ListPositions& list) {
  switch (mode) {
    case ImageViewMode::Single:
      return WalksSelection(list) ? list.SelectedCount() : list.ItemCount();
    case ImageViewMode::SlideshowAll:
      return list.ItemCount();
    case ImageViewMode::SlideshowTagged:
      return TaggedCount(list);
  }
  return list.ItemCount();
}

int LastTagged(const ListPositions& list) {
  for (int p = list.ItemCount() - 1; p >= 0; --p)
    if (IsTagged(list, p)) return p;
  return 0;
}

int PositionAfterRemoval(const ListPositions& list, int p) {
  const int n = NextInSelection(list, p);
  // No next item: the one before is shown. Row 4 of five gives 3, and the only item, row 0, gives
  // -1.
  if (n == p) return p - 1;
  // The item after p moves up into p's row once p is gone.
  if (n > p) return n - 1;
  // A row before p keeps its number, since a removal shifts only the rows after it.
  return n;
}

}  // namespace pixmere
