#pragma once

#include <array>
#include <optional>
#include <string>

// The path rules of the list's file operations: where a moved, renamed or dropped picture goes,
// and the order of the recent move targets. Names keep the letter case they have or were typed
// in: Linux file names are case-sensitive.

namespace pixmere {

// General/"MoveDirMRU0".."MoveDirMRU9": recent move targets, most recent first; "" is unused.
inline constexpr int kMoveTargetCount = 10;
using MoveTargets = std::array<std::string, kMoveTargetCount>;

// directory goes to the front. A target already listed (ignoring case) moves there from its
// place, the others keeping their order; a new one pushes out the tenth.
void PromoteMoveTarget(MoveTargets& targets, const std::string& directory);

// directory + '/' + the source's file name, as it is spelled (a directory given with its final
// '/' gets no second one).
std::string MoveDestination(const std::string& directory, const std::string& source);

// A name typed in place over a picture's label.
struct RenamePlan {
  enum class Kind {
    Refused,    // nothing to rename to: the rename fails
    Unchanged,  // the same path as before: nothing to do
    Move,       // move the picture to path
  };
  Kind kind = Kind::Refused;
  std::string path;
};

// With "Full Path" off the text names a file in the picture's own directory: a folder part typed
// before its last component is ignored. With it on the text is the whole new path; a relative one is taken
// from the picture's directory. An empty name, "." and ".." are refused.
RenamePlan PlanRename(const std::string& oldPath, const std::string& typed, bool fullPath);

// Where a file dropped on the list showing currentDirectory goes: MoveDestination, or nothing
// for a name that is empty, "." or "..", a thumbnail (".thu") and a file already in the
// directory. Whether it is a file at all is asked of the file system: a directory, a device, a
// missing path give nothing.
std::optional<std::string> DropDestination(const std::string& currentDirectory, const std::string& dropped);

}  // namespace pixmere
