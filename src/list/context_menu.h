#pragma once

#include <vector>

#include "commands/command_table.h"

// The picture list's context menu, in the order it shows its items.

namespace pixmere {

const std::vector<MenuEntry>& ListContextMenu();

}  // namespace pixmere
