/*
 * Deletes, moves, renames and edits the list's pictures, keeping the file, its catalogue entry,
 * the list's rows and the undo history in step. Each move or rename ends in MoveEntry, which moves
 * the file first and changes the entry only if that worked. For undo, an operation points
 * recording_ at a local UndoStep, MoveEntry adds an item per file moved, and the step is pushed to
 * history_ after recording_ is null again. Callers deal in list positions, MoveEntry and
 * DeleteEntries in catalogue indexes; EntryIndexAt leads from one to the other.
 */
#include "list/file_operations.h"

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QToolBar>
#include <QToolButton>

#include "base/ascii_case.h"
#include "base/browse_for_folder.h"
#include "base/error_message.h"
#include "base/wait_cursor.h"
#include "catalogue/catalogue.h"
#include "catalogue/entry_rules.h"
#include "commands/command_ids.h"
#include "frame/command_router.h"
#include "frame/main_frame.h"
#include "frame/pixmere_doc.h"
#include "list/confirm_dialog.h"
#include "list/image_properties_dialog.h"
#include "list/label_bytes.h"
#include "list/list_model.h"
#include "list/list_rules.h"
#include "list/newsgroup_targets.h"
#include "list/picture_deletion.h"
#include "list/pixmere_view.h"
#include "pictures/picture_restore.h"
#include "pictures/thumbnail_files.h"
#include "pictures/wallpaper.h"
#include "resources/string_table.h"
#include "settings/settings_keys.h"
#include "settings/settings_store.h"

namespace pixmere {
namespace {

// The recent targets use the ids 1 to kMoveTargetCount, so these two lie just above them. 0 stays
// free, as it is what an action without data yields.
constexpr int kMoreTargetsId = kMoveTargetCount + 1;
constexpr int kGroupTargetsId = kMoveTargetCount + 2;

// A directory as a menu item: '&' would be taken for a mnemonic.
QString MenuText(const std::string& directory) {
  return QFile::decodeName(QByteArray::fromStdString(directory)).replace(u'&', QStringLiteral("&&"));
}

// Ignores case and one trailing slash: "/a/Pics/" equals "/a/pics". The size test keeps the root
// "/" from becoming empty.
bool SameDirectory(std::string_view a, std::string_view b) {
  if (a.size() > 1 && a.back() == '/') a.remove_suffix(1);
  if (b.size() > 1 && b.back() == '/') b.remove_suffix(1);
  return EqualsNoCase(a, b);
}

}  // namespace

ListFileOperations::ListFileOperations(CPixmereView& view) : view_(view) {}

int ListFileOperations::DeleteEntries(const std::vector<int>& entries) {
  // As the list deletes its selection: protected pictures never, the same question, the Trash
  // when the setting says so, one step to undo.
  Catalogue& catalogue = view_.catalogue();
  // The question is asked only if at least one entry is in range, live and unprotected. The list
  // is then passed on whole, so this test decides about asking, not about single entries.
  const bool any = std::any_of(entries.begin(), entries.end(), [&](int entry) {
    return entry >= 0 && entry < catalogue.count() && !catalogue.entry(entry).isDeleted &&
           !catalogue.entry(entry).isProtected;
  });
  if (!any || !Confirm(&view_, view_.settings(), settings::kAskBeforeDelete, kStrConfirmDelete,
                       kStrAskDeleteSelected))
    return 0;
  return DeletePictures(entries, DeleteMode::AsSet);
}

// Returns false with the entry untouched when the file cannot be moved. The list's row is left to
// the caller, who must remove or redraw it.
bool ListFileOperations::MoveEntry(int entryIndex, const std::string& path) {
  Catalogue& catalogue = view_.catalogue();
  ImageEntry& entry = catalogue.entry(entryIndex);
  // A copy, since entry.path is overwritten below and RenamePath still needs the old value.
  const std::string old = entry.path;
  if (MoveFileWithThumbnail(old, path) != 0) return false;
  // Recorded before entry.path changes, so the item carries the old path next to the new one. The
  // file's state is read at the new path, where the file now is.
  if (recording_) recording_->items.push_back({entry, path, {}, FileStateOf(path), {}, {}});
  entry.path = path;
  entry.isScanned = false;
  // The old path is free for a new file, the new one known: a scan must not add it twice.
  catalogue.RenamePath(old, path);
  view_.document().CatalogueChanged();
  return true;
}

void ListFileOperations::DropIfElsewhere(int position) {
  const ImageEntry& entry = view_.catalogue().entry(view_.EntryIndexAt(position));
  if (IsInDirectory(entry, view_.currentDirectory())) {
    view_.model()->RowChanged(position);
    return;
  }
  view_.RemoveItem(position);
  view_.UpdateStatusText();
}

// A position of -1 means the selection. Returns 1 when the user declines and 0 otherwise, even if
// some files could not be moved; those are reported by a message here.
int ListFileOperations::MovePictures(const std::string& directory, int position) {
  if (SameDirectory(directory, view_.currentDirectory())) return 0;
  if (!Confirm(&view_, view_.settings(), settings::kAskBeforeMove, kStrConfirmMove, kStrAskMove)) return 1;
  UndoStep step{UndoStep::Kind::Move, directory, {}};
  // Points at a local, so it must be null again before the step is moved away and the method
  // returns. There must be no early return in between.
  recording_ = &step;
  bool failed = false;
  if (position == -1) {
    const std::vector<int> selected = view_.SelectedPositions();
    std::vector<int> moved;
    moved.reserve(selected.size());
    // No row is removed inside this loop, so the positions taken beforehand stay valid; the moved
    // ones leave together afterwards. Pictures that failed keep their rows.
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
      if (MoveItemFile(directory, *it))
        moved.push_back(*it);
      else
        failed = true;
    }
    view_.RemoveItems(moved);
  } else {
    MoveOnePicture(directory, position, failed);
  }
  recording_ = nullptr;
  history_.Push(std::move(step));
  // The count of files shown is right at once, not only at the next rebuild.
  view_.UpdateStatusText();
  if (failed) ShowErrorMessage(kStrSomeNotMoved);
  return 0;
}

