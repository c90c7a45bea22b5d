#pragma once

#include <string>
#include <vector>

#include "list/undo_history.h"

// Undo in the picture list: records the deletes to the Trash, moves, renames and properties
// changes of the list and the image view, and takes the last one back, as one step for all its
// pictures: each file back at its path (from the Trash, or from where it was moved; under a free
// name when a file has taken its own), its record as it was, and the list showing it again.
// Owned by the list's file operations; GUI thread only.

namespace pixmere {

class CPixmereView;

class ListUndo {
 public:
  explicit ListUndo(CPixmereView& view) : view_(view) {}

  // The entries' pictures went to the Trash, at the places given ("" for one deleted for good,
  // which cannot come back). The entries still hold their records.
  void RecordDelete(const std::vector<int>& entries, const std::vector<std::string>& trashed);
  void Record(UndoStep step) { history_.Push(std::move(step)); }
  // A delete for good: what came before cannot be taken back in order any more.
  void Forget() { history_.Clear(); }

  bool CanUndo() const { return !history_.empty(); }
  // The command's text for the step Undo takes back.
  std::string Text() const;
  void Undo();

 private:
  // The picture back at its place, or under a free name there: where it is now, or "" when it
  // could not come back.
  std::string BringBack(const UndoStep& step, const UndoStep::Picture& picture);

  CPixmereView& view_;
  UndoHistory history_;
  std::vector<std::string> renamed_;
  std::vector<std::string> lost_;
};

}  // namespace pixmere
