#pragma once

#include <vector>

#include "commands/command_table.h"

// The image view's popup menu, in the order it shows its items, with the main menu's texts.

namespace pixmere {

const std::vector<MenuEntry>& ImageViewMenu();

}  // namespace pixmere
