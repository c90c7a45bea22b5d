/*
 * Works out where each newsgroup's pictures would go and words the menu item and the question from
 * that one list of targets. An empty directory means "stays here" throughout, so the texts need no
 * other flag.
 */
#include "list/newsgroup_targets.h"

#include <algorithm>

#include "base/ascii_case.h"
#include "base/file_helpers.h"

namespace pixmere {

std::vector<GroupTarget> GroupTargetsOf(const std::vector<std::string>& newsgroups,
                                        const std::function<std::string(const std::string&)>& folderOf,
                                        const std::string& currentDirectory) {
  std::vector<GroupTarget> targets;
  for (const std::string& group : newsgroups) {
    // Group names are compared without regard to case; the spelling met first is the one kept and
    // shown.
    const bool listed = std::any_of(targets.begin(), targets.end(), [&](const GroupTarget& target) {
      return EqualsNoCase(target.newsgroup, group);
    });
    if (listed) continue;
    // folderOf is never asked about the empty newsgroup.
    std::string folder = group.empty() ? std::string() : folderOf(group);
    if (!folder.empty() && IsSameDirectory(folder, currentDirectory)) folder.clear();
    targets.push_back({group, std::move(folder)});
  }
  return targets;
}

bool NoGroupTarget(const std::vector<GroupTarget>& targets) {
  return std::none_of(targets.begin(), targets.end(),
                      [](const GroupTarget& target) { return !target.directory.empty(); });
}

std::string GroupMoveItemText(const std::vector<GroupTarget>& targets) {
  if (NoGroupTarget(targets)) return {};
  // A single target surely has a folder here, since NoGroupTarget has ruled out the other case.
  if (targets.size() == 1) return "To " + targets.front().directory + " (" + targets.front().newsgroup + ")";
  // The number counts all the groups, also those whose pictures stay.
  return "To the Folders of Their Newsgroups (" + std::to_string(targets.size()) + ")";
}

std::string GroupMoveQuestion(const std::vector<GroupTarget>& targets) {
  std::string text = "Move each picture to the folder of its newsgroup?\n";
  for (const GroupTarget& target : targets) {
    const std::string group = target.newsgroup.empty() ? std::string("(no newsgroup)") : target.newsgroup;
    text += "\n" + group + ": " + (target.directory.empty() ? std::string("stays here") : target.directory);
  }
  return text;
}

}  // namespace pixmere