void ListFileOperations::MoveOnePicture(const std::string& directory, int position, bool& failed) {
  // A position outside the list is ignored and does not count as a failure.
  if (position < 0 || position >= view_.ItemCount()) return;
  if (!MoveItemFile(directory, position)) {
    failed = true;
    return;
  }
  view_.RemoveItem(position);
}

// With ten items, 9 gives {9}, 10 gives nothing, and a negative position gives the selection.
std::vector<int> ListFileOperations::PositionsToMove(int position) const {
  if (position >= 0) return position < view_.ItemCount() ? std::vector<int>{position} : std::vector<int>{};
  return view_.SelectedPositions();
}

// Moves each picture to the folder of its own newsgroup. Asks without looking at kAskBeforeMove,
// and returns 1 when the answer is not Yes.
int ListFileOperations::MoveByNewsgroup(const std::vector<GroupTarget>& targets, int position) {
  QMessageBox question(QMessageBox::NoIcon, QString::fromUtf8(LoadString(kStrConfirmMove)),
                       QString::fromUtf8(GroupMoveQuestion(targets)), QMessageBox::Yes | QMessageBox::No,
                       &view_);
  question.setObjectName(QStringLiteral("GroupMoveQuestion"));
  if (question.exec() != QMessageBox::Yes) return 1;
  bool failed = false;
  std::vector<int> moved;
  // One step to undo, whatever the folders.
  UndoStep step{UndoStep::Kind::Move, {}, {}};
  recording_ = &step;
  for (const int at : PositionsToMove(position)) {
    const std::string& group = view_.catalogue().entry(view_.EntryIndexAt(at)).newsgroup;
    const auto target = std::find_if(targets.begin(), targets.end(),
                                     [&](const GroupTarget& t) { return EqualsNoCase(t.newsgroup, group); });
    // A picture whose newsgroup has no folder among the targets stays where it is and is not
    // counted as failed.
    if (target == targets.end() || target->directory.empty()) continue;
    if (MoveItemFile(target->directory, at))
      moved.push_back(at);
    else
      failed = true;
  }
  recording_ = nullptr;
  history_.Push(std::move(step));
  // The items in one step, as any move of several takes them out.
  view_.RemoveItems(moved);
  view_.UpdateStatusText();
  if (failed) ShowErrorMessage(kStrSomeNotMoved);
  return 0;
}

