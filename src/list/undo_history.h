#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "catalogue/image_entry.h"

// What Undo can take back: the last deletes to the Trash, moves, renames and properties changes,
// each one step for all the pictures it touched, with what is needed to put each back. Plain
// rules; the list's undo carries them out. Kept for the running browser only.

namespace pixmere {

struct UndoStep {
  enum class Kind { Delete, Move, Rename, Properties };
  struct Picture {
    ImageEntry before;  // the record as it was, its path where the picture was
    std::string now;    // where the file is now: in the Trash, or where it was moved
  };
  Kind kind = Kind::Delete;
  std::string directory;  // a move's target
  std::vector<Picture> pictures;
};

class UndoHistory {
 public:
  static constexpr size_t kDepth = 20;

  // A step of no pictures is none; beyond the depth the oldest goes.
  void Push(UndoStep step);
  // Nothing can be taken back any more (after a delete for good).
  void Clear() { steps_.clear(); }
  bool empty() const { return steps_.empty(); }
  const UndoStep& last() const { return steps_.back(); }
  UndoStep Pop();

 private:
  std::deque<UndoStep> steps_;
};

// The Undo command's text: "Undo Delete of 12 Pictures", "Undo Move of 3 Pictures to /data/keep",
// "Undo Rename of a.jpg", "Undo Properties of a.jpg".
std::string UndoText(const UndoStep& step);

// A name for a picture coming back where a file has its name: "name (2).jpg", "name (3).jpg" and
// so on, the first one not taken.
std::string FreeName(const std::string& path, const std::function<bool(const std::string&)>& taken);

}  // namespace pixmere
