/*
 * Works out target paths as plain strings; only the drop rule looks at the disk, and nothing here
 * moves a file. Renames and drops share one name check, and a drop builds its target the way a
 * move does.
 */
#include "list/file_rules.h"

#include <sys/stat.h>

#include "base/ascii_case.h"
#include "base/file_helpers.h"
#include "pictures/thumbnail_files.h"

namespace pixmere {
namespace {

bool IsPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != "..";
}

}  // namespace

void PromoteMoveTarget(MoveTargets& targets, const std::string& directory) {
  // Without a match the last slot counts as found, so the shift overwrites the oldest target.
  int found = kMoveTargetCount - 1;
  for (int i = 0; i < kMoveTargetCount; ++i) {
    if (EqualsNoCase(targets[static_cast<size_t>(i)], directory)) {
      found = i;
      break;
    }
  }
  // Runs downwards so that each slot is read before it is overwritten: with found at 2, slot 1
  // goes to 2, then 0 to 1.
  for (int i = found; i > 0; --i)
    targets[static_cast<size_t>(i)] = std::move(targets[static_cast<size_t>(i - 1)]);
  targets[0] = directory;
}

std::string MoveDestination(const std::string& directory, const std::string& source) {
  std::string destination = directory;
  if (destination.empty() || destination.back() != '/') destination += '/';
  return destination + FileNameOf(source);
}

RenamePlan PlanRename(const std::string& oldPath, const std::string& typed, bool fullPath) {
  RenamePlan plan;
  const std::string name = FileNameOf(typed);
  if (!IsPlainName(name)) return plan;
  // For /a/b.jpg, typing c/d.jpg gives /a/d.jpg here and /a/c/d.jpg below.
  if (!fullPath)
    plan.path = DirectoryOf(oldPath, true) + name;
  else
    plan.path = typed.front() == '/' ? typed : DirectoryOf(oldPath, true) + typed;
  plan.kind = plan.path == oldPath ? RenamePlan::Kind::Unchanged : RenamePlan::Kind::Move;
  return plan;
}

std::optional<std::string> DropDestination(const std::string& currentDirectory, const std::string& dropped) {
  const std::string name = FileNameOf(dropped);
  if (!IsPlainName(name) || IsThumbnailName(name) || currentDirectory.empty()) return std::nullopt;
  std::string target = MoveDestination(currentDirectory, dropped);
  if (target == dropped) return std::nullopt;
  struct stat st;
  // stat follows symbolic links, so a link to a regular file is accepted.
  if (::stat(dropped.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return target;
}

}  // namespace pixmere
