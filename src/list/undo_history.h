#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "catalogue/image_entry.h"
#include "pictures/picture_restore.h"

// What Undo can take back: the last deletes to the Trash, moves, renames and properties changes,
// each one step for all the pictures it touched, most recent last, within the running browser.
// The texts of the Edit menu's item and of Undo's report are rules here too. Owned by the
// picture list's file operations; GUI thread only.

namespace pixmere {

struct UndoItem {
  // The catalogue record as it was before the operation, its path where the picture was.
  ImageEntry before;
  // Where the file is now: in the Trash's files folder, or where it was moved or renamed to.
  std::string now;
  // A picture in the Trash: its .trashinfo record, removed when the picture comes back.
  std::string trashInfo;
  // The file at now as the operation left it; a picture changed since is left as it is.
  FileState left;
  // Properties: the record's texts as the dialog left them (only undone while still so).
  std::string subjectAfter;
  std::string newsgroupAfter;
};

struct UndoStep {
  enum class Kind { Delete, Move, Rename, Properties };
  Kind kind = Kind::Delete;
  // The folder a move went to, for the menu text (empty for a move by newsgroup, to several).
  std::string target;
  std::vector<UndoItem> items;
};

class UndoHistory {
 public:
  static constexpr size_t kDepth = 20;

  // A step with no items is not kept. Beyond kDepth the oldest goes.
  void Push(UndoStep step);
  // A permanent delete: nothing before it can be taken back in order.
  void Clear() { steps_.clear(); }
  bool empty() const { return steps_.empty(); }
  size_t size() const { return steps_.size(); }
  // The step Undo takes back next; null when there is none.
  const UndoStep* Last() const { return steps_.empty() ? nullptr : &steps_.back(); }
  UndoStep TakeLast();

 private:
  std::deque<UndoStep> steps_;
};

// The Edit menu's item: "&Undo" with nothing to undo, else "&Undo Delete of 12 Pictures",
// "&Undo Move of 3 Pictures to /data/keep", "&Undo Rename of a.jpg" (one picture is named).
// '&' in a name is doubled, so that it is no mnemonic.
std::string UndoMenuText(const UndoStep* step);

// What an Undo could not do, one list of names per reason.
struct UndoReport {
  std::vector<std::string> changed;  // changed or gone since the step: left as they are
  std::vector<std::string> lost;     // could not be brought back (their Trash is not there)
  std::vector<std::pair<std::string, std::string>> renamed;  // name taken: old name, new name
  bool empty() const { return changed.empty() && lost.empty() && renamed.empty(); }
};

// The message shown after an Undo with something to say; "" when there is nothing.
std::string UndoReportText(const UndoReport& report);

}  // namespace pixmere
