#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Moving by newsgroup: the folder to which a picture of each newsgroup was moved last, kept in
// the settings hive under "Move Targets" (one text value per newsgroup, named by it), offered as
// the first item of the Move popup. Plain functions; the list reads and writes the hive.

namespace pixmere {

inline constexpr const char* kMoveTargetsSection = "Move Targets";

struct GroupTarget {
  std::string newsgroup;
  std::string directory;  // "" when none is known: the group's pictures stay where they are
};

// The distinct newsgroups of the pictures to move, in their order, each with folderOf's answer;
// a folder that is the directory shown counts as none (its pictures are there already), and so
// does the empty newsgroup of a picture the newsreader did not announce.
std::vector<GroupTarget> GroupTargetsOf(const std::vector<std::string>& newsgroups,
                                        const std::function<std::string(const std::string&)>& folderOf,
                                        const std::string& currentDirectory);

// No group has a folder.
bool NoGroupTarget(const std::vector<GroupTarget>& targets);

// The popup's first item: one group, "To /data/cats (alt.binaries.pictures.cats)"; several,
// "To the Folders of Their Newsgroups (N)". "" when no group has a folder.
std::string GroupMoveItemText(const std::vector<GroupTarget>& targets);

// The one question before pictures of several groups go: a line per group, its folder or that
// its pictures stay.
std::string GroupMoveQuestion(const std::vector<GroupTarget>& targets);

}  // namespace pixmere
