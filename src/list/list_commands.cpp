/*
 * Decides which commands the picture list takes, when they are enabled or checked, and which calls
 * on the view and its file operations carry them out. A command passes through Handles, then
 * UpdateState, then Execute, and the context menu takes the same path, so a rule changed in
 * UpdateState holds there too. Besides the reference to the view only a pointer to the duplicates
 * window is kept; selection, sort column and settings are read afresh at each question.
 */
#include "list/list_commands.h"

#include <QAction>
#include <QMenu>

#include "catalogue/catalogue.h"
#include "commands/command_ids.h"
#include "frame/pixmere_doc.h"
#include "list/context_menu.h"
#include "list/duplicates_window.h"
#include "list/file_operations.h"
#include "list/list_navigation.h"
#include "list/pixmere_view.h"
#include "settings/settings_keys.h"
#include "settings/settings_store.h"

namespace pixmere {

using namespace cmd;

ListCommands::ListCommands(CPixmereView& view) : view_(view) {}

// An id must be listed here as well as in Execute: the context menu drops a chosen id for which
// this returns false, and UpdateMenuItems then asks no rule for it.
bool ListCommands::Handles(int id) const {
  switch (id) {
    case kRefresh:
    case kThumbnails:
    case kToggleImageMode:
    case kDelete:
    case kDeletePermanently:
    case kUndo:
    case kTagImage:
    case kThisSessionOnly:
    case kSortByName:
    case kSortBySize:
    case kSortByNewsgroup:
    case kSortBySubject:
    case kSortByDate:
    case kSortByNew:
    case kNextNewPicture:
    case kSelectAll:
    case kSetWallpaper:
    case kMoveButton:
    case kProperties:
    case kProtect:
    case kMove:
    case kFilter:
    case kFindDuplicates:
      return true;
    case kSlideshowTagged:
    case kSlideshowAll:
      // The slide shows are the image view's: without one there is nothing to run them in.
      return view_.document().CanOpenImageView();
    default:
      return false;
  }
}

// Stops at the first unprotected item. With nothing selected the loop does not run and the answer
// is false, which is what disables both delete commands then.
bool ListCommands::AnySelectedUnprotected() const {
  for (const int position : view_.SelectedPositions())
    if (!IsProtected(view_, position)) return true;
  return false;
}

// Sets only the fields a command has a rule for; ids without a case, such as kRefresh, leave the
// state as the caller made it.
void ListCommands::UpdateState(int id, CommandState& state) const {
  const int selected = view_.SelectedCount();
  switch (id) {
    case kThumbnails:
      state.checkable = true;
      state.checked = view_.settings().Get(settings::kShowThumbnails) != 0;
      break;
    case kToggleImageMode:
    case kTagImage:
    case kMoveButton:
    case kMove:
    case kProtect:
      state.enabled = selected > 0;
      break;
    case kDelete:
    case kDeletePermanently:
      state.enabled = AnySelectedUnprotected();
      break;
    case kUndo:
      state.enabled = !view_.fileOperations().history().empty();
      // Qt menus show what follows the tab as the shortcut, in a column of its own.
      state.text = UndoMenuText(view_.fileOperations().history().Last()) + "\tCtrl+Z";
      break;
    case kSlideshowTagged:
      state.enabled = AnyTagged(view_);
      break;
    case kSlideshowAll:
      state.enabled = view_.ItemCount() > 0;
      break;
    case kThisSessionOnly:
      state.checkable = true;
      state.checked = view_.sessionOnly();
      break;
    case kSortByName:
    case kSortBySize:
    case kSortByNewsgroup:
    case kSortBySubject:
    case kSortByDate:
    case kSortByNew:
      state.checkable = true;
      // The sort ids must follow one another in column order: kSortByName gives column 0, the id
      // after it column 1. Execute does the same subtraction.
      state.checked = view_.sortColumn() == id - kSortByName;
      break;
    case kSetWallpaper:
    case kProperties:
      state.enabled = selected == 1;
      break;
    default:
      break;
  }
}

void ListCommands::Execute(int id) {
  ListFileOperations& files = view_.fileOperations();
  switch (id) {
    case kRefresh:
      view_.FillList(true);
      break;
    case kThumbnails:
      // Saved before the switch, while the details view is still the one in use.
      if (!view_.thumbnailMode()) view_.SaveColumnWidths();
      // The stored setting is turned round: 0 asks for thumbnails, anything else for the details.
      view_.SetThumbnailMode(view_.settings().Get(settings::kShowThumbnails) == 0, true);
      break;
    case kToggleImageMode:
      view_.OpenSelection();
      break;
    case kDelete:
      files.DeleteSelected();
      break;
    case kDeletePermanently:
      files.DeleteSelected(true);
      break;
    case kUndo:
      files.Undo();
      break;
    case kTagImage:
      view_.ToggleItemState(kTagMark);
      break;
    case kSlideshowTagged:
      view_.document().OpenImageView(FirstTagged(view_), 2);
      break;
    case kSlideshowAll: {
      const int first = FirstSelected(view_);
      // A negative position means nothing is selected; the show then starts at item 0.
      view_.document().OpenImageView(first < 0 ? 0 : first, 1);
      break;
    }
    case kThisSessionOnly:
      view_.SetSessionOnly(view_.settings().Get(settings::kThisSessionOnly) == 0, true);
      break;
    case kSortByName:
    case kSortBySize:
    case kSortByNewsgroup:
    case kSortBySubject:
    case kSortByDate:
    case kSortByNew:
      view_.SortBy(id - kSortByName);
      break;
    case kNextNewPicture:
      view_.GoToNextNew();
      break;
    case kSelectAll:
      view_.SelectAll();
      break;
    case kSetWallpaper:
      files.SetWallpaper();
      break;
    case kMoveButton:
      files.ShowMoveMenu(-1);
      break;
    case kProperties:
      files.EditProperties();
      break;
    case kProtect:
      view_.ToggleItemState(kProtectMark);
      break;
    case kMove:
      files.BrowseAndMove(-1);
      break;
    case kFilter:
      view_.FocusFilter();
      break;
    case kFindDuplicates:
      FindDuplicates();
      break;
    default:
      break;
  }
}

// A window that is still there is only brought forward, and no new search starts. The QPointer
// turns null by itself when the window is destroyed, so the next call builds another.
void ListCommands::FindDuplicates() {
  if (duplicates_) {
    duplicates_->raise();
    duplicates_->activateWindow();
    return;
  }
  duplicates_ = new CDuplicatesWindow(view_);
  duplicates_->show();
  duplicates_->Search(false);
}

namespace {

// Submenus are tested for first, so the id of an entry with items is not looked at; of the others,
// id 0 makes a separator. The id is stored as the action's data, where UpdateMenuItems and
// ShowContextMenu read it back.
void AddItems(QMenu* menu, const std::vector<MenuEntry>& entries) {
  for (const MenuEntry& entry : entries) {
    if (!entry.items.empty()) {
      AddItems(menu->addMenu(QString::fromUtf8(entry.text)), entry.items);
    } else if (entry.id == 0) {
      menu->addSeparator();
    } else {
      menu->addAction(QString::fromUtf8(entry.text))->setData(entry.id);
    }
  }
}

}  // namespace

void UpdateMenuItems(QMenu* menu, const CommandTarget& target) {
  for (QAction* action : menu->actions()) {
    if (action->isSeparator() || action->menu() || !action->data().isValid()) continue;
    const int id = action->data().toInt();
    // A fresh state for each action, so that nothing carries over from the item before.
    CommandState state;
    if (target.Handles(id)) target.UpdateState(id, state);
    action->setEnabled(state.enabled);
    action->setCheckable(state.checkable);
    if (state.checkable) action->setChecked(state.checked);
    // An empty text means the rule has none to offer, and the menu's own wording stays.
    if (!state.text.empty()) action->setText(QString::fromUtf8(state.text));
  }
}

void ListCommands::ShowContextMenu(const QPoint& globalPosition) {
  QMenu menu(&view_);
  menu.setObjectName(QStringLiteral("ListContextMenu"));
  AddItems(&menu, ListContextMenu());
  UpdateMenuItems(&menu, *this);
  // The sort items show which column the list is sorted by, as in the main menu.
  for (QAction* item : menu.actions()) {
    // Takes each submenu of this menu to hold sort commands only. UpdateMenuItems passes submenus
    // over, so their check marks are set here.
    if (!item->menu()) continue;
    for (QAction* sort : item->menu()->actions()) {
      sort->setCheckable(true);
      sort->setChecked(sort->data().toInt() - kSortByName == view_.sortColumn());
    }
  }
  QAction* chosen = menu.exec(globalPosition);
  // Null when the menu was closed without a choice.
  if (!chosen || !chosen->data().isValid()) return;
  const int id = chosen->data().toInt();
  CommandState state;
  if (!Handles(id)) return;
  // The rule is asked again after the choice: the items of submenus were not disabled above, and
  // the selection may have changed while the menu ran its event loop.
  UpdateState(id, state);
  if (state.enabled) Execute(id);
}

}  // namespace pixmere
