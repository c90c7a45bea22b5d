#include <algorithm>

#include "base/error_message.h"
#include "catalogue/catalogue.h"
#include "frame/pixmere_doc.h"
#include "list/confirm_dialog.h"
#include "list/file_operations.h"
#include "list/picture_deletion.h"
#include "list/pixmere_view.h"
#include "resources/string_table.h"
#include "settings/settings_keys.h"
#include "settings/settings_store.h"
#include "viewer/image_view.h"
#include "viewer/navigation_scope.h"

// Deleting and moving the picture shown. The picture removed is the one shown when the command
// began, whatever a slide-show tick or the newsreader showed while it asked.

namespace pixmere {

void CImageView::DeleteShown(bool permanently) {
  SyncCurrentPosition();
  const std::string path = currentPath_;
  if (permanently
          ? !ConfirmPermanentDelete(this, 1)
          : !Confirm(this, settings_, settings::kAskBeforeDelete, kStrConfirmDelete, kStrAskDeleteThis))
    return;
  if (ended_) return;
  // Found again after the question: the list may have changed while it was open. A picture no
  // longer found takes no other item out of the list.
  const int entry = catalogue().FindByPath(path);
  const int old = entry >= 0 ? PositionOfEntry(list_, entry) : -1;
  if (old < 0) {
    ShowErrorMessage(kStrOutOfSync);
    return;
  }
  const int next = PositionAfterRemoval(list_, old);
  const int countBefore = list_.ItemCount();
  using Mode = ListFileOperations::DeleteMode;
  // A picture that stayed (the Trash refused it, and the user kept it) stays shown.
  if (list_.fileOperations().DeletePictures({entry}, permanently ? Mode::ForGood : Mode::AsSet) == 0 ||
      ended_)
    return;
  // The list changed otherwise while a question about the Trash was open: go on from the row the
  // picture had.
  const int count = list_.ItemCount();
  ShowAfterRemoval(old, count == countBefore - 1 ? next : std::min(old, count - 1));
}

void CImageView::MoveShown(bool browse) {
  const int entry = SyncCurrentPosition();
  const int old = currentPosition_;
  const int countBefore = list_.ItemCount();
  const int next = PositionAfterRemoval(list_, old);
  ListFileOperations& files = list_.fileOperations();
  holdSelection_ = true;
  const int declined = browse ? files.BrowseAndMove(old) : files.ShowMoveMenu(old);
  holdSelection_ = false;
  if (ended_) return;
  // Nothing moved, or not the picture shown (the target was the directory shown, or the popup's
  // recent target took another selection): the view stays, its selection catching up with any
  // tick that came meanwhile.
  const bool stillListed = entry >= 0 ? PositionOfEntry(list_, entry) >= 0 : list_.ItemCount() == countBefore;
  if (declined != 0 || stillListed) {
    Resync();
    if (currentPosition_ != old && old < list_.ItemCount()) FollowSelection(list_, old, currentPosition_);
    UpdateStatusLine();
    return;
  }
  // A recent target takes the whole selection: when more than the shown picture left, the view
  // goes on from the row the shown one had.
  const int count = list_.ItemCount();
  ShowAfterRemoval(old, count == countBefore - 1 ? next : std::min(old, count - 1));
}

void CImageView::UndoLastStep() {
  ListFileOperations& files = list_.fileOperations();
  const UndoStep* step = files.history().Last();
  if (!step) return;
  std::vector<std::string> paths;
  for (const UndoItem& item : step->items) paths.push_back(item.before.path);
  files.Undo();
  if (ended_) return;
  // The list took the pictures back into their sorted places; the first of them still listed
  // (one brought back under a free name is not found by its old one) is shown.
  for (const std::string& path : paths) {
    const int entry = catalogue().FindByPath(path);
    const int position = entry >= 0 ? PositionOfEntry(list_, entry) : -1;
    if (position < 0) continue;
    Resync();  // the row the picture shown has now, for the selection to follow from
    BeginStep();
    GoTo(position);
    return;
  }
  // Nothing of the step came back into this list: the picture shown stays, or, moved away by
  // the Undo, the one that took its row.
  const int entry = catalogue().FindByPath(currentPath_);
  if (entry >= 0 && PositionOfEntry(list_, entry) >= 0) {
    Resync();
    UpdateStatusLine();
    return;
  }
  ShowAfterRemoval(currentPosition_, currentPosition_);
}

void CImageView::ShowAfterRemoval(int old, int next) {
  const int count = list_.ItemCount();
  if (next >= count) next = count - 1;
  if (next < 0) {
    document().CloseImageView();
    return;
  }
  BeginStep();
  currentPosition_ = next;
  ShowEntry(list_.EntryIndexAt(next), old);
  Repaint();
}

}  // namespace pixmere
