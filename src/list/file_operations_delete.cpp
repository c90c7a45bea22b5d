#include "base/error_message.h"
#include "catalogue/catalogue.h"
#include "frame/pixmere_doc.h"
#include "list/confirm_dialog.h"
#include "list/delete_texts.h"
#include "list/file_operations.h"
#include "list/file_work.h"
#include "list/list_model.h"
#include "list/list_rules.h"
#include "list/picture_deletion.h"
#include "list/pixmere_view.h"
#include "list/trash.h"
#include "resources/string_table.h"
#include "settings/settings_keys.h"
#include "settings/settings_store.h"

// Deleting pictures: to the Trash as the desktop has it, or for good when asked, on a worker so
// that ten thousand of them keep the window answering.

namespace pixmere {

int ListFileOperations::DeletePictures(const std::vector<int>& entryIndices, DeleteMode mode) {
  Catalogue& catalogue = view_.catalogue();
  std::vector<int> entries;
  std::vector<std::string> paths;
  for (const int index : entryIndices) {
    if (index < 0 || index >= catalogue.count()) continue;
    const ImageEntry& entry = catalogue.entry(index);
    if (entry.isDeleted || entry.isProtected) continue;  // protected pictures are never touched
    entries.push_back(index);
    paths.push_back(entry.path);
  }
  if (entries.empty()) return 0;

  const bool toTrash = mode == DeleteMode::AsSet && view_.settings().Get(settings::kUseTrash) != 0;
  std::vector<int> gone;
  std::vector<size_t> forGood;  // indices into entries, to delete permanently
  UndoStep step;
  step.kind = UndoStep::Kind::Delete;
  if (toTrash) {
    std::vector<TrashOutcome> outcomes;
    RunFileWork(view_, "Moving pictures to the Trash", paths.size(),
                [&](std::atomic<size_t>& done) { outcomes = MoveToTrash(paths, done); });
    std::string reason;
    std::vector<size_t> stuck;
    for (size_t i = 0; i < outcomes.size(); ++i) {
      TrashOutcome& outcome = outcomes[i];
      switch (outcome.status) {
        case TrashOutcome::Status::Trashed:
          gone.push_back(entries[i]);
          step.items.push_back({catalogue.entry(entries[i]),
                                std::move(outcome.inTrash),
                                std::move(outcome.info),
                                outcome.left,
                                {},
                                {}});
          break;
        case TrashOutcome::Status::Vanished:
          gone.push_back(entries[i]);  // gone already: its entry goes as the Part has it
          break;
        case TrashOutcome::Status::CannotTrash:
          if (reason.empty()) reason = outcome.reason;
          stuck.push_back(i);
          break;
      }
    }
    // Nothing is deleted for good without the user's word, whatever "Ask Before Delete" says.
    if (!stuck.empty() && AskYesNo(&view_, CannotTrashQuestion(static_cast<int>(stuck.size()), reason)))
      forGood = std::move(stuck);
  } else {
    for (size_t i = 0; i < entries.size(); ++i) forGood.push_back(i);
  }

  int notDeleted = 0;
  if (!forGood.empty()) {
    std::vector<std::string> doomed;
    for (const size_t i : forGood) doomed.push_back(paths[i]);
    std::vector<bool> deleted;
    RunFileWork(view_, "Deleting pictures", doomed.size(),
                [&](std::atomic<size_t>& done) { deleted = DeleteForGood(doomed, done); });
    for (size_t k = 0; k < forGood.size(); ++k) {
      if (deleted[k])
        gone.push_back(entries[forGood[k]]);
      else
        ++notDeleted;  // it is still there: its item stays
    }
    // What came before cannot be taken back in order any more.
    history_.Clear();
  }

  for (const int index : gone) catalogue.MarkEntryDeleted(index);
  if (!gone.empty()) view_.document().CatalogueChanged();
  // All the items in one step: one at a time costs a pass over the list for each.
  view_.RemoveItems(view_.PositionsOfEntries(gone));
  // Items the filter field hides go too.
  if (view_.model()->filtered())
    for (const int index : gone) view_.RemoveEntryItem(index);
  // The image view walks the selection as it stands: only the list's own delete selects anew.
  const int focused = view_.FocusedPosition();
  if (focused >= 0 && !view_.document().imageView()) view_.SelectItem(focused);
  view_.UpdateStatusText();
  history_.Push(std::move(step));
  ReportTrashed(static_cast<int>(gone.size()), toTrash);
  if (notDeleted > 0) ShowMessageText(NotDeletedText(notDeleted));
  return static_cast<int>(gone.size());
}

void ListFileOperations::DeleteSelected(bool permanently) {
  std::vector<int> entries;
  for (const int position : view_.SelectedPositions())
    if (!IsProtected(view_, position)) entries.push_back(view_.EntryIndexAt(position));
  if (entries.empty()) return;
  if (permanently) {
    // Always asked: nothing brings these back.
    if (!ConfirmPermanentDelete(&view_, static_cast<int>(entries.size()))) return;
  } else if (!Confirm(&view_, view_.settings(), settings::kAskBeforeDelete, kStrConfirmDelete,
                      kStrAskDeleteSelected)) {
    return;
  }
  DeletePictures(entries, permanently ? DeleteMode::ForGood : DeleteMode::AsSet);
}

}  // namespace pixmere
