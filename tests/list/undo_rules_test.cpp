/*
 * Checks the rules behind delete and undo without a window: the wording of menus and questions,
 * the depth of the history, the choice of a free file name, and how a file is moved back or
 * recognised as changed. The text and history tests build their steps in memory, with paths that
 * need not exist. The MoveBack and FileStateOf tests work on real files in a temporary directory.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>

#include "../catalogue/temp_files.h"
#include "list/delete_texts.h"
#include "list/undo_history.h"
#include "pictures/picture_restore.h"

namespace pixmere {
namespace {

// Fills in the kind, the target and the old path of each item; whatever else an item holds keeps
// its default.
UndoStep Step(UndoStep::Kind kind, std::vector<std::string> paths, std::string target = {}) {
  UndoStep step{kind, std::move(target), {}};
  for (std::string& path : paths) {
    UndoItem item;
    item.before.path = std::move(path);
    step.items.push_back(std::move(item));
  }
  return step;
}

TEST(UndoMenuText, NamesTheStepItsCountOrItsOnePicture) {
  using Kind = UndoStep::Kind;
  // One item is named by its file name, several by their number, and twelve items with the same
  // path still count as 12. A single & marks the access key, so an & in a file name has to be
  // doubled to show as itself.
  const struct {
    UndoStep step;
    const char* text;
  } cases[] = {
      {Step(Kind::Delete, std::vector<std::string>(12, "/d/x.jpg")), "&Undo Delete of 12 Pictures"},
      {Step(Kind::Move, {"/d/a.jpg", "/d/b.jpg", "/d/c.jpg"}, "/data/keep"),
       "&Undo Move of 3 Pictures to /data/keep"},
      {Step(Kind::Rename, {"/d/a.jpg"}), "&Undo Rename of a.jpg"},
      {Step(Kind::Delete, {"/d/a.jpg"}), "&Undo Delete of a.jpg"},
      {Step(Kind::Properties, {"/d/Tom & Jerry.jpg"}), "&Undo Properties of Tom && Jerry.jpg"},
  };
  for (const auto& c : cases) EXPECT_EQ(UndoMenuText(&c.step), c.text);
  EXPECT_EQ(UndoMenuText(nullptr), "&Undo");
}

TEST(UndoHistory, KeepsTheLastTwentyStepsAndNoEmptyOne) {
  UndoHistory history;
  history.Push(Step(UndoStep::Kind::Delete, {}));
  EXPECT_TRUE(history.empty());
  for (int i = 0; i < 25; ++i)
    history.Push(Step(UndoStep::Kind::Rename, {"/d/" + std::to_string(i) + ".jpg"}));
  // Of the steps 0 to 24 the last twenty remain, 5 to 24. TakeLast hands out 24 first, and taking
  // until one is left ends at 5.
  EXPECT_EQ(history.size(), UndoHistory::kDepth);
  EXPECT_EQ(history.TakeLast().items[0].before.path, "/d/24.jpg");
  while (history.size() > 1) history.TakeLast();
  EXPECT_EQ(history.Last()->items[0].before.path, "/d/5.jpg");  // 0 to 4 went first
}

TEST(UndoReportText, SaysWhatWasLeftAndWhatCameBackElsewhere) {
  UndoReport report;
  EXPECT_EQ(UndoReportText(report), "");
  report.changed = {"b.jpg"};
  report.renamed = {{"c.jpg", "c (2).jpg"}};
  // Twelve names, l0 to l11: the text lists ten, up to l9, and sums up the other two as "and 2
  // more".
  for (int i = 0; i < 12; ++i) report.lost.push_back("l" + std::to_string(i) + ".jpg");
  const std::string text = UndoReportText(report);
  EXPECT_NE(text.find("could not be brought back"), std::string::npos);
  EXPECT_NE(text.find("l9.jpg\n  and 2 more"), std::string::npos) << text;
  EXPECT_EQ(text.find("l10.jpg"), std::string::npos);
  EXPECT_NE(text.find("changed or removed since, and were left as they are:\n  b.jpg"), std::string::npos);
  EXPECT_NE(text.find("c.jpg came back as c (2).jpg"), std::string::npos);
}

TEST(DeleteTexts, NameTheCount) {
  EXPECT_EQ(ForGoodQuestion(12), "Delete 12 pictures permanently? This cannot be undone.");
  EXPECT_EQ(ForGoodQuestion(1), "Delete 1 picture permanently? This cannot be undone.");
  // With an empty second argument nothing stands between the first sentence and the question.
  EXPECT_EQ(CannotTrashQuestion(1, ""),
            "1 picture cannot be moved to the Trash.\n\nDelete it permanently? This cannot be undone.");
}

TEST(FreeNameFor, NumbersTheNameBeforeItsExtension) {
  // Numbering starts at 2 and skips taken names, so a.jpg becomes a (3).jpg. The number goes
  // before the last dot, as in t.tar (2).gz, but a leading dot starts no extension: .hidden gets
  // it at the end.
  const std::set<std::string> taken = {"/d/a.jpg", "/d/a (2).jpg", "/d/noext", "/d/.hidden", "/d/t.tar.gz"};
  const auto isTaken = [&](const std::string& path) { return taken.count(path) > 0; };
  const struct {
    const char* path;
    const char* free;
  } cases[] = {
      {"/d/b.jpg", "/d/b.jpg"},         {"/d/a.jpg", "/d/a (3).jpg"},       {"/d/noext", "/d/noext (2)"},
      {"/d/.hidden", "/d/.hidden (2)"}, {"/d/t.tar.gz", "/d/t.tar (2).gz"},
  };
  for (const auto& c : cases) EXPECT_EQ(FreeNameFor(c.path, isTaken), c.free) << c.path;
}

TEST(MoveBack, NeverReplacesAFileAndSaysWhereThePictureWent) {
  testing::TempDir dir;
  testing::WriteFile(dir / "trashed", "picture");
  testing::WriteFile(dir / "a.jpg", "newcomer");
  testing::WriteFile(dir / "a (2).jpg", "another");
  // The returned path is the one really used, which is how a caller learns that the name changed.
  EXPECT_EQ(MoveBack(dir / "trashed", dir / "a.jpg"), dir / "a (3).jpg");
  EXPECT_EQ(testing::ReadFile(dir / "a.jpg"), "newcomer");
  EXPECT_EQ(testing::ReadFile(dir / "a (3).jpg"), "picture");
  EXPECT_FALSE(testing::Exists(dir / "trashed"));
  // A missing source gives an empty path and creates nothing at the destination.
  EXPECT_EQ(MoveBack(dir / "missing", dir / "b.jpg"), "");
  EXPECT_FALSE(testing::Exists(dir / "b.jpg"));
}

TEST(FileStateOf, TellsAChangedOrReplacedFile) {
  testing::TempDir dir;
  testing::WriteFile(dir / "a.jpg", "picture");
  const FileState left = FileStateOf(dir / "a.jpg");
  EXPECT_TRUE(left.exists);
  EXPECT_EQ(FileStateOf(dir / "a.jpg"), left);
  // The new content is also longer, so the change need not show in the modification time alone,
  // which two quick writes may share.
  testing::WriteFile(dir / "a.jpg", "picture, changed");
  EXPECT_NE(FileStateOf(dir / "a.jpg"), left);
  EXPECT_FALSE(FileStateOf(dir / "gone.jpg").exists);
}

}  // namespace
}  // namespace pixmere
