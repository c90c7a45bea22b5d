#pragma once

#include <string>
#include <vector>

// The command vocabulary of the main window as plain data: the main menu, the keyboard
// accelerators, the toolbar buttons and their categories. The widgets are built from these tables,
// so a menu text or a key is changed here and nowhere else.

namespace pixmere {

// One entry of a menu: a command (id > 0), a separator (id 0, no text) or a submenu (id 0 with
// items). "&" marks the mnemonic; the text after "\t" is the key hint shown beside the item.
struct MenuEntry {
  std::string text;
  int id = 0;
  std::vector<MenuEntry> items;
};

// The main menu bar, left to right.
const std::vector<MenuEntry>& MainMenu();

// A keyboard accelerator in Qt's portable key text ("Ctrl+Shift+O", "Num++" for the keypad).
struct Accelerator {
  const char* key;
  int command;
};
const std::vector<Accelerator>& Accelerators();

// Status-bar prompt and toolbar tooltip of a command: its string-table entry holds the prompt,
// then after a line break the tooltip. Both empty for a command without a string.
struct CommandTexts {
  std::string prompt;
  std::string tooltip;
};
CommandTexts TextsOfCommand(int id);

// The 17 commands that have a button image, in the order of their images in the button strip.
const std::vector<int>& ButtonCommands();
// Index of the command's image in the strip, or -1 for a command without a button.
int ButtonImageIndex(int id);
inline bool HasButton(int id) {
  return ButtonImageIndex(id) >= 0;
}

// The buttons of the default toolbar "Main"; 0 stands for a separator.
const std::vector<int>& DefaultMainToolBar();

// The button categories of the customization sheet: a string-table title and its buttons.
struct ButtonCategory {
  int titleString;
  std::vector<int> buttons;
};
const std::vector<ButtonCategory>& ButtonCategories();

// Every command id reachable from the menu, the accelerators or a button, without repeats.
std::vector<int> AllCommands();

}  // namespace pixmere
