/*
 * Checks how a list of newsgroup names becomes a list of target folders and which texts follow
 * from it. Each case sends its groups through the same folder lookup, then compares folders, menu
 * text and the no-target check on one result.
 */
#include "list/newsgroup_targets.h"

#include <gtest/gtest.h>

#include <map>

namespace pixmere {
namespace {

TEST(GroupTargets, EachGroupOnceWithItsFolderAndTheTexts) {
  const std::map<std::string, std::string> known{
      {"alt.cats", "/data/cats"}, {"alt.dogs", "/data/dogs"}, {"alt.here", "/dl/"}};
  // An unknown group yields an empty string, so alt.birds and the empty group name both end as a
  // target without a folder.
  const auto folderOf = [&](const std::string& group) {
    const auto it = known.find(group);
    return it == known.end() ? std::string() : it->second;
  };
  struct Case {
    std::vector<std::string> groups;
    std::vector<std::string> folders;  // by group, in order of first appearance
    const char* item;
  } cases[] = {
      {{}, {}, ""},
      {{"alt.cats"}, {"/data/cats"}, "To /data/cats (alt.cats)"},
      {{"alt.cats", "ALT.CATS", "alt.cats"}, {"/data/cats"}, "To /data/cats (alt.cats)"},
      {{"alt.birds"}, {""}, ""},
      {{""}, {""}, ""},          // a picture the newsreader never announced
      {{"alt.here"}, {""}, ""},  // its folder is the directory shown
      {{"alt.dogs", "alt.birds", "alt.cats", "alt.dogs"},
       {"/data/dogs", "", "/data/cats"},
       "To the Folders of Their Newsgroups (3)"},
      {{"alt.birds", "alt.here"}, {"", ""}, ""},
  };
  for (const Case& c : cases) {
    // The directory shown is passed as /dl while alt.here maps to /dl/, so a trailing slash must
    // not make them differ.
    const std::vector<GroupTarget> targets = GroupTargetsOf(c.groups, folderOf, "/dl");
    ASSERT_EQ(targets.size(), c.folders.size());
    for (size_t i = 0; i < targets.size(); ++i) EXPECT_EQ(targets[i].directory, c.folders[i]) << i;
    // The number counts targets, not pictures: four names with alt.dogs twice give 3, alt.birds
    // included although it has no folder.
    EXPECT_EQ(GroupMoveItemText(targets), c.item);
    EXPECT_EQ(NoGroupTarget(targets), std::string(c.item).empty());
  }
  EXPECT_EQ(GroupMoveQuestion(GroupTargetsOf({"alt.cats", ""}, folderOf, "/dl")),
            "Move each picture to the folder of its newsgroup?\n\nalt.cats: /data/cats\n(no newsgroup): "
            "stays here");
}

}  // namespace
}  // namespace pixmere
