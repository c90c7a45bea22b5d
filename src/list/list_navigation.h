#pragma once

#include <cstddef>
#include <vector>

// The questions the image view and the slide show ask of the picture list, answered from the
// list's order, selection and tags alone: positions are 0-based in the list's current order, an
// entry index is an index into the catalogue's entries. Plain functions over a passive view of
// the list, so that every rule runs without a widget.

namespace pixmere {

// The item marks of the list: a slide-show tag and the protect shield. Tags live only in the
// list; protection mirrors the entry's isProtected.
enum ItemMark : int {
  kTagMark = 1,
  kProtectMark = 2,
};

// What the rules read of the list.
class ListPositions {
 public:
  virtual ~ListPositions() = default;
  virtual int ItemCount() const = 0;
  virtual int EntryIndexAt(int position) const = 0;
  virtual bool IsSelected(int position) const = 0;
  virtual int SelectedCount() const = 0;
  // ItemMark bits.
  virtual int MarksAt(int position) const = 0;
};

// What FollowSelection changes: the selection and the focus (the current item).
class ListSelection : public ListPositions {
 public:
  virtual void SetSelected(int position, bool selected) = 0;
  virtual void SetFocused(int position) = 0;
};

// The lowest selected position, or -1.
int FirstSelected(const ListPositions& list);
// The lowest position whose item carries the entry, or -1.
int PositionOfEntry(const ListPositions& list, int entryIndex);

// With fewer than two items selected the whole list is walked: p - 1, never below 0. With two or
// more only the selection: the nearest selected position below p, or p itself when none is.
int PreviousInSelection(const ListPositions& list, int p);
// The same upwards: p + 1, never above the last position; or the nearest selected above p, or p.
int NextInSelection(const ListPositions& list, int p);
// With fewer than two selected: p + 1. Else the 1-based rank of p among the selected positions,
// and the number of selected items when p is not selected.
int OrdinalInSelection(const ListPositions& list, int p);

bool IsTagged(const ListPositions& list, int p);
bool IsProtected(const ListPositions& list, int p);
bool AnyTagged(const ListPositions& list);
int TaggedCount(const ListPositions& list);
// The tag walks answer 0, the first position, when no tagged item qualifies.
int FirstTagged(const ListPositions& list);
int PreviousTagged(const ListPositions& list, int p);
int NextTagged(const ListPositions& list, int p);
// The 1-based rank of p among the tagged positions; the number of tagged items when p is not
// tagged.
int OrdinalInTagged(const ListPositions& list, int p);

// The image view stepped from one picture to the next: with more than one item selected the
// selection stays (it is the walk's range); else from is deselected and to selected and focused.
void FollowSelection(ListSelection& list, int from, int to);

// The list as plain data: for the rules' tests and for any caller that has the items at hand.
struct PlainList : ListSelection {
  std::vector<int> entries;  // entry index of each position
  std::vector<int> marks;    // ItemMark bits of each position (empty: none)
  std::vector<bool> selected;
  int focused = -1;

  int ItemCount() const override { return static_cast<int>(entries.size()); }
  int EntryIndexAt(int position) const override { return entries.at(static_cast<size_t>(position)); }
  bool IsSelected(int position) const override;
  int SelectedCount() const override;
  int MarksAt(int position) const override;
  void SetSelected(int position, bool on) override;
  void SetFocused(int position) override { focused = position; }
};

}  // namespace pixmere
