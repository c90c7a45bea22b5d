/*
 * Tables of cases drive the rules that turn a chosen folder, a typed name or a dropped file into a
 * destination path. The move and rename tests pass literal paths and create nothing on disk.
 * DropTest first builds a small directory tree, because its cases need an existing file, a folder
 * and a missing file to tell apart.
 */
#include "list/file_rules.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "../catalogue/temp_files.h"

namespace pixmere {
namespace {

// Slots past the given names keep their default value, so a short list compares equal to one
// filled by promotion. The names must not outnumber the slots, as the index is not checked.
MoveTargets Targets(std::initializer_list<const char*> names) {
  MoveTargets targets;
  size_t i = 0;
  for (const char* name : names) targets[i++] = name;
  return targets;
}

// Promotion shifts only what stood ahead of the chosen target: with "/2" picked, "/0" and "/1"
// move down one while "/3" to "/9" stay put. A match in another letter case takes the new
// spelling.
TEST(MoveTargets, ANewTargetPushesOutTheTenthAKnownOneMovesToTheFront) {
  struct Case {
    const char* what;
    MoveTargets before;
    const char* chosen;
    MoveTargets after;
  } cases[] = {
      {"new into a full list", Targets({"/0", "/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8", "/9"}), "/new",
       Targets({"/new", "/0", "/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8"})},
      {"the third to the front", Targets({"/0", "/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8", "/9"}), "/2",
       Targets({"/2", "/0", "/1", "/3", "/4", "/5", "/6", "/7", "/8", "/9"})},
      {"known in other letter case", Targets({"/a", "/Pics", "/c"}), "/pics", Targets({"/pics", "/a", "/c"})},
      {"the first stays", Targets({"/a", "/b"}), "/a", Targets({"/a", "/b"})},
      {"into an empty list", Targets({}), "/a", Targets({"/a"})},
      {"the tenth to the front", Targets({"/0", "/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8", "/9"}), "/9",
       Targets({"/9", "/0", "/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8"})},
  };
  for (const Case& c : cases) {
    // Promotion edits the list in place, so each case works on a copy of its const row.
    MoveTargets targets = c.before;
    PromoteMoveTarget(targets, c.chosen);
    EXPECT_EQ(targets, c.after) << c.what;
  }
}

TEST(FilePaths, MoveDestinationKeepsTheNameAsItIs) {
  EXPECT_EQ(MoveDestination("/dl/New", "/dl/pics/Cat.JPG"), "/dl/New/Cat.JPG");
  // A folder that already ends in a slash gets no second one: "/" gives "/a.jpg", not "//a.jpg".
  EXPECT_EQ(MoveDestination("/", "/dl/a.jpg"), "/a.jpg");
  EXPECT_EQ(MoveDestination("/dl/", "/x/a.jpg"), "/dl/a.jpg");
}

TEST(FilePaths, RenamePlans) {
  using Kind = RenamePlan::Kind;
  struct Case {
    const char* typed;
    // Decides whether a typed directory counts: "/dl/other/pic.jpg" is Unchanged when false, since
    // only "pic.jpg" is kept, and a Move when true.
    bool fullPath;
    Kind kind;
    const char* path;
  } cases[] = {
      {"New.JPG", false, Kind::Move, "/dl/pics/New.JPG"},  // the letter case as typed
      {"pic.jpg", false, Kind::Unchanged, "/dl/pics/pic.jpg"},
      {"Pic.jpg", false, Kind::Move, "/dl/pics/Pic.jpg"},  // another file on Linux
      {"", false, Kind::Refused, ""},
      {"sub/a.jpg", false, Kind::Move, "/dl/pics/a.jpg"},  // the folder part ignored, the name kept
      {"/dl/other/pic.jpg", false, Kind::Unchanged, "/dl/pics/pic.jpg"},
      {"sub/", false, Kind::Refused, ""},
      {"sub/..", false, Kind::Refused, ""},
      {"..", false, Kind::Refused, ""},
      {".", false, Kind::Refused, ""},
      {"/dl/other/pic.jpg", true, Kind::Move, "/dl/other/pic.jpg"},
      {"b.jpg", true, Kind::Move, "/dl/pics/b.jpg"},  // relative to the picture's directory
      {"sub/b.jpg", true, Kind::Move, "/dl/pics/sub/b.jpg"},
      {"/dl/pics/", true, Kind::Refused, ""},
      {"/dl/pics/..", true, Kind::Refused, ""},
      {"", true, Kind::Refused, ""},
  };
  for (const Case& c : cases) {
    const RenamePlan plan = PlanRename("/dl/pics/pic.jpg", c.typed, c.fullPath);
    EXPECT_EQ(plan.kind, c.kind) << "'" << c.typed << "' full path " << c.fullPath;
    // The path of a refused plan is not compared, so the empty strings in those rows are mere
    // filler.
    if (plan.kind != Kind::Refused) {
      EXPECT_EQ(plan.path, c.path) << c.typed;
    }
  }
}

class DropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = dir_.path();
    ::mkdir((root_ + "/here").c_str(), 0700);
    ::mkdir((root_ + "/there").c_str(), 0700);
    ::mkdir((root_ + "/there/folder").c_str(), 0700);
    // Written after the folders, which must exist first.
    for (const char* name : {"/there/a.jpg", "/there/a.jpg.thu", "/here/b.jpg"})
      testing::WriteFile(root_ + name, "x");
  }
  pixmere::testing::TempDir dir_;
  std::string root_;
};

TEST_F(DropTest, OnlyFilesFromElsewhereAreTaken) {
  const std::string here = root_ + "/here";
  EXPECT_EQ(DropDestination(here, root_ + "/there/a.jpg"), here + "/a.jpg");
  // The .thu file and b.jpg both exist, so absence cannot be what refuses them.
  for (const std::string& refused :
       {root_ + "/there/a.jpg.thu", root_ + "/there/folder", root_ + "/there/..", root_ + "/there/",
        root_ + "/there/missing.jpg", here + "/b.jpg", std::string("/dev/null")})
    EXPECT_FALSE(DropDestination(here, refused)) << refused;
  // The same source was accepted above, so only the empty directory can cause this refusal.
  EXPECT_FALSE(DropDestination("", root_ + "/there/a.jpg"));
}

}  // namespace
}  // namespace pixmere
