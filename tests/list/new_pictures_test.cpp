#include "list/new_pictures.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace pixmere {
namespace {

// A list whose item at each position is the entry of the same number.
class Items : public ListPositions {
 public:
  explicit Items(int count) : count_(count) {}
  int ItemCount() const override { return count_; }
  int EntryIndexAt(int position) const override { return position; }
  bool IsSelected(int) const override { return false; }
  int SelectedCount() const override { return 0; }
  int MarksAt(int) const override { return 0; }

 private:
  int count_;
};

TEST(NextNewPosition, AfterThePositionGoingRoundOnce) {
  struct Case {
    int count;
    std::set<int> fresh;
    int from;
    int expected;
  } cases[] = {
      {0, {}, 0, -1},    {5, {}, 2, -1},     {5, {3}, 1, 3}, {5, {1, 3}, 1, 3},  // not the one standing on
      {5, {1}, 3, 1},                                                            // round to the top
      {5, {2}, 2, 2},                         // the only new one is where it stands
      {5, {0, 4}, 4, 0}, {5, {0, 4}, -1, 0},  // nothing focused: from the top
      {5, {4}, 99, 4},
  };
  for (const Case& c : cases) {
    const Items items(c.count);
    EXPECT_EQ(NextNewPosition(items, c.from, [&](int entry) { return c.fresh.count(entry) != 0; }),
              c.expected)
        << c.count << " " << c.from;
  }
}

TEST(NewFirst, NewRowsFirstEachPartInItsOrder) {
  // Rows 0..5 in date order 5 3 1 0 2 4; entries are row + 10, the even entries new.
  const std::vector<int> entryOfRow{10, 11, 12, 13, 14, 15};
  const auto order = NewFirst({5, 3, 1, 0, 2, 4}, entryOfRow, [](int entry) { return entry % 2 == 0; });
  EXPECT_EQ(order, (std::vector<int>{0, 2, 4, 5, 3, 1}));
}

}  // namespace
}  // namespace pixmere
