#include "list/context_menu.h"

#include "commands/command_ids.h"

namespace pixmere {

namespace {

// The "Sort By" submenu of the main menu's View menu: the context menu shows the same one.
MenuEntry SortByMenu() {
  for (const MenuEntry& top : MainMenu())
    for (const MenuEntry& item : top.items)
      if (!item.items.empty() && item.items.front().id == cmd::kSortByName) return item;
  return {};
}

}  // namespace

const std::vector<MenuEntry>& ListContextMenu() {
  using namespace cmd;
  static const std::vector<MenuEntry> menu = {
      {"&Undo\tCtrl+Z", kUndo, {}},
      {},
      {"Toggle &Image Mode\tEnter", kToggleImageMode, {}},
      {},
      SortByMenu(),
      {"&Select All\tCtrl+A", kSelectAll, {}},
      {},
      {"Pro&tect\tCtrl+L", kProtect, {}},
      {"Move...\tCtrl+M", kMoveButton, {}},
      {"&Delete\tDel", kDelete, {}},
      {},
      {"Pr&operties...\tAlt+Enter", kProperties, {}},
  };
  return menu;
}

}  // namespace pixmere
