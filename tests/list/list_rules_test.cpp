#include "list/list_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <numeric>
#include <random>

#include "catalogue/entry_rules.h"
#include "list/list_status.h"

namespace pixmere {
namespace {

TEST(ListStatusText, SizesAndTheFillingPrefix) {
  struct Case {
    int files;
    int64_t bytes;
    bool filling;
    const char* expected;  // null: the text does not change
  } cases[] = {
      {0, 0, false, "0 Files (0 bytes)"},
      {3, 1023, false, "3 Files (1023 bytes)"},
      {3, 1024, false, "3 Files (1.00 KBytes)"},
      {3, 1048575, false, "3 Files (1024.00 KBytes)"},  // the two-decimal rounding
      {3, 1048576, false, "3 Files (1.00 MBytes)"},
      // Totals of several gigabytes are common in download directories.
      {9000, int64_t{5} * 1024 * 1048576, false, "9000 Files (5120.00 MBytes)"},
      {50, 2048, true, "Loading image list... 50 Files (2.00 KBytes)"},
      {100, 10, true, "Loading image list... 100 Files (10 bytes)"},
      {0, 0, true, "Loading image list... 0 Files (0 bytes)"},
      {51, 10, true, nullptr},
      {120, 10, true, nullptr},
      {120, 10, false, "120 Files (10 bytes)"},
  };
  for (const Case& c : cases) {
    const auto text = ListStatusText(c.files, c.bytes, c.filling);
    if (!c.expected) {
      EXPECT_FALSE(text) << c.files;
    } else {
      ASSERT_TRUE(text) << c.files;
      EXPECT_EQ(*text, c.expected);
    }
  }
}

class LocalTime : public ::testing::Test {
 protected:
  void SetZone(const char* zone) {
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  void TearDown() override {
    ::unsetenv("TZ");
    ::tzset();
  }
};

TEST_F(LocalTime, DatesAreLocalMonthDayYearWithoutLeadingZeros) {
  SetZone("UTC");
  EXPECT_EQ(DateText(889228800), "3/7/1998");
  EXPECT_EQ(DateText(1735687800), "12/31/2024");
  EXPECT_EQ(DateText(0), "1/1/1970");
  EXPECT_EQ(DateText(-86400), "12/31/1969");  // signed times
  SetZone("EST5");
  EXPECT_EQ(DateText(889228800), "3/6/1998");  // five hours earlier it was still the 6th
}

TEST_F(LocalTime, ColumnTexts) {
  SetZone("UTC");
  ImageEntry e;
  e.path = "/dl/Pics/Cat.JPG";
  e.subject = "A cat, with comma";
  e.newsgroup = "alt.binaries.cats";
  e.size = -12;
  e.decodeTime = 889228800;
  const char* expected[] = {"Cat.JPG", "-12", "alt.binaries.cats", "A cat, with comma", "3/7/1998", ""};
  for (int column = 0; column < 6; ++column)
    EXPECT_EQ(ColumnText(e, column, false), expected[column]) << column;
  EXPECT_EQ(ColumnText(e, 0, true), "/dl/Pics/Cat.JPG");
  EXPECT_EQ(ItemLabel("noslash", false), "noslash");
}

TEST(ListFilter, DirectorySessionForceAndDeadEntries) {
  const ListFilter filter{"/dl/pics", true, 1000, ""};
  struct Case {
    const char* path;
    int32_t time;
    bool dead;
    bool force;
    bool listed;
  } cases[] = {
      {"/dl/pics/a.jpg", 1000, false, false, true},  // decoded at the session's start
      {"/dl/pics/a.jpg", 999, false, false, false},  // a second older
      {"/DL/Pics/a.jpg", 2000, false, false, true},  // directories ignore case
      {"/dl/other/a.jpg", 2000, false, false, false},
      {"/dl/other/a.jpg", 5, false, true, true},  // forced past both filters
      {"/dl/pics/a.jpg", 2000, true, false, false},
      {"/dl/pics/a.jpg", 2000, true, true, false},  // never a dead one
  };
  for (const Case& c : cases) {
    ImageEntry e;
    e.path = c.path;
    e.decodeTime = c.time;
    e.isDeleted = c.dead;
    EXPECT_EQ(PassesListFilter(e, filter, c.force), c.listed) << c.path << " " << c.time;
  }
  ImageEntry old;
  old.path = "/dl/pics/a.jpg";
  old.decodeTime = 5;
  EXPECT_TRUE(PassesListFilter(old, ListFilter{"/dl/pics", false, 1000, ""}, false));
}

// The program's own files are never items, even where they are catalogued or asked for.
TEST(ListFilter, TheProgramsOwnFilesAreNeverListed) {
  const ListFilter filter{"/prog", false, 0, "/prog/"};
  struct Case {
    const char* path;
    bool force;
    bool listed;
  } cases[] = {
      {"/prog/images.txt", false, false},
      {"/prog/images.txt", true, false},
      {"/prog/ADD.TXT", false, false},
      {"/prog/view.txt", false, false},
      {"/prog/counts.txt", false, false},
      {"/prog/progress.txt", false, false},
      {"/prog/generic.bmp", false, false},
      {"/prog/picture.jpg", false, true},
      {"/prog/images.txt.jpg", false, true},
      {"/other/images.txt", true, true},  // the same name elsewhere is anyone's file
  };
  for (const Case& c : cases) {
    ImageEntry e;
    e.path = c.path;
    EXPECT_EQ(PassesListFilter(e, filter, c.force), c.listed) << c.path;
  }
}

TEST(ListVisibleRange, WholeColumnsAndTheRowsCutAtTopAndBottom) {
  struct Case {
    int first, count, viewW, viewH, cellW, cellH, last;
  } cases[] = {
      {0, 1000, 640, 480, 100, 100, 6 * 6 - 1},  // 6 columns, 4 rows + 2
      {12, 1000, 640, 480, 100, 100, 12 + 36 - 1},
      {0, 10, 640, 480, 100, 100, 9},  // the end of the list
      {0, 0, 640, 480, 100, 100, -1},
      {5, 3, 640, 480, 100, 100, 2},       // a first beyond the end is the last item
      {0, 100, 50, 50, 100, 100, 1},       // narrower than a cell: one column
      {0, 100000, 640, 480, 0, 0, 99999},  // cells without size: one pixel each
  };
  for (const Case& c : cases)
    EXPECT_EQ(LastPossiblyVisible(c.first, c.count, c.viewW, c.viewH, c.cellW, c.cellH), c.last)
        << c.first << " of " << c.count;
}

// The sort with its keys read ahead gives the order a stable sort by CompareEntries gives, also
// for texts that share long beginnings, differ in letter case or only in length, and in natural
// order for numbers of any length next to the bytes just below and above the digits.
TEST(ListSort, SortedRowsOrderAsCompareEntriesDoes) {
  std::mt19937 random(7);
  const char* stems[] = {"/dl/pics/", "/DL/Pics/", "/dl/pics/sub/", "/dl/p", "", "/dl/pics/\xe9"};
  const char* texts[] = {"",     "a",   "A",   "ab",   "abcdefgh", "ABCDEFGH",  "abcdefghi", "abcdefgi",
                         "\xff", "b",   "2",   "10",   "a2",       "a10",       "a010",      "a/",
                         "a:",   "A7b", "a7c", "a07b", "abcdefg9", "abcdefg10", "abcdef1x",  "\x01"};
  std::vector<ImageEntry> entries(400);
  for (ImageEntry& e : entries) {
    e.path = std::string(stems[random() % std::size(stems)]) + texts[random() % std::size(texts)];
    e.subject = texts[random() % std::size(texts)];
    e.newsgroup = std::string("alt.") + texts[random() % std::size(texts)];
    const int32_t numbers[] = {INT32_MIN, -1000000000, -3, -1, 0, 1, 2, 1000, INT32_MAX};
    e.size = numbers[random() % std::size(numbers)];
    e.decodeTime = numbers[random() % std::size(numbers)];
  }
  std::vector<int> entryOfRow(300);
  for (int& entry : entryOfRow) entry = static_cast<int>(random() % entries.size());
  for (const bool natural : {false, true}) {
    for (int column = 0; column <= 5; ++column) {
      std::vector<int> expected(entryOfRow.size());
      std::iota(expected.begin(), expected.end(), 0);
      std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
        return CompareEntries(entries[static_cast<size_t>(entryOfRow[static_cast<size_t>(a)])],
                              entries[static_cast<size_t>(entryOfRow[static_cast<size_t>(b)])], column,
                              natural) < 0;
      });
      EXPECT_EQ(SortedRows(entries, entryOfRow, column, natural), expected)
          << "column " << column << " natural " << natural;
    }
  }
  EXPECT_TRUE(SortedRows(entries, {}, 0).empty());
}

}  // namespace
}  // namespace pixmere
