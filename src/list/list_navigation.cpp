/*
 * Answers questions about order, selection and tags by scanning positions through the
 * ListPositions interface, so a call costs at most a few passes over the list and nothing is
 * remembered between calls. The selection walks first ask how many items are selected, which
 * decides whether they step through the whole list or only the selection. FollowSelection is the
 * one rule that writes, and PlainList backs the same interface with vectors.
 */
#include "list/list_navigation.h"

namespace pixmere {

int FirstSelected(const ListPositions& list) {
  const int count = list.ItemCount();
  for (int p = 0; p < count; ++p)
    if (list.IsSelected(p)) return p;
  return -1;
}

int PositionOfEntry(const ListPositions& list, int entryIndex) {
  const int count = list.ItemCount();
  for (int p = 0; p < count; ++p)
    if (list.EntryIndexAt(p) == entryIndex) return p;
  return -1;
}

// At the start of its range this returns p itself, so an unchanged position means there was
// nowhere to go.
int PreviousInSelection(const ListPositions& list, int p) {
  if (list.SelectedCount() < 2) return p - 1 < 0 ? 0 : p - 1;
  for (int q = p - 1; q >= 0; --q)
    if (list.IsSelected(q)) return q;
  return p;
}

int NextInSelection(const ListPositions& list, int p) {
  const int count = list.ItemCount();
  // An empty list gives -1 here, so the result is not always a valid position.
  if (list.SelectedCount() < 2) return p + 1 > count - 1 ? count - 1 : p + 1;
  for (int q = p + 1; q < count; ++q)
    if (list.IsSelected(q)) return q;
  return p;
}

int OrdinalInSelection(const ListPositions& list, int p) {
  if (list.SelectedCount() < 2) return p + 1;
  int rank = 0;
  const int count = list.ItemCount();
  for (int q = 0; q < count; ++q) {
    if (!list.IsSelected(q)) continue;
    ++rank;
    // With 2, 5 and 9 selected, p = 5 returns 2, while p = 6 runs to the end and returns 3.
    if (q == p) return rank;
  }
  return rank;
}

bool IsTagged(const ListPositions& list, int p) {
  return (list.MarksAt(p) & kTagMark) != 0;
}

bool IsProtected(const ListPositions& list, int p) {
  return (list.MarksAt(p) & kProtectMark) != 0;
}

bool AnyTagged(const ListPositions& list) {
  const int count = list.ItemCount();
  for (int p = 0; p < count; ++p)
    if (IsTagged(list, p)) return true;
  return false;
}

int TaggedCount(const ListPositions& list) {
  int tagged = 0;
  const int count = list.ItemCount();
  for (int p = 0; p < count; ++p) tagged += IsTagged(list, p) ? 1 : 0;
  return tagged;
}

int FirstTagged(const ListPositions& list) {
  const int count = list.ItemCount();
  for (int p = 0; p < count; ++p)
    if (IsTagged(list, p)) return p;
  return 0;
}

int PreviousTagged(const ListPositions& list, int p) {
  for (int q = p - 1; q >= 0; --q)
    if (IsTagged(list, q)) return q;
  return 0;
}

// The walk does not wrap: with tags at 3 and 7, going on from 7 gives 0, not 3. Position 0 may
// itself be untagged, so the result alone does not prove a tag.
int NextTagged(const ListPositions& list, int p) {
  const int count = list.ItemCount();
  for (int q = p + 1; q < count; ++q)
    if (IsTagged(list, q)) return q;
  return 0;
}

int OrdinalInTagged(const ListPositions& list, int p) {
  int rank = 0;
  const int count = list.ItemCount();
  for (int q = 0; q < count; ++q) {
    if (!IsTagged(list, q)) continue;
    ++rank;
    if (q == p) return rank;
  }
  return rank;
}

void FollowSelection(ListSelection& list, int from, int to) {
  if (list.SelectedCount() > 1) return;
  // Deselecting comes first so that the item stays selected when from and to are the same.
  list.SetSelected(from, false);
  list.SetSelected(to, true);
  list.SetFocused(to);
}

bool PlainList::IsSelected(int position) const {
  // The cast turns a negative position into a huge one, so one comparison rejects both ends. A
  // vector shorter than the list reads as not selected.
  return static_cast<size_t>(position) < selected.size() && selected[static_cast<size_t>(position)];
}

int PlainList::SelectedCount() const {
  int n = 0;
  for (bool on : selected) n += on ? 1 : 0;
  return n;
}

int PlainList::MarksAt(int position) const {
  return static_cast<size_t>(position) < marks.size() ? marks[static_cast<size_t>(position)] : 0;
}

void PlainList::SetSelected(int position, bool on) {
  if (position < 0 || position >= ItemCount()) return;
  // The flags may have been left empty or short; growing them to the entries makes the position
  // checked above a valid index.
  if (selected.size() < entries.size()) selected.resize(entries.size(), false);
  selected[static_cast<size_t>(position)] = on;
}

}  // namespace pixmere
