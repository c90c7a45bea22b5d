/*
 * Checks, without a window or a timer, the two rules a slide show runs by: where a tick leads from
 * the current position or whether it ends the show, and how a setting in seconds becomes a timer
 * period in milliseconds.
 */
#include "viewer/slide_show_rules.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>

namespace pixmere {
namespace {

// Entries and marks grow together, so marks[p] belongs to position p; a tagged position at or past
// count is silently left out.
PlainList MakeList(int count, const std::set<int>& tagged = {}) {
  PlainList list;
  for (int p = 0; p < count; ++p) {
    list.entries.push_back(p);
    list.marks.push_back(tagged.count(p) ? kTagMark : 0);
  }
  return list;
}

TEST(SlideShow, Ticks) {
  struct Case {
    const char* what;
    ImageViewMode mode;
    int count;
    std::set<int> tagged;
    // Counts from zero: with 6 items, position 5 is the last.
    int current;
    bool loop;
    bool end;
    int next;
  } cases[] = {
      {"all: the next item", ImageViewMode::SlideshowAll, 6, {}, 4, false, false, 5},
      {"all: the last ends the show", ImageViewMode::SlideshowAll, 6, {}, 5, false, true, 0},
      {"all, looping: back to the first", ImageViewMode::SlideshowAll, 6, {}, 5, true, false, 0},
      {"all, one item: ends after one period", ImageViewMode::SlideshowAll, 1, {}, 0, false, true, 0},
      {"all, one item, looping: the same again", ImageViewMode::SlideshowAll, 1, {}, 0, true, false, 0},
      {"tagged: the next tagged", ImageViewMode::SlideshowTagged, 10, {2, 5, 9}, 2, false, false, 5},
      {"tagged: the last tagged ends it", ImageViewMode::SlideshowTagged, 10, {2, 5, 9}, 9, false, true, 0},
      {"tagged, looping: the first tagged", ImageViewMode::SlideshowTagged, 10, {2, 5, 9}, 9, true, false, 2},
      // A removal can leave the show on an untagged item: it goes on to the next tagged one.
      {"tagged, from an untagged item", ImageViewMode::SlideshowTagged, 10, {2, 5, 9}, 3, false, false, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SlideShowTick tick = NextSlide(c.mode, MakeList(c.count, c.tagged), c.current, c.loop);
    EXPECT_EQ(tick.end, c.end);
    // A tick that ends the show has its next position left unchecked, so the 0 in those rows means
    // nothing; in the looping rows of the untagged show it is the first item.
    if (!c.end) {
      EXPECT_EQ(tick.next, c.next);
    }
  }
}

TEST(SlideShow, ThePeriodIsNeverBelowOneSecond) {
  EXPECT_EQ(SlideShowPeriodMs(5), 5000);
  EXPECT_EQ(SlideShowPeriodMs(1), 1000);
  // A damaged setting would make a timer that fires without pause.
  EXPECT_EQ(SlideShowPeriodMs(0), 1000);
  EXPECT_EQ(SlideShowPeriodMs(-7), 1000);
  // The product with 1000 does not fit an int, so the period must stop at INT_MAX, not wrap to a
  // negative or short one.
  EXPECT_EQ(SlideShowPeriodMs(INT32_MAX), INT_MAX);
}

}  // namespace
}  // namespace pixmere
