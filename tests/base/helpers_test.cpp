/*
 * Checks the helpers for names, directories, ordering and versions against fixed texts and against
 * small directories made under TMPDIR. TMPDIR, PIXMERE_HOME, XDG_DATA_HOME and HOME must be set
 * beforehand, as their values go straight into strings. The tests of the program directory change
 * the environment of the whole process and put it back, so that tests run after them find it as it
 * was.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "base/ascii_case.h"
#include "base/file_helpers.h"
#include "base/natural_order.h"
#include "base/product_version.h"

namespace pixmere {
namespace {

TEST(FileHelpers, EndsWithNoCaseNeedsNoDot) {
  EXPECT_TRUE(EndsWithNoCase("photothu", "THU"));
  EXPECT_TRUE(EndsWithNoCase("a.JPG.Thu", "thu"));
  EXPECT_TRUE(EndsWithNoCase("thu", "THU"));
  EXPECT_FALSE(EndsWithNoCase("hu", "THU"));
  EXPECT_FALSE(EndsWithNoCase("a.jpg", "THU"));
}

TEST(FileHelpers, FileNameAndDirectoryOf) {
  struct Case {
    const char* path;
    const char* name;
    const char* dirKept;
    // Both "pic.jpg" and "/pic.jpg" give "" here; just the form with the slash kept tells the root
    // from no directory.
    const char* dirCut;
  } cases[] = {
      {"/home/u/dl/Pic.JPG", "Pic.JPG", "/home/u/dl/", "/home/u/dl"},
      {"pic.jpg", "pic.jpg", "", ""},
      {"/pic.jpg", "pic.jpg", "/", ""},
      {"/dir/", "", "/dir/", "/dir"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileNameOf(c.path), c.name) << c.path;
    EXPECT_EQ(DirectoryOf(c.path, true), c.dirKept) << c.path;
    EXPECT_EQ(DirectoryOf(c.path, false), c.dirCut) << c.path;
  }
}

TEST(FileHelpers, DirectoryNameSetLowersAndSkipsThumbnails) {
  const std::string dir = std::string(std::getenv("TMPDIR")) + "/names";
  // Fails if the directory exists, so each run needs a fresh TMPDIR.
  ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((dir + "/Sub").c_str(), 0700), 0);
  for (const char* name : {"A.JPG", "a.jpg.thu", "photoTHU", "readme.txt"})
    std::ofstream(dir + "/" + name) << "x";

  const auto names = DirectoryNameSet(dir);
  ASSERT_TRUE(names.has_value());
  // Five entries were made; "a.jpg.thu" and "photoTHU" drop out by their ending, and the
  // subdirectory counts as a name.
  EXPECT_EQ(names->size(), 3u);
  EXPECT_TRUE(names->count("a.jpg"));
  EXPECT_TRUE(names->count("readme.txt"));
  EXPECT_TRUE(names->count("sub"));

  // An unreadable directory gives no value, an empty one an empty set, so a caller can tell them
  // apart.
  EXPECT_FALSE(DirectoryNameSet(dir + "/missing").has_value());
  ASSERT_EQ(::mkdir((dir + "/empty").c_str(), 0700), 0);
  EXPECT_TRUE(DirectoryNameSet(dir + "/empty")->empty());
}

TEST(FileHelpers, ProgramDirectoryFollowsPixmereHomeWithFinalSlash) {
  // Copied into a string because setenv may invalidate the pointer getenv returned.
  const std::string saved = std::getenv("PIXMERE_HOME");
  setenv("PIXMERE_HOME", "/some/where", 1);
  EXPECT_EQ(ProgramDirectory(), "/some/where/");
  setenv("PIXMERE_HOME", saved.c_str(), 1);
  EXPECT_EQ(ProgramDirectory().back(), '/');
}

// Without PIXMERE_HOME the directory is made under the data home, never beside the executable
// (the test program's build folder is writable, which once made it the program directory).
TEST(FileHelpers, ProgramDirectoryWithoutPixmereHomeIsUnderTheDataHome) {
  const std::string savedHome = std::getenv("PIXMERE_HOME");
  const std::string savedData = std::getenv("XDG_DATA_HOME");
  const std::string savedUserHome = std::getenv("HOME");
  unsetenv("PIXMERE_HOME");
  const std::string data = savedData + "/fresh";
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  EXPECT_EQ(ProgramDirectory(), data + "/Zembrant/Image Pixmere/");
  struct stat st;
  // Nothing here made "fresh", so finding the directory shows that ProgramDirectory created the
  // whole path.
  EXPECT_EQ(::stat((data + "/Zembrant/Image Pixmere").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));

  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(ProgramDirectory(), savedUserHome + "/.local/share/Zembrant/Image Pixmere/");

  // The checks above are EXPECT, not ASSERT: a failed one still reaches this restoring.
  setenv("XDG_DATA_HOME", savedData.c_str(), 1);
  setenv("PIXMERE_HOME", savedHome.c_str(), 1);
}

TEST(FileHelpers, CaseRulesIgnoreOnlyAscii) {
  EXPECT_TRUE(EqualsNoCase("/DL/Pic.JPG", "/dl/pic.jpg"));
  // The second bytes, 0x89 and 0xA9, differ by 0x20 just as "A" and "a" do, so folding by that bit
  // without a range check would make them equal.
  EXPECT_FALSE(EqualsNoCase("\xC3\x89", "\xC3\xA9"));  // É and é stay distinct bytes
  EXPECT_EQ(LowerAscii("AbC\xC3\x89"), "abc\xC3\x89");
  EXPECT_LT(CompareNoCase("apple", "Banana"), 0);
  EXPECT_EQ(CompareNoCase("ABC", "abc"), 0);
  EXPECT_LT(CompareNoCase("ab", "abc"), 0);
}

TEST(NaturalOrder, RunsOfDigitsCompareByValue) {
  struct Case {
    const char* a;
    const char* b;
    // Compared exactly, so the function must return -1, 0 or 1, not just any value of the right
    // sign.
    int expected;
  };
  // Leading zeros break a tie only at the end: "a7" precedes "a007", yet "a007b" precedes "a7c"
  // because b comes before c. The twenty nines exceed 64 bits, so runs of digits cannot be
  // compared by parsing them into a uint64_t.
  const Case cases[] = {
      {"part2", "part10", -1},
      {"img8", "img79", -1},
      {"IMG8", "img79", -1},
      {"photo_0009", "photo_0010", -1},
      {"a10b", "a10c", -1},
      {"a2x", "a10", -1},
      {"Abc", "abc", 0},
      {"a7", "a007", -1},
      {"a007b", "a7c", -1},
      {"a", "a1", -1},
      {"a1", "a/", 1},
      {"a1", "a:", -1},
      {"99999999999999999999", "100000000000000000000", -1},
      {"x0", "x", 1},
      {"b", "a99", 1},
      {"", "", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompareNaturalNoCase(c.a, c.b), c.expected) << c.a << " vs " << c.b;
    EXPECT_EQ(CompareNaturalNoCase(c.b, c.a), -c.expected) << c.b << " vs " << c.a;
    // A key that orders two texts orders them as the comparison does.
    const uint64_t ka = NaturalPrefixKey(c.a);
    const uint64_t kb = NaturalPrefixKey(c.b);
    // Equal keys decide nothing and need the full comparison. Texts that compare equal, such as
    // "Abc" and "abc", must share a key, since neither -1 nor 1 matches their 0.
    if (ka != kb) {
      EXPECT_EQ(ka < kb ? -1 : 1, c.expected) << c.a << " vs " << c.b;
    }
  }
}

TEST(ProductVersion, ThisReleaseAndItsStoredBuild) {
  const ProductVersion v = ReadProductVersion();
  EXPECT_EQ(AboutText(v), "Image Pixmere Version 1.10 (build 300)");
  // Major, minor and build are packed so that later versions compare greater, while minor stays
  // below 256 and build below 65536. Here the value is 16777216 + 655360 + 300 = 17432876.
  EXPECT_EQ(StoredBuildValue(v), (1 << 24) | (10 << 16) | 300);
  EXPECT_LT(0, StoredBuildValue(v));
  EXPECT_GT(StoredBuildValue(v), kMoveButtonUpgradeBuild);
}

TEST(ProductVersion, PrereleaseAboutText) {
  // The second number, 0, does not appear in the text: 2, 0, 5 reads "2.5".
  EXPECT_EQ(AboutText(MakeProductVersion(2, 0, 5, 17, true)), "Image Pixmere Version 2.5 beta (build 17)");
}

}  // namespace
}  // namespace pixmere
