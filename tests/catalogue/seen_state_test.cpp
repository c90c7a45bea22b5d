/*
 * Checks how marks for seen pictures are kept in a file, how they follow moves, and what happens
 * when the file is damaged or locked. Most tests write through one SeenState, let it be destroyed,
 * and ask a new one on the same path, so that the answers come from the file and not from memory.
 * The last test covers the Catalogue callbacks that report moved and dropped paths.
 */
#include "catalogue/seen_state.h"

#include <gtest/gtest.h>
#include <sys/file.h>

#include "catalogue/catalogue.h"
#include "temp_files.h"

namespace pixmere {
namespace {

using testing::TempDir;

TEST(SeenState, KeptInItsFileAcrossRunsIgnoringLetterCase) {
  TempDir dir;
  const std::string file = dir / SeenState::kFileName;
  {
    SeenState seen(file);
    EXPECT_FALSE(seen.memoryOnly());
    EXPECT_FALSE(seen.IsSeen("/d/A.jpg"));
    EXPECT_TRUE(seen.MarkSeen("/d/A.jpg"));
    EXPECT_FALSE(seen.MarkSeen("/d/a.JPG"));  // the same picture
    seen.MarkAllSeen({"/d/b.jpg", "/d/c.jpg", "/d/b.jpg"});
  }
  SeenState again(file);
  EXPECT_TRUE(again.IsSeen("/d/a.jpg"));
  EXPECT_TRUE(again.IsSeen("/D/C.JPG"));
  EXPECT_FALSE(again.IsSeen("/d/x.jpg"));
  // Both spellings of a.jpg count once, and so does the repeated b.jpg: a, b and c make 3.
  EXPECT_EQ(again.seenCount(), 3u);
}

TEST(SeenState, FollowsMovesAndForgets) {
  TempDir dir;
  const std::string file = dir / SeenState::kFileName;
  {
    SeenState seen(file);
    seen.MarkSeen("/d/a.jpg");
    seen.MarkSeen("/d/old.jpg");
    seen.Moved("/d/a.jpg", "/e/A.jpg");
    // A new picture moved onto the name of a seen one is new where it lands.
    seen.Moved("/d/new.jpg", "/d/old.jpg");
    seen.MarkSeen("/d/gone.jpg");
    seen.Forget("/d/GONE.jpg");
    // Forgetting a path that was never marked is allowed and changes nothing.
    seen.Forget("/d/never.jpg");
  }
  SeenState again(file);
  EXPECT_FALSE(again.IsSeen("/d/a.jpg"));
  EXPECT_TRUE(again.IsSeen("/e/a.jpg"));
  EXPECT_FALSE(again.IsSeen("/d/old.jpg"));
  EXPECT_FALSE(again.IsSeen("/d/gone.jpg"));
  // Only /e/A.jpg is left: the mark of a.jpg moved there, old.jpg lost its mark to the unseen
  // picture that took its name, and gone.jpg was forgotten in another letter case.
  EXPECT_EQ(again.seenCount(), 1u);
}

TEST(SeenState, ADamagedOrForeignFileIsMadeAgain) {
  // The second sample begins with a genuine SQLite header, so looking at the first 16 bytes is not
  // enough to reject it. Its length is explicit because of the NUL inside.
  for (const std::string& bytes : {std::string("not a database at all, just some text\n"),
                                   std::string("SQLite format 3\0garbage garbage garbage", 40)}) {
    TempDir dir;
    const std::string file = dir / SeenState::kFileName;
    testing::WriteFile(file, bytes);
    {
      SeenState seen(file);
      EXPECT_FALSE(seen.memoryOnly());
      EXPECT_EQ(seen.seenCount(), 0u);
      seen.MarkSeen("/d/a.jpg");
    }
    EXPECT_TRUE(SeenState(file).IsSeen("/d/a.jpg"));
  }
}

TEST(SeenState, AFileHeldByAnotherBrowserIsReadAndLeftAlone) {
  TempDir dir;
  const std::string file = dir / SeenState::kFileName;
  // This temporary is destroyed at the end of the statement, before the lock below is taken.
  SeenState(file).MarkSeen("/d/a.jpg");
  // A flock belongs to the open file description, so a lock on this separate descriptor can play
  // the other browser within one process.
  const int held = ::open(file.c_str(), O_RDWR);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  ::testing::internal::CaptureStderr();
  {
    SeenState second(file);
    EXPECT_TRUE(second.memoryOnly());
    EXPECT_TRUE(second.IsSeen("/d/a.jpg"));
    EXPECT_TRUE(second.MarkSeen("/d/b.jpg"));
    EXPECT_TRUE(second.IsSeen("/d/b.jpg"));
    second.Forget("/d/a.jpg");
  }
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("in use by another browser"), std::string::npos) << said;
  EXPECT_EQ(said.find('\n'), said.size() - 1) << said;  // one line
  ::close(held);
  // With the lock released, the file shows neither the mark for b.jpg nor the forgetting of a.jpg:
  // both stayed in the memory of `second`.
  SeenState after(file);
  EXPECT_TRUE(after.IsSeen("/d/a.jpg"));
  EXPECT_FALSE(after.IsSeen("/d/b.jpg"));
}

TEST(SeenState, TheCatalogueTellsOfMovesAndDroppedEntries) {
  TempDir dir;
  Catalogue catalogue(dir.dir());
  std::vector<std::string> told;
  catalogue.pathMoved = [&](std::string_view from, std::string_view to) {
    told.push_back(std::string(from) + ">" + std::string(to));
  };
  catalogue.entryDropped = [&](const std::string& path) { told.push_back("-" + path); };
  testing::WriteFile(dir / "a.jpg", "x");
  testing::WriteFile(dir / "b.jpg", "x");
  testing::WriteFile(dir / "other.jpg", "x");  // an empty directory would be taken for a drive not mounted
  ImageEntry a;
  a.path = dir / "a.jpg";
  ImageEntry b;
  b.path = dir / "b.jpg";
  const int ia = catalogue.AddEntry(a);
  const int ib = catalogue.AddEntry(b);
  catalogue.RenamePath(a.path, dir / "z.jpg");
  catalogue.DeleteEntryFile(ib);
  ::unlink((dir / "a.jpg").c_str());
  catalogue.MarkMissingEntries(dir.path(), {ia});
  // The order is that of the calls: rename, delete, then the missing file. The last item names
  // a.jpg and not z.jpg, so entry `ia` is still reported under its old path after RenamePath.
  EXPECT_EQ(told, (std::vector<std::string>{a.path + ">" + dir / "z.jpg", "-" + b.path, "-" + a.path}));
}

}  // namespace
}  // namespace pixmere