// Moves the file and leaves the row in place, so a caller can go through several positions before
// removing any. The folder is remembered for the newsgroup only after the move succeeded.
bool ListFileOperations::MoveItemFile(const std::string& directory, int position) {
  const int entry = view_.EntryIndexAt(position);
  if (!MoveEntry(entry, MoveDestination(directory, view_.catalogue().entry(entry).path))) return false;
  // The group's pictures are offered this folder next time.
  if (const std::string& group = view_.catalogue().entry(entry).newsgroup; !group.empty())
    view_.settings().SetSettingString(kMoveTargetsSection, group, directory);
  return true;
}

int ListFileOperations::ShowMoveMenu(int position) {
  QMenu menu(&view_);
  menu.setObjectName(QStringLiteral("MoveMenu"));
  std::vector<std::string> groups;
  for (const int at : PositionsToMove(position))
    groups.push_back(view_.catalogue().entry(view_.EntryIndexAt(at)).newsgroup);
  // The lookup reads the folders that MoveItemFile stored under the newsgroup's name.
  const std::vector<GroupTarget> groupTargets = GroupTargetsOf(
      groups,
      [this](const std::string& group) {
        return view_.settings().GetSettingString(kMoveTargetsSection, group);
      },
      view_.currentDirectory());
  if (const std::string text = GroupMoveItemText(groupTargets); !text.empty()) {
    menu.addAction(MenuText(text))->setData(kGroupTargetsId);
    menu.addSeparator();
  }
  const MoveTargets& targets = view_.moveTargets();
  for (int i = 0; i < kMoveTargetCount; ++i) {
    const std::string& target = targets[static_cast<size_t>(i)];
    if (target.empty()) continue;
    QAction* item = menu.addAction(MenuText(target));
    // The third target, at index 2, carries id 3 and is found again below at id - 1.
    item->setData(i + 1);
    // The directory shown is listed but cannot be chosen, as MovePictures would do nothing for it.
    item->setEnabled(!SameDirectory(target, view_.currentDirectory()));
  }
  menu.addAction(QString::fromUtf8(LoadString(kStrMoreTargets)))->setData(kMoreTargetsId);

  // Under the toolbar's Move button, shown pressed while the popup is open.
  QPoint at = QCursor::pos();
  // Stays null when the toolbar or its button is not visible; the menu then opens at the mouse
  // pointer.
  QToolButton* button = nullptr;
  if (QToolBar* bar = view_.frame().FindMainToolBar(); bar && bar->isVisible()) {
    button =
        qobject_cast<QToolButton*>(bar->widgetForAction(view_.frame().router().Action(cmd::kMoveButton)));
    if (button && button->isVisible())
      at = button->mapToGlobal(QPoint(0, button->height()));
    else
      button = nullptr;
  }
  const bool wasDown = button && button->isDown();
  if (button) button->setDown(true);
  // Blocks until the menu closes and gives null when it is dismissed. The button's earlier state
  // is restored before the choice is acted on, so it does not stay pressed during a question.
  QAction* chosen = menu.exec(at);
  if (button) button->setDown(wasDown);

  if (!chosen) return 1;
  const int id = chosen->data().toInt();
  if (id == kMoreTargetsId) return BrowseAndMove(position);
  if (id == kGroupTargetsId) {
    // Several folders are sorted out by newsgroup. A single one goes the way of an ordinary move
    // and joins the recent targets.
    if (groupTargets.size() > 1) return MoveByNewsgroup(groupTargets, position);
    PromoteMoveTarget(view_.moveTargets(), groupTargets.front().directory);
    return MovePictures(groupTargets.front().directory, position);
  }
  if (id < 1 || id > kMoveTargetCount) return 1;
  // Copied, because targets refers to the very list that PromoteMoveTarget is given to change.
  const std::string target = targets[static_cast<size_t>(id - 1)];
  PromoteMoveTarget(view_.moveTargets(), target);
  // A recent target always takes the list's selection.
  return MovePictures(target, -1);
}

// The shown directory is the starting point and path receives the choice. The folder joins the
// recent targets before MovePictures asks, so it stays there even if the user then declines.
int ListFileOperations::BrowseAndMove(int position) {
  std::string path = view_.currentDirectory();
  if (!BrowseForFolder(&view_, path, kStrDirectoryToMoveTo)) return 1;
  PromoteMoveTarget(view_.moveTargets(), path);
  return MovePictures(path, position);
}

