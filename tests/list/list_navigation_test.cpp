/*
 * Small in-memory lists with a chosen selection and marks are walked from a given position, and
 * the answers compared with tables. Walks over the selection and over tags end differently: with
 * two or more selected, a selection walk that finds nothing further returns its starting position,
 * while a tag walk returns 0. The last test checks how a move changes the selection and the focus.
 */
#include "list/list_navigation.h"

#include <gtest/gtest.h>

#include <set>

namespace pixmere {
namespace {

// Six items carrying entries 10..15, with the given selection and marks.
PlainList MakeList(const std::set<int>& selected, const std::set<int>& tagged = {},
                   const std::set<int>& protectedItems = {}) {
  // The three vectors run in parallel, one element per position. Entries start at 10, so code that
  // confused a position with an entry index would give a visibly wrong answer.
  PlainList list;
  for (int p = 0; p < 6; ++p) {
    list.entries.push_back(10 + p);
    list.selected.push_back(selected.count(p) != 0);
    // Marks are bits combined in one value, so a position in both sets carries both.
    list.marks.push_back((tagged.count(p) ? kTagMark : 0) | (protectedItems.count(p) ? kProtectMark : 0));
  }
  return list;
}

enum class Query { Previous, Next, Ordinal };

TEST(ListNavigation, SelectionWalks) {
  struct Case {
    std::set<int> selected;
    Query query;
    int p;
    int expected;
  } cases[] = {
      // Fewer than two selected: the whole list, clamped at both ends.
      {{}, Query::Previous, 3, 2},
      {{}, Query::Previous, 0, 0},
      {{4}, Query::Previous, 4, 3},
      {{}, Query::Next, 2, 3},
      {{1}, Query::Next, 5, 5},
      {{}, Query::Ordinal, 0, 1},
      {{1}, Query::Ordinal, 4, 5},
      // Two or more: only the selected positions; none further gives p back.
      {{1, 3, 4}, Query::Previous, 3, 1},
      {{1, 3, 4}, Query::Previous, 5, 4},
      {{1, 3, 4}, Query::Previous, 1, 1},
      {{1, 3, 4}, Query::Previous, 0, 0},
      {{1, 3, 4}, Query::Next, 1, 3},
      {{1, 3, 4}, Query::Next, 0, 1},
      {{1, 3, 4}, Query::Next, 4, 4},  // the last selected stays
      {{1, 3, 4}, Query::Ordinal, 1, 1},
      {{1, 3, 4}, Query::Ordinal, 4, 3},
      {{1, 3, 4}, Query::Ordinal, 2, 3},  // not selected: the number selected
  };
  for (const Case& c : cases) {
    const PlainList list = MakeList(c.selected);
    // No row expects -99, so a query that set no result would fail the comparison.
    int got = -99;
    switch (c.query) {
      case Query::Previous:
        got = PreviousInSelection(list, c.p);
        break;
      case Query::Next:
        got = NextInSelection(list, c.p);
        break;
      case Query::Ordinal:
        got = OrdinalInSelection(list, c.p);
        break;
    }
    EXPECT_EQ(got, c.expected) << "query " << static_cast<int>(c.query) << " at " << c.p << " with "
                               << c.selected.size() << " selected";
  }
}

// Ordinals count from 1. From position 5 with {2, 5} tagged, next gives 0 although item 0 is
// untagged. With only item 0 tagged, the walks answer 0 just as with no tags, so a caller needs
// AnyTagged to tell these apart.
TEST(ListNavigation, TagWalksAnswerTheFirstPositionWhenNothingQualifies) {
  struct Case {
    std::set<int> tagged;
    int p;
    int first, previous, next, ordinal;
    bool any;
  } cases[] = {
      {{2, 5}, 5, 2, 2, 0, 2, true}, {{2, 5}, 2, 2, 0, 5, 1, true},
      {{2, 5}, 3, 2, 2, 5, 2, true},  // ordinal of an untagged item: the number tagged
      {{0}, 0, 0, 0, 0, 1, true},    {{}, 3, 0, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    const PlainList list = MakeList({}, c.tagged);
    EXPECT_EQ(FirstTagged(list), c.first) << c.p;
    EXPECT_EQ(PreviousTagged(list, c.p), c.previous) << c.p;
    EXPECT_EQ(NextTagged(list, c.p), c.next) << c.p;
    EXPECT_EQ(OrdinalInTagged(list, c.p), c.ordinal) << c.p;
    EXPECT_EQ(AnyTagged(list), c.any) << c.p;
    EXPECT_EQ(TaggedCount(list), static_cast<int>(c.tagged.size()));
  }
}

TEST(ListNavigation, MarksLookupsAndFirstSelected) {
  // Position 3 has both marks, 1 only the tag and 5 only the protection, which shows that neither
  // mark implies the other.
  PlainList list = MakeList({2, 4}, {1, 3}, {3, 5});
  EXPECT_TRUE(IsTagged(list, 3));
  EXPECT_TRUE(IsProtected(list, 3));
  EXPECT_FALSE(IsTagged(list, 5));
  EXPECT_TRUE(IsProtected(list, 5));
  EXPECT_FALSE(IsProtected(list, 1));
  EXPECT_EQ(FirstSelected(list), 2);
  EXPECT_EQ(FirstSelected(MakeList({})), -1);

  // Still six entries, so the selection and marks stay in step. Entry 3 now stands at positions 1
  // and 3.
  list.entries = {7, 3, 9, 3, 1, 2};
  EXPECT_EQ(PositionOfEntry(list, 3), 1);  // the lowest position
  EXPECT_EQ(PositionOfEntry(list, 8), -1);
}

TEST(ListNavigation, FollowSelectionMovesASingleSelectionOnly) {
  struct Case {
    std::set<int> selected;
    int from, to;
    std::set<int> after;
    // MakeList sets no focus, so the -1 row expects that a walk inside a multiple selection leaves
    // the focus unset too.
    int focused;
  } cases[] = {
      {{2}, 2, 3, {3}, 3},
      {{}, 2, 3, {3}, 3},
      {{4}, 4, 1, {1}, 1},         // backwards
      {{1, 2}, 2, 3, {1, 2}, -1},  // a walk within the selection leaves it alone
  };
  for (const Case& c : cases) {
    // Built anew for each row, because FollowSelection changes the list it is given.
    PlainList list = MakeList(c.selected);
    FollowSelection(list, c.from, c.to);
    // Collecting every selected position also catches an old one left behind: moving from 2 to 3
    // must give {3}, not {2, 3}.
    std::set<int> after;
    for (int p = 0; p < list.ItemCount(); ++p)
      if (list.IsSelected(p)) after.insert(p);
    EXPECT_EQ(after, c.after) << c.from << " to " << c.to;
    EXPECT_EQ(list.focused, c.focused) << c.from << " to " << c.to;
  }
}

}  // namespace
}  // namespace pixmere
