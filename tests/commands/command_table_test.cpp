// The command vocabulary holds together: every key hint in the menu is a key that works, every
// command a user can reach has its prompt, every button its image and tooltip.

#include "commands/command_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "commands/command_ids.h"

namespace pixmere {
namespace {

void Collect(const std::vector<MenuEntry>& entries, std::vector<const MenuEntry*>& out) {
  for (const MenuEntry& entry : entries) {
    if (entry.id != 0) out.push_back(&entry);
    Collect(entry.items, out);
  }
}

std::vector<const MenuEntry*> MenuCommands() {
  std::vector<const MenuEntry*> out;
  Collect(MainMenu(), out);
  return out;
}

// Hints the views handle as plain keys rather than as accelerators.
const std::set<std::string> kViewKeys = {"Enter", "PgUp", "PgDn", "Home", "End"};

std::string Canonical(std::string key) {
  if (key == "Alt+Return") return "Alt+Enter";
  if (key == "Num++") return "+";
  if (key == "Num+-") return "-";
  return key;
}

TEST(CommandTable, EveryKeyHintInTheMenuIsAnAcceleratorOfThatCommand) {
  std::multimap<int, std::string> keys;
  for (const Accelerator& a : Accelerators()) keys.emplace(a.command, Canonical(a.key));
  for (const MenuEntry* entry : MenuCommands()) {
    const size_t tab = entry->text.find('\t');
    if (tab == std::string::npos) continue;
    const std::string hint = entry->text.substr(tab + 1);
    if (kViewKeys.count(hint)) continue;
    const auto [begin, end] = keys.equal_range(entry->id);
    const bool found = std::any_of(begin, end, [&](const auto& k) { return k.second == hint; });
    EXPECT_TRUE(found) << entry->text;
  }
}

TEST(CommandTable, EveryReachableCommandHasItsPromptAndEveryButtonItsTooltip) {
  for (int id : AllCommands()) {
    if (id == cmd::kEscape) continue;  // a key only: it shows nowhere
    EXPECT_FALSE(TextsOfCommand(id).prompt.empty()) << id;
  }
  EXPECT_EQ(ButtonCommands().size(), 17u);
  for (int id : ButtonCommands()) EXPECT_FALSE(TextsOfCommand(id).tooltip.empty()) << id;
  EXPECT_EQ(TextsOfCommand(cmd::kOptions).tooltip, "Options (Ctrl+Shift+O)");
  EXPECT_EQ(TextsOfCommand(cmd::kSelectAll).tooltip, "");
}

TEST(CommandTable, ToolbarsAndCategoriesHoldOnlyButtons) {
  for (int id : DefaultMainToolBar()) EXPECT_TRUE(id == 0 || HasButton(id)) << id;
  std::set<int> categorised;
  for (const ButtonCategory& category : ButtonCategories()) {
    for (int id : category.buttons) {
      EXPECT_TRUE(HasButton(id)) << id;
      EXPECT_TRUE(categorised.insert(id).second) << "twice: " << id;
    }
  }
  // Every button can be found on the sheet.
  EXPECT_EQ(categorised.size(), ButtonCommands().size());
}

TEST(CommandTable, AcceleratorsDoNotClash) {
  std::set<std::string> seen;
  for (const Accelerator& a : Accelerators()) EXPECT_TRUE(seen.insert(a.key).second) << a.key;
}

}  // namespace
}  // namespace pixmere