void ListFileOperations::RenameFromLabel(int position, const QString& text) {
  // Comes before the first return, so the accelerators are on again however the edit ends.
  view_.frame().EnableAccelerators(true);
  if (position < 0 || position >= view_.ItemCount()) return;
  const int entry = view_.EntryIndexAt(position);
  const bool fullPath = view_.settings().Get(settings::kFullPath) != 0;
  const std::string old = view_.catalogue().entry(entry).path;
  // Bytes the label could not show stay as they were, wherever the user did not type.
  const std::optional<std::string> typed = EditedLabelBytes(ItemLabel(old, fullPath), text);
  const RenamePlan plan = typed ? PlanRename(old, *typed, fullPath) : RenamePlan{};
  // No message and no undo step when the name stays the same.
  if (plan.kind == RenamePlan::Kind::Unchanged) return;
  UndoStep step{UndoStep::Kind::Rename, {}, {}};
  recording_ = &step;
  // A refused plan stops the evaluation before MoveEntry, so no file is touched. Refusal and a
  // failed move end in the same message.
  const bool moved = plan.kind != RenamePlan::Kind::Refused && MoveEntry(entry, plan.path);
  recording_ = nullptr;
  history_.Push(std::move(step));
  if (!moved) {
    ShowErrorMessage(kStrMoveFailed);
    view_.model()->RowChanged(position);  // the label shows the old name again
    return;
  }
  DropIfElsewhere(position);
}

// Edits the first selected picture only. The file is moved before the new texts are applied, so a
// refused or failed move leaves the whole entry as it was.
void ListFileOperations::EditProperties() {
  const int position = FirstSelected(view_);
  if (position < 0) return;
  const int entryIndex = view_.EntryIndexAt(position);
  CImagePropertiesDlg dialog(view_.catalogue().entry(entryIndex), &view_);
  if (dialog.exec() != QDialog::Accepted) return;
  const ImageEntry edited = dialog.entry();
  const std::string old = view_.catalogue().entry(entryIndex).path;
  // A path typed without its folder is taken from the picture's own folder, not from wherever
  // the program was started.
  const RenamePlan plan = PlanRename(old, edited.path, true);
  UndoStep step{UndoStep::Kind::Properties, {}, {}};
  // Taken ahead of MoveEntry, so that a change of texts alone can be recorded with the entry as it
  // was.
  const ImageEntry before = view_.catalogue().entry(entryIndex);
  recording_ = &step;
  const bool refused = plan.kind == RenamePlan::Kind::Refused ||
                       (plan.kind == RenamePlan::Kind::Move && !MoveEntry(entryIndex, plan.path));
  recording_ = nullptr;
  if (refused) {
    // The edited texts go too: the dialog's changes are one change.
    ShowErrorMessage(kStrMoveFailed);
    return;
  }
  ImageEntry& entry = view_.catalogue().entry(entryIndex);
  entry.newsgroup = edited.newsgroup;
  entry.subject = edited.subject;
  // One step whether the file moved or only the texts changed.
  if (step.items.empty() && (before.subject != entry.subject || before.newsgroup != entry.newsgroup))
    step.items.push_back({before, entry.path, {}, FileStateOf(entry.path), {}, {}});
  // The list is empty here when neither path nor texts changed. An item made by MoveEntry was
  // recorded before the new texts were set, so they are filled in now.
  if (!step.items.empty()) {
    step.items.front().subjectAfter = entry.subject;
    step.items.front().newsgroupAfter = entry.newsgroup;
  }
  history_.Push(std::move(step));
  entry.isScanned = false;
  view_.document().CatalogueChanged();
  // The typed path may lie in another directory than the one shown.
  DropIfElsewhere(position);
}

void ListFileOperations::SetWallpaper() {
  const int position = FirstSelected(view_);
  if (position < 0) return;
  const std::string path = view_.catalogue().entry(view_.EntryIndexAt(position)).path;
  int result;
  {
    // The inner block ends the wait cursor before an error message can appear.
    const WaitCursor wait;
    // The namespace is needed: inside this class the plain name would find the member function,
    // which takes no arguments.
    result = pixmere::SetWallpaper(path, view_.settings().Get(settings::kWallpaperCommand),
                                   view_.settings().Get(settings::kApplyOrientation) != 0);
  }
  if (result != 0) ShowErrorMessage(kStrWallpaperFailed);
}

}  // namespace pixmere
