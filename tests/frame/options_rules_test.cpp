/*
 * Checks the option rules without a window: turning box text into integers or messages, and moving
 * options between the settings store and plain structs. The first two tests run tables through the
 * parser and the range check. The others share a fixture that opens a hive file and puts a
 * settings store on it, then load, change, save and read back through the stored keys.
 */
#include "frame/options_rules.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "settings/registry_hive.h"
#include "settings/settings_keys.h"
#include "settings/settings_store.h"

namespace pixmere {
namespace {

// Blanks around the number and a single sign are accepted, while a lone sign, inner blanks or
// trailing letters give no value. The limits are those of 32 bits: 2147483647 is read, one more is
// not.
TEST(OptionsRules, ParseBoxIntegerReadsOnlyWholeIntegers) {
  const struct {
    const char* text;
    std::optional<int32_t> value;
  } cases[] = {
      {"64", 64},
      {"007", 7},
      {" 12\t", 12},
      {"-5", -5},
      {"+7", 7},
      {"", std::nullopt},
      {"  ", std::nullopt},
      {"12a", std::nullopt},
      {"1 2", std::nullopt},
      {"+-5", std::nullopt},
      {"-", std::nullopt},
      {"2147483647", 2147483647},
      {"2147483648", std::nullopt},
      {"-2147483648", INT32_MIN},
      {"99999999999999999999", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseBoxInteger(c.text), c.value) << '"' << c.text << '"';
}

// "-64" parses, so it gets the range message. 4294967360 is 2^32 + 64: cut to 32 bits it would
// become 64 and pass, so it has to fail as an integer first.
TEST(OptionsRules, CheckBoxIntegerGivesTheMessageOrTheValue) {
  const std::string notInteger = "Please enter an integer.";
  const std::string thumbRange = "Please enter an integer between 8 and 256.";
  const std::string secondsRange = "Please enter an integer between 1 and 999.";
  const struct {
    const char* text;
    int32_t min, max;
    std::optional<std::string> message;
  } cases[] = {
      {"8", 8, 256, std::nullopt},        {"256", 8, 256, std::nullopt}, {"7", 8, 256, thumbRange},
      {"257", 8, 256, thumbRange},        {"-64", 8, 256, thumbRange},   {"", 8, 256, notInteger},
      {"4294967360", 8, 256, notInteger}, {"1", 1, 999, std::nullopt},   {"0", 1, 999, secondsRange},
      {"1000", 1, 999, secondsRange},
  };
  for (const auto& c : cases) {
    // -1 lies outside both ranges, so a passing check that did not fill in the value would show.
    int32_t value = -1;
    EXPECT_EQ(CheckBoxInteger(c.text, c.min, c.max, value), c.message) << '"' << c.text << '"';
    if (c.message) {
      EXPECT_EQ(value, -1) << "a failed check leaves the value alone";
    } else {
      EXPECT_EQ(value, std::stoi(c.text));
    }
  }
}

class OptionsSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // The hive file is named after the running test, which keeps the tests of this fixture apart.
    // An empty TMPDIR counts as unset.
    const std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + test->name() + ".hive";
    std::string error;
    hive_ = RegistryHive::Open(path, &error);
    ASSERT_TRUE(hive_) << error;
    store_ = std::make_unique<SettingsStore>(hive_.get());
  }

  // Only the status counts, 0 for a value that was read, so a stored default can be told from a
  // missing value.
  bool Stored(const IntSetting& key) const {
    int32_t value = 0;
    return store_->ReadIntValue(key.section, key.name, value) == 0;
  }

  // The store works on a raw pointer to the hive, so the hive is declared first and destroyed
  // last.
  std::unique_ptr<RegistryHive> hive_;
  std::unique_ptr<SettingsStore> store_;
};

TEST_F(OptionsSettings, FreshSystemShowsTheDefaults) {
  const GeneralOptions g = LoadGeneralOptions(*store_);
  EXPECT_EQ(g.autoDisplay, 1);
  EXPECT_EQ(g.externalViewer, 0);
  EXPECT_EQ(g.fullPath, 0);
  EXPECT_EQ(g.askBeforeDelete, 1);
  EXPECT_EQ(g.askBeforeMove, 1);
  EXPECT_EQ(g.halftone, 0);
  EXPECT_EQ(g.saveThumbnails, 1);
  EXPECT_EQ(g.applyOrientation, 1);
  EXPECT_EQ(g.fitLargePictures, 1);
  EXPECT_EQ(g.thumbWidth, 64);
  EXPECT_EQ(g.thumbHeight, 64);
  const SlideshowOptions s = LoadSlideshowOptions(*store_);
  EXPECT_EQ(s.fullScreen, 1);
  EXPECT_EQ(s.continuousLoop, 0);
  EXPECT_EQ(s.frameSeconds, 5);
}

// Two fields change, yet all twelve keys must exist afterwards. Automatic display goes out as 1
// under the negative key and comes back as 0.
TEST_F(OptionsSettings, GeneralWritesAllTwelveWithAutoDisplayNegated) {
  GeneralOptions g = LoadGeneralOptions(*store_);
  g.autoDisplay = 0;
  g.thumbWidth = 80;
  SaveGeneralOptions(*store_, g);
  for (const IntSetting* key :
       {&settings::kExternalViewer, &settings::kFullPath, &settings::kThumbWidth, &settings::kThumbHeight,
        &settings::kAskBeforeDelete, &settings::kAskBeforeMove, &settings::kHalftone,
        &settings::kNoAutoDisplay, &settings::kSaveThumbnails, &settings::kApplyOrientation,
        &settings::kUseTrash, &settings::kFitLargePictures})
    EXPECT_TRUE(Stored(*key)) << key->name;
  EXPECT_EQ(store_->Get(settings::kNoAutoDisplay), 1);
  EXPECT_EQ(store_->Get(settings::kThumbWidth), 80);
  EXPECT_FALSE(Stored(settings::kFrameSeconds)) << "the General page leaves the slide show alone";
  EXPECT_EQ(LoadGeneralOptions(*store_).autoDisplay, 0);
}

TEST_F(OptionsSettings, ChecksReadAnyNonZeroAsTickedAndWriteOne) {
  store_->Set(settings::kHalftone, 7);
  // -1 under the negative key loads as an unticked box, which is then saved as 1.
  store_->Set(settings::kNoAutoDisplay, -1);
  const GeneralOptions g = LoadGeneralOptions(*store_);
  EXPECT_EQ(g.halftone, 1);
  EXPECT_EQ(g.autoDisplay, 0);
  SaveGeneralOptions(*store_, g);
  EXPECT_EQ(store_->Get(settings::kHalftone), 1);
  EXPECT_EQ(store_->Get(settings::kNoAutoDisplay), 1);
}

TEST_F(OptionsSettings, ListLookFollowsFullPathAndThumbnailSizeOnly) {
  const ListLook before = ReadListLook(*store_);
  EXPECT_EQ(before, (ListLook{0, 64, 64}));
  store_->Set(settings::kHalftone, 1);
  EXPECT_EQ(ReadListLook(*store_), before);
  store_->Set(settings::kThumbWidth, 64);  // written but unchanged
  EXPECT_EQ(ReadListLook(*store_), before);
  store_->Set(settings::kThumbHeight, 80);
  EXPECT_NE(ReadListLook(*store_), before);
}

}  // namespace
}  // namespace pixmere
