#include "list/filter_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "list/list_status.h"

namespace pixmere {
namespace {

ImageEntry Entry(std::string path, std::string subject, std::string newsgroup) {
  ImageEntry entry;
  entry.path = std::move(path);
  entry.subject = std::move(subject);
  entry.newsgroup = std::move(newsgroup);
  return entry;
}

TEST(FilterWords, SplitsLowersAndDropsWordsThatChangeNothing) {
  struct Case {
    const char* typed;
    std::vector<std::string> words;
  } cases[] = {
      {"", {}},
      {"   \t\n ", {}},
      {"Cat", {"cat"}},
      {"  black   CAT ", {"black", "cat"}},
      {"cat\tdog\r\nbird", {"bird", "cat", "dog"}},  // longest first, ties in typed order
      {"cat cat CAT", {"cat"}},
      {"cat cats", {"cats"}},  // a word another holds adds nothing
      {"ats cats a", {"cats"}},
      {"\xc3\x84rger \xc3\xa4rger", {"\xc3\x84rger", "\xc3\xa4rger"}},  // only ASCII letters fold
  };
  for (const Case& c : cases) {
    std::vector<std::string> words = FilterWords(c.typed);
    std::vector<std::string> expected = c.words;
    // Words of the same length may come in either order: compare as sets of each length.
    std::sort(words.begin(), words.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(words, expected) << c.typed;
  }
  // Longest first: the rarest word is tried first.
  EXPECT_EQ(FilterWords("a abc ab")[0], "abc");
}

TEST(FilterWords, EveryWordInTheNameTheSubjectOrTheNewsgroup) {
  const ImageEntry entry =
      Entry("/Data/Alt.Pictures/Tabby_07.JPG", "Sleeping TABBY (1/2)", "alt.binaries.pictures.cats");
  struct Case {
    const char* typed;
    bool matches;
  } cases[] = {
      {"", true},
      {"tabby", true},
      {"TABBY_07", true},
      {"sleeping cats", true},  // one word from the subject, one from the group
      {"07.jpg binaries", true},
      {"sleeping dogs", false},  // every word must be found
      {"data", false},           // the directory is not the file name
      {"alt.pictures", false},
      {"jpgsleeping", false},  // no word runs across two of the texts
      {"(1/2)", true},
      {"cats.", false},
  };
  const std::string text = FilterText(entry);
  for (const Case& c : cases) EXPECT_EQ(MatchesFilter(text, FilterWords(c.typed)), c.matches) << c.typed;

  // A name without a directory, empty subject and group.
  EXPECT_TRUE(MatchesFilter(FilterText(Entry("x.gif", "", "")), FilterWords("X.GIF")));
}

TEST(FilterWords, AVeryLongFilterIsHarmless) {
  std::string typed;
  for (int i = 0; i < 2000; ++i) typed += "abc ";
  typed.resize(10000, 'z');
  const std::vector<std::string> words = FilterWords(typed);
  ASSERT_EQ(words.size(), 2u);  // abc only repeated, after the run of z's
  EXPECT_EQ(words[1], "abc");
  std::string many;
  for (int i = 0; i < 10000; ++i) many += static_cast<char>('a' + i % 26);
  EXPECT_FALSE(MatchesFilter(FilterText(Entry("/d/abc.jpg", "abc", "alt")), FilterWords(many)));
}

TEST(ListStatusText, FilteredCountsTheShownOfAll) {
  EXPECT_EQ(*ListStatusText(3, 2048, false, 10), "3 of 10 Files (2.00 KBytes)");
  EXPECT_EQ(*ListStatusText(0, 0, false, 7), "0 of 7 Files (0 bytes)");
}

}  // namespace
}  // namespace pixmere
