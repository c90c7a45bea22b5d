/*
 * Checks the bounded list of recent directories in memory and its trip through the settings. The
 * first tests build lists with ListOf and look at order, lookup and the limit of ten. The fixture
 * then opens a hive and a store for each test, to see which values Load takes and which Save
 * overwrites.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "frame/directory_list.h"
#include "settings/registry_hive.h"
#include "settings/settings_keys.h"
#include "settings/settings_store.h"

namespace pixmere {
namespace {

using Dirs = std::vector<std::string>;

// Add puts each new directory first, so adding from the back gives the order written: for /a, /b
// it adds /b, then /a in front of it.
DirectoryList ListOf(const Dirs& dirs) {
  DirectoryList list;
  for (auto it = dirs.rbegin(); it != dirs.rend(); ++it) list.Add(*it);
  return list;
}

Dirs Numbered(int count) {
  Dirs dirs;
  for (int i = 0; i < count; ++i) dirs.push_back("/pics/" + std::to_string(i));
  return dirs;
}

TEST(DirectoryList, AddPutsNewDirectoriesFirstAndKeepsKnownOnesInPlace) {
  DirectoryList list = ListOf({"/news/a", "/news/b"});
  EXPECT_TRUE(list.Add("/news/c"));
  EXPECT_EQ(list.entries(), (Dirs{"/news/c", "/news/a", "/news/b"}));
  // Already listed in other letter case: nothing moves and the spelling stays.
  EXPECT_FALSE(list.Add("/NEWS/B"));
  EXPECT_FALSE(list.Add(""));
  EXPECT_EQ(list.entries(), (Dirs{"/news/c", "/news/a", "/news/b"}));
}

TEST(DirectoryList, EleventhDirectoryDropsTheTenth) {
  DirectoryList list = ListOf(Numbered(10));
  ASSERT_EQ(list.size(), 10);
  // The new entry pushes /pics/0 to /pics/8 down to places 1 to 9, and /pics/9 falls off the end.
  EXPECT_TRUE(list.Add("/new"));
  ASSERT_EQ(list.size(), 10);
  EXPECT_EQ(list.At(0), "/new");
  EXPECT_EQ(list.At(9), "/pics/8");
  EXPECT_EQ(list.Find("/pics/9"), -1);
}

TEST(DirectoryList, FindIgnoresAsciiCaseOnlyAndMatchesWholeText) {
  const DirectoryList list = ListOf({"/Pics/Ärger", "/pics/sub"});
  EXPECT_EQ(list.Find("/PICS/Ärger"), 0);
  EXPECT_EQ(list.Find("/pics/ärger"), -1);  // bytes above 127 compare as they are
  EXPECT_EQ(list.Find("/pics"), -1);
  EXPECT_EQ(list.Find("/pics/sub/"), -1);
  // The list has two entries, so index 2 is one past the end. Out of range on either side gives an
  // empty string.
  EXPECT_EQ(list.At(2), "");
  EXPECT_EQ(list.At(-1), "");
}

TEST(DirectoryList, MoveToTopKeepsTheOthersInOrder) {
  DirectoryList list = ListOf({"/a", "/b", "/c", "/d"});
  list.MoveToTop(2);
  EXPECT_EQ(list.entries(), (Dirs{"/c", "/a", "/b", "/d"}));
  list.MoveToTop(0);
  list.MoveToTop(4);  // out of range: nothing
  EXPECT_EQ(list.entries(), (Dirs{"/c", "/a", "/b", "/d"}));
}

TEST(DirectoryList, FirstExistingDirectoryTakesTheFirstThatExists) {
  const std::set<std::string> present{"/home/u/Pictures", "/opt/pixmere"};
  // A set stands in for the disk. /opt/pixmere is present too, but the order of the candidates
  // decides.
  const auto exists = [&](const std::string& p) { return present.count(p) != 0; };
  EXPECT_EQ(FirstExistingDirectory({"/opt/pixmere/download", "/home/u/Pictures", "/opt/pixmere"}, exists),
            "/home/u/Pictures");
  EXPECT_EQ(FirstExistingDirectory({"", "/opt/pixmere"}, exists), "/opt/pixmere");
  EXPECT_EQ(FirstExistingDirectory({"/gone"}, exists), "");
}

class DirectoryListSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + test->name() + ".hive";
    std::string error;
    hive_ = RegistryHive::Open(path, &error);
    ASSERT_TRUE(hive_) << error;
    store_ = std::make_unique<SettingsStore>(hive_.get());
  }

  std::string Mru(int i) const { return store_->GetSettingString(kGeneral, settings::DirMruName(i)); }

  // The store keeps a plain pointer to the hive, so the hive is declared first and destroyed last.
  std::unique_ptr<RegistryHive> hive_;
  std::unique_ptr<SettingsStore> store_;
};

// Gaps at 1 and 4 to 8 do not end the reading, /NEWS/A repeats the first entry in other letter
// case, and number 10 lies past the ten that are read.
TEST_F(DirectoryListSettings, LoadSkipsEmptyValuesAndRepeats) {
  store_->SetSettingString(kGeneral, "DirMRU0", "/news/a");
  store_->SetSettingString(kGeneral, "DirMRU2", "/news/b");
  store_->SetSettingString(kGeneral, "DirMRU3", "/NEWS/A");
  store_->SetSettingString(kGeneral, "DirMRU9", "/news/z");
  store_->SetSettingString(kGeneral, "DirMRU10", "/not/read");
  DirectoryList list;
  list.Load(*store_);
  EXPECT_EQ(list.entries(), (Dirs{"/news/a", "/news/b", "/news/z"}));
}

TEST_F(DirectoryListSettings, SaveWritesTheListedOnesAndLeavesLaterKeys) {
  for (int i = 0; i < 10; ++i)
    store_->SetSettingString(kGeneral, settings::DirMruName(i), "/old/" + std::to_string(i));
  // Four entries overwrite values 0 to 3 only; 4 to 9 keep their old text.
  ListOf({"/d0", "/d1", "/d2", "/d3"}).Save(*store_);
  EXPECT_EQ(Mru(0), "/d0");
  EXPECT_EQ(Mru(3), "/d3");
  EXPECT_EQ(Mru(4), "/old/4");
  EXPECT_EQ(Mru(9), "/old/9");
}

TEST_F(DirectoryListSettings, NamesThatAreNotUtf8OrHoldNewlinesSurviveARoundTrip) {
  // The bytes e9, ff and fe are not valid UTF-8 as placed here, so a conversion through Unicode
  // text could lose them.
  const Dirs odd{std::string("/news/caf\xe9"), "/news/two\nlines", std::string("/news/\xff\xfe")};
  ListOf(odd).Save(*store_);
  DirectoryList again;
  again.Load(*store_);
  EXPECT_EQ(again.entries(), odd);
}

}  // namespace
}  // namespace pixmere
