// The saved toolbars and bar layout: what a damaged, cut or foreign value reads as, and a full
// save and load through the hive.

#include "frame/bar_state.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "commands/command_ids.h"
#include "settings/registry_hive.h"

namespace pixmere {
namespace {

// The buttons are compared only for rows marked valid, so a refused row leaves them empty.
struct ButtonsCase {
  const char* text;
  bool valid;
  std::vector<int> buttons;
};

TEST(ToolBarButtons, ParseTakesOnlyButtonCommandsAndSeparators) {
  const ButtonsCase cases[] = {
      {"", true, {}},
      {"32776,32777,0,32819", true, {32776, 32777, 0, 32819}},
      {"0", true, {0}},
      {"32771", true, {32771}},
      {"32804", false, {}},  // Select All has no button image
      {"32776,,32777", false, {}},
      {"32776,", false, {}},
      {"-32776", false, {}},
      {"32776 ", false, {}},
      {"99999999999", false, {}},
      {"3277a", false, {}},
  };
  for (const ButtonsCase& c : cases) {
    const auto parsed = ParseToolBarButtons(c.text);
    EXPECT_EQ(parsed.has_value(), c.valid) << '"' << c.text << '"';
    // EXPECT_EQ lets the loop go on after a mismatch, so the optional is tested again before it is
    // dereferenced.
    if (parsed && c.valid) {
      EXPECT_EQ(*parsed, c.buttons) << c.text;
    }
  }
  // The loop includes kMaxToolBarEntries itself, which makes one entry too many. All entries are
  // separators, valid on their own, so only their number can cause the refusal.
  std::string tooLong;
  for (size_t i = 0; i <= kMaxToolBarEntries; ++i) tooLong += i ? ",0" : "0";
  EXPECT_FALSE(ParseToolBarButtons(tooLong));
  EXPECT_EQ(FormatToolBarButtons({32776, 0, 32819}), "32776,0,32819");
}

TEST(Layout, UnwrapRefusesEveryAlteration) {
  const std::vector<uint8_t> layout = {1, 2, 3, 4, 5, 200};
  const std::vector<uint8_t> stored = WrapLayout(layout);
  ASSERT_EQ(UnwrapLayout(stored), layout);

  // One bit is flipped in each stored byte in turn, so the bytes WrapLayout adds are covered as
  // well as the layout itself.
  for (size_t at = 0; at < stored.size(); ++at) {
    std::vector<uint8_t> altered = stored;
    altered[at] ^= 0x10;
    EXPECT_FALSE(UnwrapLayout(altered)) << "byte " << at;
  }
  // A value one byte short and an empty value are both refused, while a wrapped empty layout is
  // valid and unwraps to an empty vector.
  std::vector<uint8_t> cut(stored.begin(), stored.end() - 1);
  EXPECT_FALSE(UnwrapLayout(cut));
  EXPECT_FALSE(UnwrapLayout({}));
  EXPECT_EQ(UnwrapLayout(WrapLayout({})), std::vector<uint8_t>{});
}

class BarStateHive : public ::testing::Test {
 protected:
  // Each test gets a hive file named after itself, so what one saves is not read by the other.
  // XDG_CONFIG_HOME has to be set.
  void SetUp() override {
    hive_ = RegistryHive::Open(std::string(std::getenv("XDG_CONFIG_HOME")) + "/bars-" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".hive",
                               nullptr);
    ASSERT_TRUE(hive_);
  }
  const std::string root_ = "Software\\Zembrant\\Image Pixmere";
  std::unique_ptr<RegistryHive> hive_;
};

// The two flags hold opposite values, so a load that swapped them would give a different state.
BarState TwoBars() {
  BarState state;
  state.layout = {9, 8, 7};
  state.toolBars = {{cmd::kMainToolBarId, "Main", {32776, 0, 32819}},
                    {cmd::kFirstUserToolBarId, "Mine", {32772}}};
  state.coolLook = false;
  state.largeButtons = true;
  return state;
}

TEST_F(BarStateHive, SavedStateLoadsBackAndDeletedToolbarsStayDeleted) {
  EXPECT_FALSE(LoadBarState(*hive_, root_)) << "never saved";
  SaveBarState(*hive_, root_, TwoBars());
  EXPECT_EQ(LoadBarState(*hive_, root_), TwoBars());

  BarState one = TwoBars();
  one.toolBars.pop_back();
  // Saving fewer bars over more must also clear the values of the dropped one, which is why Bar1
  // is queried directly below.
  SaveBarState(*hive_, root_, one);
  EXPECT_EQ(LoadBarState(*hive_, root_), one);
  EXPECT_FALSE(hive_->QueryValue(root_ + "\\ControlBars-Bar1", "Buttons"));
}

TEST_F(BarStateHive, DamagedPartsMakeTheWholeStateUnusable) {
  const std::string summary = root_ + "\\ControlBars-Summary";
  const std::string bar1 = root_ + "\\ControlBars-Bar1";
  struct Damage {
    const char* what;
    std::function<void(RegistryHive&)> apply;
  };
  const Damage damages[] = {
      {"layout bytes changed",
       [&](RegistryHive& h) {
         // Type and length stay as they were, so only a check of the content can notice this
         // change.
         auto v = h.QueryValue(summary, "Layout");
         v->data[v->data.size() / 2] ^= 1;
         h.SetValue(summary, "Layout", kRegBinary, v->data.data(), v->data.size());
       }},
      {"layout as text", [&](RegistryHive& h) { h.SetValue(summary, "Layout", kRegSz, "abc", 4); }},
      {"count past the bars",
       [&](RegistryHive& h) {
         // Two bars were saved, so a count of three names one that has no values.
         const uint32_t three = 3;
         h.SetValue(summary, "Bars", kRegDword, &three, 4);
       }},
      {"buttons naming a command without a button",
       [&](RegistryHive& h) { h.SetValue(bar1, "Buttons", kRegSz, "32804", 6); }},
      {"two bars with one id",
       [&](RegistryHive& h) {
         const uint32_t id = cmd::kMainToolBarId;
         h.SetValue(bar1, "BarID", kRegDword, &id, 4);
       }},
  };
  // Every damage is applied to a freshly saved state, so the damages do not add up.
  for (const Damage& damage : damages) {
    SaveBarState(*hive_, root_, TwoBars());
    damage.apply(*hive_);
    EXPECT_FALSE(LoadBarState(*hive_, root_)) << damage.what;
  }
}

}  // namespace
}  // namespace pixmere
