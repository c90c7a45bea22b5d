/*
 * Builds the image view's popup menu once, on first use, from copies of the main menu's items, so
 * that both carry the same texts.
 */
#include "viewer/image_view_menu.h"

#include "commands/command_ids.h"

namespace pixmere {
namespace {

// The item of the main menu that carries the command.
MenuEntry MainMenuItem(int id) {
  // Searches only the direct items of each top menu; an id not found gives an empty entry, like
  // the {} separators below.
  for (const MenuEntry& top : MainMenu())
    for (const MenuEntry& item : top.items)
      if (item.id == id) return item;
  return {};
}

}  // namespace

const std::vector<MenuEntry>& ImageViewMenu() {
  using namespace cmd;
  static const std::vector<MenuEntry> menu = {
      MainMenuItem(kToggleImageMode), {},
      MainMenuItem(kEnlarge),         MainMenuItem(kReduce),
      MainMenuItem(kActualSize),      MainMenuItem(kFitInWindow),
      MainMenuItem(kDelete),          {},
      MainMenuItem(kSetWallpaper),    MainMenuItem(kSpawnWindow),
  };
  return menu;
}

}  // namespace pixmere
