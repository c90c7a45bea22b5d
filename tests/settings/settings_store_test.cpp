/*
 * Checks how SettingsStore turns settings into registry values and back, and how it saves and
 * restores a window's place. The fixture builds the store on the hive that HiveTest supplies, so a
 * test can write through one and look through the other: Put plants raw values for the store to
 * read, and hive_ shows what the store wrote. The placement tests give the store a FakeWindow to
 * save from and a second one that logs what restoring did. The store gets a bare pointer to the
 * hive, which therefore has to outlive it.
 */
#include "settings/settings_store.h"

#include <gtest/gtest.h>

#include <climits>

#include "settings/registry_hive.h"
#include "settings/settings_keys.h"
#include "settings_test_support.h"

namespace pixmere {
namespace {

// The full path of the section that the store calls "General", for tests that go to the hive
// directly.
constexpr const char* kGeneralKey = "Software\\Zembrant\\Image Pixmere\\General";

class SettingsStoreTest : public testing_support::HiveTest {
 protected:
  void SetUp() override {
    // The base comes first because it makes the hive that the store is built on.
    HiveTest::SetUp();
    store_ = std::make_unique<SettingsStore>(hive_.get());
  }
  // Puts a value into the hive the way another program would.
  void Put(std::string_view name, uint32_t kind, std::string_view data) {
    // The key is made here because the store may not have written anything yet. A second Put under
    // the same name replaces the value with its kind, which the tables of cases below rely on.
    ASSERT_EQ(hive_->CreateKey(kGeneralKey, ""), 0);
    ASSERT_EQ(hive_->SetValue(kGeneralKey, name, kind, data.data(), data.size()), 0);
  }
  // As a member of the derived class it is destroyed before the members of HiveTest, and so before
  // the hive it points to.
  std::unique_ptr<SettingsStore> store_;
};

TEST_F(SettingsStoreTest, EmptyHiveGivesEveryDefaultOfTheKeyTable) {
  using namespace settings;
  // An entry carries its own name and default, so one loop serves them all, and the name is
  // printed when one fails.
  for (const IntSetting& key : {kBuild,
                                kShowThumbnails,
                                kThisSessionOnly,
                                kSessionStartTime,
                                kSortColumn,
                                kExternalViewer,
                                kFullPath,
                                kThumbWidth,
                                kThumbHeight,
                                kSaveThumbnails,
                                kAskBeforeDelete,
                                kAskBeforeMove,
                                kHalftone,
                                kApplyOrientation,
                                kNoAutoDisplay,
                                kFrameSeconds,
                                kContinuousLoop,
                                kFullScreen,
                                kDirectoryBar,
                                kDirbarposInitialized,
                                kHorizontalPosition,
                                kVerticalPosition,
                                kWidth,
                                kHeight,
                                kMin,
                                kMax}) {
    EXPECT_EQ(store_->Get(key), key.defaultValue) << key.name;
  }
  // The loop takes the expected value from the key table itself and would not notice a changed
  // default; the literal 4 pins this one.
  EXPECT_EQ(store_->Get(kSortColumn), 4);
  EXPECT_EQ(store_->Get(kLastDirectory), "");
  EXPECT_EQ(store_->GetSettingString(kGeneral, DirMruName(9)), "");
  EXPECT_FALSE(hive_->KeyExists("Software"));  // reads make nothing
}

TEST_F(SettingsStoreTest, KeyNamesAreTheStoredOnes) {
  // Stored values are found by these exact spellings, so a changed name would leave them unread
  // and bring back the defaults.
  EXPECT_EQ(settings::DirMruName(0), "DirMRU0");
  EXPECT_EQ(settings::MoveDirMruName(9), "MoveDirMRU9");
  EXPECT_EQ(settings::ColumnWidthName(4), "Column Width 4");
  EXPECT_EQ(store_->rootPath(), "Software\\Zembrant\\Image Pixmere");
}

TEST_F(SettingsStoreTest, FirstWriteMakesTheSectionWithClassAndStoresTheRegistryForms) {
  EXPECT_EQ(store_->WriteIntValue("General", "Thumb Width", -2), 0);
  // The write that creates the section also gives it its class, which Put in this fixture leaves
  // empty.
  EXPECT_EQ(hive_->KeyClass(kGeneralKey), "prefdata");
  const auto dword = hive_->QueryValue(kGeneralKey, "thumb width");
  ASSERT_TRUE(dword);
  EXPECT_EQ(dword->kind, kRegDword);
  // -2 is 0xfffffffe, stored low byte first.
  EXPECT_EQ(dword->data, (std::vector<uint8_t>{0xfe, 0xff, 0xff, 0xff}));
  // Asked for in other letters than it was written; a failed lookup would show as the default 64.
  EXPECT_EQ(store_->GetSettingInt("General", "THUMB WIDTH", 64), -2);

  EXPECT_EQ(store_->WriteStringValue("General", "Last Directory", "/home/u/dl"), 0);
  const auto text = hive_->QueryValue(kGeneralKey, "Last Directory");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->kind, kRegSz);
  // Ten characters and the closing NUL, eleven bytes in all.
  EXPECT_EQ(text->data, (std::vector<uint8_t>{'/', 'h', 'o', 'm', 'e', '/', 'u', '/', 'd', 'l', 0}));
}

// What another program may have left under a name, and what the integer read makes of it.
TEST_F(SettingsStoreTest, IntegerReadsTakeOnlyFourByteDwords) {
  // Kind and length must both fit: four bytes marked as binary are refused, and so is a dword of
  // three or eight bytes.
  struct Case {
    const char* what;
    uint32_t kind;
    std::string data;
    int status;
    int32_t value;
  } cases[] = {
      {"dword", kRegDword, std::string("\x50\0\0\0", 4), 0, 80},
      {"all ones reads signed", kRegDword, "\xff\xff\xff\xff", 0, -1},
      {"text where a number belongs", kRegSz, std::string("7\0", 2), 1, 99},
      {"binary of four bytes", kRegBinary, std::string("\x01\0\0\0", 4), 1, 99},
      {"dword of three bytes", kRegDword, std::string("\x01\0\0", 3), 1, 99},
      {"dword of eight bytes", kRegDword, std::string(8, '\x01'), 1, 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put("Sort Column", c.kind, c.data);
    // Set afresh for each case, so a refused read shows as an untouched variable. GetSettingInt
    // gets the same 99 as its default, which lets both reads share one expected value.
    int32_t value = 99;
    EXPECT_EQ(store_->ReadIntValue("General", "Sort Column", value), c.status);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(store_->GetSettingInt("General", "Sort Column", 99), c.value);
  }
  // A text where the sort column belongs reads as its default, 4.
  Put("Sort Column", kRegSz, std::string("2\0", 2));
  EXPECT_EQ(store_->Get(settings::kSortColumn), 4);
}

TEST_F(SettingsStoreTest, TextReadsNeedTheTextToFitTheBuffer) {
  // The limit is 256 bytes with the NUL counted, so 255 characters pass. 256 characters fail even
  // when stored without a NUL, because the text would still need room for one.
  struct Case {
    const char* what;
    uint32_t kind;
    std::string data;
    int status;
    std::string text;
  } cases[] = {
      {"with its NUL", kRegSz, std::string("abc\0", 4), 0, "abc"},
      {"without a NUL", kRegSz, "abc", 0, "abc"},
      {"empty", kRegSz, std::string("\0", 1), 0, ""},
      {"255 characters", kRegSz, std::string(255, 'a') + '\0', 0, std::string(255, 'a')},
      {"256 characters", kRegSz, std::string(256, 'a') + '\0', 1, "untouched"},
      {"256 characters without a NUL", kRegSz, std::string(256, 'a'), 1, "untouched"},
      {"300 characters", kRegSz, std::string(300, 'a') + '\0', 1, "untouched"},
      {"an expandable text", kRegExpandSz, std::string("abc\0", 4), 1, "untouched"},
      {"a dword", kRegDword, std::string(4, '\0'), 1, "untouched"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put("Last Directory", c.kind, c.data);
    // A refused read must leave the caller's string alone, and this word shows whether it did.
    std::string text = "untouched";
    EXPECT_EQ(store_->ReadStringValue("General", "Last Directory", text), c.status);
    EXPECT_EQ(text, c.text);
    // Get returns no status: a refused text gives the default, which is empty, and so looks the
    // same as a stored empty text.
    EXPECT_EQ(store_->Get(settings::kLastDirectory), c.status == 0 ? c.text : "");
  }
}

TEST_F(SettingsStoreTest, TextWritesAreCutToWhatAReadCanTake) {
  // A write keeps at most 255 characters and stops at the first NUL: 300 become 255, and "ab\0cd"
  // becomes "ab".
  struct Case {
    std::string written;
    std::string read;
  } cases[] = {
      {std::string(255, 'b'), std::string(255, 'b')},
      {std::string(300, 'c'), std::string(255, 'c')},
      {std::string("ab\0cd", 5), "ab"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(store_->WriteStringValue("General", "T", c.written), 0);
    EXPECT_EQ(store_->GetSettingString("General", "T"), c.read);
    // The stored size counts the NUL, so the longest text takes 256 bytes, just what a read
    // accepts.
    EXPECT_EQ(hive_->QueryValue(kGeneralKey, "T")->data.size(), c.read.size() + 1);
  }
}

TEST(SettingsStoreWithoutHive, ReadsGiveDefaultsAndWritesAreDropped) {
  // A null hive is a valid argument: reads then report 1 and leave the caller's variables alone,
  // and writes report 1 as well.
  SettingsStore store(nullptr);
  int32_t value = 5;
  std::string text = "keep";
  EXPECT_EQ(store.ReadIntValue("General", "Width", value), 1);
  EXPECT_EQ(store.ReadStringValue("General", "Last Directory", text), 1);
  EXPECT_EQ(value, 5);
  EXPECT_EQ(text, "keep");
  EXPECT_EQ(store.WriteIntValue("General", "Width", 1), 1);
  EXPECT_EQ(store.WriteStringValue("General", "T", "x"), 1);
  store.SetSettingInt("General", "Frame Seconds", 9);
  // The 5 is the setting's default; the 9 written just before went nowhere.
  EXPECT_EQ(store.Get(settings::kFrameSeconds), 5);
}

TEST_F(SettingsStoreTest, ColumnWidthsDefaultOneByOne) {
  const int stored[] = {111, 72, 143, 0, 75};
  store_->SaveColumnWidths(kMainWindow, stored, 5);
  // Takes one of the five stored widths away, so index 3 has to fall back to its default 190 while
  // its neighbours keep their stored values.
  ASSERT_EQ(hive_->DeleteValue("Software\\Zembrant\\Image Pixmere\\Main Window", "Column Width 3"), 0);

  int widths[settings::kColumnCount];
  // The array holds the defaults before the load, and a width with no stored value is expected to
  // come out as its default.
  std::copy(std::begin(settings::kDefaultColumnWidths), std::end(settings::kDefaultColumnWidths), widths);
  store_->LoadColumnWidths(kMainWindow, widths, settings::kColumnCount);
  EXPECT_EQ(std::vector<int>(widths, widths + 5), (std::vector<int>{111, 72, 143, 190, 75}));
}

// A window that records what the placement rules did to it.
class FakeWindow : public PlacementWindow {
 public:
  // A test sets these before saving. The show methods below do not change them and just add a line
  // to calls.
  bool minimized = false;
  bool maximized = false;
  WindowRect normal{0, 0, 0, 0};
  std::vector<std::string> calls;

  bool IsMinimized() const override { return minimized; }
  bool IsMaximized() const override { return maximized; }
  WindowRect NormalRect() const override { return normal; }
  // Logged in the order of the calls, so comparing the whole list also checks that the window is
  // placed before it is shown.
  void SetNormalRect(const WindowRect& rect) override {
    normal = rect;
    calls.push_back("place " + Describe(rect));
  }
  // Left and top stay, and the other two edges move to fit the size. The log says resize and not
  // place, which lets a test tell the two ways of restoring apart.
  void Resize(int width, int height) override {
    normal.right = normal.left + width;
    normal.bottom = normal.top + height;
    calls.push_back("resize " + std::to_string(width) + "x" + std::to_string(height));
  }
  void ShowNormal() override { calls.push_back("show"); }
  void ShowMaximized() override { calls.push_back("show maximized"); }

  // Gives the four edges, not a width and height: "10,10,610,410" is a window of 600 by 400.
  static std::string Describe(const WindowRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
  }
};

TEST_F(SettingsStoreTest, EmptyHivePlacesTheMainWindowAtItsDefaults) {
  FakeWindow window;
  // The first flag asks for the size alone and the second for no showing; with both off, the
  // window is placed and then shown.
  store_->RestoreWindowPlacement(window, kMainWindow, kMainWindowDefaultRect, false, false);
  EXPECT_EQ(window.calls, (std::vector<std::string>{"place 10,10,610,410", "show"}));
}

TEST_F(SettingsStoreTest, PlacementRoundTripClampsTheLeftAndTopEdges) {
  // A left or top edge below 2 is moved to 2 and the size is kept: -4,1,596,401 is 600 by 400 and
  // comes back as 2,2,602,402. An edge at 3 stays where it is.
  struct Case {
    WindowRect saved;
    bool minimized;
    bool maximized;
    std::vector<std::string> calls;
  } cases[] = {
      {{-4, 1, 596, 401}, false, false, {"place 2,2,602,402", "show"}},
      {{0, 2, 100, 102}, false, false, {"place 2,2,102,102", "show"}},
      {{3, 3, 803, 603}, false, false, {"place 3,3,803,603", "show"}},
      // "Min" never acts: saved minimized comes back normal.
      {{50, 60, 450, 360}, true, false, {"place 50,60,450,360", "show"}},
      // Maximized comes back maximized, its normal rectangle kept for un-maximizing.
      {{50, 60, 450, 360}, false, true, {"place 50,60,450,360", "show maximized"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(FakeWindow::Describe(c.saved));
    FakeWindow saved;
    saved.normal = c.saved;
    saved.minimized = c.minimized;
    saved.maximized = c.maximized;
    store_->SaveWindowPlacement(saved, kMainWindow);
    // The minimized state is still written, though restoring pays it no heed. The default -1 would
    // show that nothing was stored.
    EXPECT_EQ(store_->GetSettingInt(kMainWindow, "Min", -1), c.minimized ? 1 : 0);

    // A second window starts out blank, so what it receives can come from the hive alone.
    FakeWindow restored;
    store_->RestoreWindowPlacement(restored, kMainWindow, kMainWindowDefaultRect, false, false);
    EXPECT_EQ(restored.calls, c.calls);
  }
}

TEST_F(SettingsStoreTest, PlacementSizeOnlyAndNoShow) {
  FakeWindow saved;
  saved.normal = {30, 40, 530, 440};
  saved.maximized = true;
  store_->SaveWindowPlacement(saved, kMainWindow);

  FakeWindow sizeOnly;
  store_->RestoreWindowPlacement(sizeOnly, kMainWindow, kMainWindowDefaultRect, true, false);
  // The size follows from the saved edges, 530 - 30 and 440 - 40. The position is left alone, yet
  // the window is still shown, maximized as it was saved.
  EXPECT_EQ(sizeOnly.calls, (std::vector<std::string>{"resize 500x400", "show maximized"}));

  FakeWindow hidden;
  store_->RestoreWindowPlacement(hidden, kMainWindow, kMainWindowDefaultRect, false, true);
  // With no showing asked for, the saved maximized state leads to no call at all.
  EXPECT_EQ(hidden.calls, (std::vector<std::string>{"place 30,40,530,440"}));
}

TEST_F(SettingsStoreTest, HugeStoredSizesDoNotOverflowTheRectangle) {
  // 100 + INT_MAX does not fit in an int, so the right edge has to stop at INT_MAX instead of
  // wrapping round to a negative number.
  store_->SetSettingInt(kMainWindow, "Horizontal Position", 100);
  store_->SetSettingInt(kMainWindow, "Width", INT_MAX);
  FakeWindow window;
  store_->RestoreWindowPlacement(window, kMainWindow, kMainWindowDefaultRect, false, true);
  EXPECT_EQ(window.normal.right, INT_MAX);
}

}  // namespace
}  // namespace pixmere
