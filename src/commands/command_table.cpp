/*
 * Holds the command tables of the user interface as fixed data: the menu tree, the keyboard
 * shortcuts, the toolbar buttons with their grouping and default layout. The tables are tied
 * together only by the numeric ids from command_ids.h, so a command can appear in several of them.
 * Each table is a function-local static, built on the first call and returned by const reference,
 * so callers share one copy that lasts until the program ends. The remaining functions derive from
 * them: a button's index from its position, and the list of distinct commands by walking menu,
 * shortcuts and buttons in that order.
 */
#include "commands/command_table.h"

#include <algorithm>

#include "commands/command_ids.h"
#include "resources/string_table.h"

namespace pixmere {

using namespace cmd;

// The part of a label after the tab is only text; the keys themselves are bound in Accelerators,
// so a changed shortcut has to be edited in both places. Headings that open a submenu carry id 0,
// which CollectMenuCommands relies on to skip them.
const std::vector<MenuEntry>& MainMenu() {
  static const std::vector<MenuEntry> menu = {
      {"&Pixmere",
       0,
       {
           {"&Refresh Image List\tF5", kRefresh, {}},
           {"Find &Duplicates...", kFindDuplicates, {}},
           {"&Mark All as Seen", kMarkAllSeen, {}},
           {},
           {"Op&tions...\tCtrl+Shift+O", kOptions, {}},
           {"&Customize Toolbar...", kCustomizeToolbar, {}},
           {},
           {"E&xit", kExit, {}},
       }},
      {"&Edit", 0, {{"&Undo\tCtrl+Z", kUndo, {}}}},
      {"&View",
       0,
       {
           {"T&humbnails", kThumbnails, {}},
           {"Main &Toolbar", kViewToolbar, {}},
           {"&Status Bar", kViewStatusBar, {}},
           {"&Directory Bar", kDirectoryBar, {}},
           {},
           {"Toggle &Image Mode\tEnter", kToggleImageMode, {}},
           {"Full Scr&een\tF11", kFullScreenView, {}},
           {},
           {"This Session &Only", kThisSessionOnly, {}},
           {},
           {"Sort &By",
            0,
            {
                {"&1 File Name", kSortByName, {}},
                {"&2 File Size", kSortBySize, {}},
                {"&3 Newsgroup", kSortByNewsgroup, {}},
                {"&4 Subject", kSortBySubject, {}},
                {"&5 Decode Date", kSortByDate, {}},
                {"&6 New", kSortByNew, {}},
            }},
           {"&Choose Directory...\tCtrl+O", kChooseDirectory, {}},
           {"Fi&lter\tCtrl+F", kFilter, {}},
           {},
           {"Show Tidewell's &Fabrivex...\tCtrl+I", kShowFabrivex, {}},
       }},
      {"&Image",
       0,
       {
           {"Pre&vious\tPgUp", kPrevious, {}},
           {"&Next\tPgDn", kNext, {}},
           {"&First\tHome", kFirst, {}},
           {"L&ast\tEnd", kLast, {}},
           {"Next New Pi&cture\tN", kNextNewPicture, {}},
           {},
           {"En&large\t+", kEnlarge, {}},
           {"&Reduce\t-", kReduce, {}},
           {"Act&ual Size\t1", kActualSize, {}},
           {"F&it in Window\t0", kFitInWindow, {}},
           {"&Halftone Mode\tCtrl+H", kHalftone, {}},
           {},
           {"Set Wall&paper", kSetWallpaper, {}},
           {"Spawn &Window\tCtrl+W", kSpawnWindow, {}},
           {},
           {"&Select All\tCtrl+A", kSelectAll, {}},
           {"Pro&tect\tCtrl+L", kProtect, {}},
           {"Move...\tCtrl+M", kMove, {}},
           {"&Delete\tDel", kDelete, {}},
           {"Delete Per&manently\tShift+Del", kDeletePermanently, {}},
           {},
           {"Pr&operties...\tAlt+Enter", kProperties, {}},
       }},
      {"&Slideshow",
       0,
       {
           {"&Tag Image\tT", kTagImage, {}},
           {"&Slideshow Tagged", kSlideshowTagged, {}},
           {"Slideshow &All", kSlideshowAll, {}},
       }},
      {"&Help", 0, {{"&About Pixmere...", kAbout, {}}}},
  };
  return menu;
}

// Several keys may lead to one command: kEnlarge, kReduce and kProperties each have two rows here,
// so a lookup from command to key can find more than one.
const std::vector<Accelerator>& Accelerators() {
  // Both Return keys: "Enter" in the key hint means either of them to a user.
  static const std::vector<Accelerator> keys = {
      {"+", kEnlarge},
      {"-", kReduce},
      {"Num++", kEnlarge},
      {"Num+-", kReduce},
      {"1", kActualSize},
      {"0", kFitInWindow},
      {"Ctrl+A", kSelectAll},
      {"Ctrl+F", kFilter},
      {"Ctrl+H", kHalftone},
      {"Ctrl+I", kShowFabrivex},
      {"Ctrl+L", kProtect},
      {"Ctrl+M", kMove},
      {"Ctrl+O", kChooseDirectory},
      {"Ctrl+Shift+O", kOptions},
      {"Ctrl+W", kSpawnWindow},
      {"Ctrl+X", kExit},
      {"T", kTagImage},
      {"N", kNextNewPicture},
      {"Del", kDelete},
      {"Shift+Del", kDeletePermanently},
      {"Ctrl+Z", kUndo},
      {"Esc", kEscape},
      {"F5", kRefresh},
      {"F11", kFullScreenView},
      {"Alt+Return", kProperties},
      {"Alt+Enter", kProperties},
  };
  return keys;
}

// Splits the string stored under the command's own id at its first line break: "Go on\nNext" gives
// "Go on" and "Next". Without a break the whole string is the first text and the second is empty;
// further breaks stay in the second.
CommandTexts TextsOfCommand(int id) {
  const std::string text = LoadString(id);
  const size_t lineBreak = text.find('\n');
  if (lineBreak == std::string::npos) return {text, {}};
  return {text.substr(0, lineBreak), text.substr(lineBreak + 1)};
}

// The order matters, because ButtonImageIndex returns positions in this list: kPrevious is 0 and
// kMoveButton, the last, is 16. Inserting a command anywhere but at the end shifts the index of
// those after it.
const std::vector<int>& ButtonCommands() {
  static const std::vector<int> buttons = {
      kPrevious,        kNext,         kToggleImageMode, kProperties,      kDelete,       kTagImage,
      kSlideshowTagged, kSlideshowAll, kThumbnails,      kThisSessionOnly, kSetWallpaper, kSpawnWindow,
      kEnlarge,         kReduce,       kRefresh,         kOptions,         kMoveButton,
  };
  return buttons;
}

// Gives -1 for an id that is not a button, including the 0 entries of DefaultMainToolBar.
int ButtonImageIndex(int id) {
  const auto& buttons = ButtonCommands();
  const auto it = std::find(buttons.begin(), buttons.end(), id);
  return it == buttons.end() ? -1 : static_cast<int>(it - buttons.begin());
}

const std::vector<int>& DefaultMainToolBar() {
  static const std::vector<int> buttons = {
      kPrevious, kNext, kToggleImageMode, kThumbnails, kThisSessionOnly, 0, kMoveButton, 0, kDelete};
  return buttons;
}

// The three groups together hold the same 17 commands as ButtonCommands, each once; a new button
// needs adding to both.
const std::vector<ButtonCategory>& ButtonCategories() {
  static const std::vector<ButtonCategory> categories = {
      {kStrCategoryNavigation,
       {kPrevious, kNext, kToggleImageMode, kSlideshowTagged, kSlideshowAll, kThumbnails, kThisSessionOnly}},
      {kStrCategoryImage,
       {kProperties, kDelete, kTagImage, kSetWallpaper, kSpawnWindow, kEnlarge, kReduce, kMoveButton}},
      {kStrCategoryUtility, {kRefresh, kOptions}},
  };
  return categories;
}

namespace {

// Depth first, so a submenu's commands land where the submenu stands among its neighbours.
// Recursion ends at entries whose items are empty.
void CollectMenuCommands(const std::vector<MenuEntry>& entries, std::vector<int>& ids) {
  for (const MenuEntry& entry : entries) {
    if (entry.id != 0) ids.push_back(entry.id);
    CollectMenuCommands(entry.items, ids);
  }
}

}  // namespace

// The shortcuts contribute kEscape and the buttons kMoveButton, neither of which is in the menu.
std::vector<int> AllCommands() {
  std::vector<int> ids;
  CollectMenuCommands(MainMenu(), ids);
  for (const Accelerator& key : Accelerators()) ids.push_back(key.command);
  for (int id : ButtonCommands()) ids.push_back(id);
  std::vector<int> unique;
  for (int id : ids) {
    // Keeps the first occurrence, so menu order wins and kRefresh comes first; sorting to drop
    // duplicates would lose that order. The linear search is cheap for lists this short.
    if (std::find(unique.begin(), unique.end(), id) == unique.end()) unique.push_back(id);
  }
  return unique;
}

}  // namespace pixmere
