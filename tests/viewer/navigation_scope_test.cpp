/*
 * Checks, on plain lists and without a window, how positions are worked out in three view modes,
 * where to stand once an item is removed, and which picture to decode ahead. MakeList builds a
 * fresh list for each table row from sets of positions, and the functions under test are asked
 * about that list. Positions count from 0, ordinals from 1.
 */
#include "viewer/navigation_scope.h"

#include <gtest/gtest.h>

#include <set>

#include "viewer/prefetch_direction.h"

namespace pixmere {
namespace {

// Ten items carrying entries 100..109, with the given selection and tags.
PlainList MakeList(const std::set<int>& selected, const std::set<int>& tagged = {}, int count = 10) {
  // The three vectors run in parallel, one slot for each position. Entries start at 100 so that a
  // function returning an entry where a position is due cannot match by chance.
  PlainList list;
  for (int p = 0; p < count; ++p) {
    list.entries.push_back(100 + p);
    list.selected.push_back(selected.count(p) != 0);
    list.marks.push_back(tagged.count(p) ? kTagMark : 0);
  }
  return list;
}

constexpr ImageViewMode kSingle = ImageViewMode::Single;
constexpr ImageViewMode kAll = ImageViewMode::SlideshowAll;
constexpr ImageViewMode kTagged = ImageViewMode::SlideshowTagged;

struct ScopeCase {
  const char* what;
  ImageViewMode mode;
  std::set<int> selected;
  std::set<int> tagged;
  int p;
  // First, Last, Previous(p), Next(p), Ordinal(p), Total.
  int first, last, previous, next, ordinal, total;
};

// In single mode three selected items narrow the scope, while one or none leaves the whole list.
// The tagged mode differs at its ends: with 2, 5 and 9 tagged, the previous of 2 and the next of 9
// are 0, where the other modes stay at the position they were given.
TEST(NavigationScope, TheTableOfTheThreeModes) {
  const ScopeCase cases[] = {
      {"one selected: the whole list", kSingle, {4}, {}, 4, 0, 9, 3, 5, 5, 10},
      {"none selected: the whole list", kSingle, {}, {}, 0, 0, 9, 0, 1, 1, 10},
      {"at the end of the whole list", kSingle, {}, {}, 9, 0, 9, 8, 9, 10, 10},
      {"three selected: only those", kSingle, {2, 5, 7}, {}, 5, 2, 7, 2, 7, 2, 3},
      {"the first of the selection stays", kSingle, {2, 5, 7}, {}, 2, 2, 7, 2, 5, 1, 3},
      {"the last of the selection stays", kSingle, {2, 5, 7}, {}, 7, 2, 7, 5, 7, 3, 3},
      {"shown but not selected: counted as the last", kSingle, {2, 5, 7}, {}, 6, 2, 7, 5, 7, 3, 3},
      {"tags do not matter to one picture", kSingle, {}, {1, 8}, 3, 0, 9, 2, 4, 4, 10},
      {"a show of all ignores the selection", kAll, {2, 5, 7}, {}, 5, 0, 9, 4, 6, 6, 10},
      {"tagged 2, 5 and 9", kTagged, {}, {2, 5, 9}, 5, 2, 9, 2, 9, 2, 3},
      {"tagged, at the first", kTagged, {}, {2, 5, 9}, 2, 2, 9, 0, 5, 1, 3},
      {"tagged, at the last", kTagged, {}, {2, 5, 9}, 9, 2, 9, 5, 0, 3, 3},
      {"no tags: 0 everywhere", kTagged, {}, {}, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const ScopeCase& c : cases) {
    SCOPED_TRACE(c.what);
    const PlainList list = MakeList(c.selected, c.tagged);
    EXPECT_EQ(FirstInScope(c.mode, list), c.first);
    EXPECT_EQ(LastInScope(c.mode, list), c.last);
    EXPECT_EQ(PreviousInScope(c.mode, list, c.p), c.previous);
    EXPECT_EQ(NextInScope(c.mode, list, c.p), c.next);
    EXPECT_EQ(OrdinalInScope(c.mode, list, c.p), c.ordinal);
    EXPECT_EQ(TotalInScope(c.mode, list), c.total);
    // Derived from the row: with no tags, position 0 equals both expected ends, so both answers
    // must be true.
    EXPECT_EQ(IsAtFirst(c.mode, list, c.p), c.p == c.first);
    EXPECT_EQ(IsAtLast(c.mode, list, c.p), c.p == c.last);
  }
}

// The last position is the count less one, hence -1 for an empty list, but the tagged mode answers
// 0 as it does when nothing is tagged.
TEST(NavigationScope, AnEmptyListHasNoLastPicture) {
  const PlainList empty = MakeList({}, {}, 0);
  EXPECT_EQ(LastInScope(kSingle, empty), -1);
  EXPECT_EQ(LastInScope(kAll, empty), -1);
  EXPECT_EQ(LastInScope(kTagged, empty), 0);
  EXPECT_EQ(TotalInScope(kSingle, empty), 0);
}

// Results are positions in the shortened list. Removing 2 from the selection 2, 5, 7 leads to 5,
// which has by then moved up to 4. An answer of -1 means that no item is left.
TEST(NavigationScope, PositionAfterRemoval) {
  struct Case {
    const char* what;
    std::set<int> selected;
    int count;
    int p;
    int expected;
  } cases[] = {
      {"the next item moves up into the row", {3}, 10, 3, 3},
      {"after the last, the new last", {9}, 10, 9, 8},
      {"after the only one, none", {0}, 1, 0, -1},
      {"within a selection, the next selected, one row up", {2, 5, 7}, 10, 2, 4},
      {"the last of a selection, the one before it", {2, 5, 7}, 10, 7, 6},
      {"nothing selected", {}, 4, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PositionAfterRemoval(MakeList(c.selected, {}, c.count), c.p), c.expected);
  }
}

// When nothing lies ahead the other way is tried, and the direction returned keeps that turn:
// forward from 9 of 10 gives 8 and backward. When neither way has a picture the target is -1 and
// the direction comes back as forward, even if it went in as backward.
TEST(PrefetchDirection, DecodesAheadAndTurnsAtTheEnds) {
  struct Case {
    const char* what;
    ImageViewMode mode;
    std::set<int> tagged;
    int count;
    int current;
    bool forward;
    int target;
    bool forwardAfter;
  } cases[] = {
      {"forward: the next", kSingle, {}, 10, 4, true, 5, true},
      {"backward: the previous", kSingle, {}, 10, 4, false, 3, false},
      {"forward at the last: turns back", kSingle, {}, 10, 9, true, 8, false},
      {"backward at the first: turns forward", kSingle, {}, 10, 0, false, 1, true},
      {"one picture: nothing to decode", kSingle, {}, 1, 0, true, -1, true},
      {"one picture, backward: nothing, forward again", kSingle, {}, 1, 0, false, -1, true},
      {"tagged: the next tagged", kTagged, {2, 5, 9}, 10, 5, true, 9, true},
      {"tagged, at the last tagged: back to the one before", kTagged, {2, 5, 9}, 10, 9, true, 5, false},
      {"a show of all at its last: back", kAll, {}, 10, 9, true, 8, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PrefetchChoice choice =
        ChoosePrefetch(c.mode, MakeList({}, c.tagged, c.count), c.current, c.forward);
    EXPECT_EQ(choice.target, c.target);
    EXPECT_EQ(choice.forward, c.forwardAfter);
  }
}

}  // namespace
}  // namespace pixmere
