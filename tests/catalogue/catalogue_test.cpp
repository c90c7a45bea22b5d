/*
 * Checks the in-memory catalogue and the two free functions that filter and order its entries. The
 * Catalogue tests build one over a fresh temporary home, feed it record lines, entries or files,
 * then look at the index returned, the entry behind it, the known paths and the dirty flag. An add
 * returns the position of the new entry, or -1 when its path is already known. The EntryRules
 * tests need no catalogue: they run tables of hand-made entries through IsEntryVisible and
 * CompareEntries.
 */
#include "catalogue/catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/ascii_case.h"
#include "catalogue/entry_rules.h"
#include "temp_files.h"

namespace pixmere {
namespace {

using testing::Exists;
using testing::TempDir;
using testing::WriteFile;

TEST(Catalogue, RecordLineGivesTheEntryWithItsCaseKept) {
  TempDir home;
  Catalogue c(home.dir());
  // The raw string keeps its backslashes, so the parser meets \, and must read it as a comma
  // inside the field: the line has six fields, not eight.
  EXPECT_EQ(c.AddRecordLine(R"(/DL/x\,y.JPG,A subject\, with comma,alt.pics,1234,900,1)"), 0);
  const ImageEntry& e = c.entry(0);
  EXPECT_EQ(e.path, "/DL/x,y.JPG");
  EXPECT_EQ(e.subject, "A subject, with comma");
  EXPECT_EQ(e.newsgroup, "alt.pics");
  EXPECT_EQ(e.size, 1234);
  EXPECT_EQ(e.decodeTime, 900);
  EXPECT_TRUE(e.isProtected);
  EXPECT_FALSE(e.isDeleted || e.isScanned);
  EXPECT_FALSE(c.dirty());
}

TEST(Catalogue, FieldsMissingOrExtra) {
  TempDir home;
  Catalogue c(home.dir());
  ASSERT_EQ(c.AddRecordLine("/dl/only-path.jpg"), 0);
  EXPECT_EQ(c.entry(0).subject, "");
  EXPECT_EQ(c.entry(0).newsgroup, "");
  EXPECT_EQ(c.entry(0).size, 0);
  EXPECT_EQ(c.entry(0).decodeTime, 0);
  EXPECT_EQ(c.entry(0).isProtected, 0);
  // Numbers are read from their leading part: 12kb gives 12, and the blanks before -3x are skipped
  // to give -3. Fields after the sixth are ignored.
  ASSERT_EQ(c.AddRecordLine("/dl/b.jpg,s,g,12kb,  -3x,0,extra,fields"), 1);
  EXPECT_EQ(c.entry(1).size, 12);
  EXPECT_EQ(c.entry(1).decodeTime, -3);
  // An empty line is an entry with an empty path; a second one is a duplicate.
  EXPECT_EQ(c.AddRecordLine(""), 2);
  // Checked between the two empty lines, so that the flag seen next comes from the refusal and not
  // from an earlier line.
  EXPECT_FALSE(c.dirty());
  EXPECT_EQ(c.AddRecordLine(""), -1);
  EXPECT_TRUE(c.dirty());
}

TEST(Catalogue, DuplicateAcrossLetterCaseIsRefusedAndMakesDirty) {
  TempDir home;
  Catalogue c(home.dir());
  EXPECT_EQ(c.AddRecordLine("/DL/A.JPG,s,g,1,2,0"), 0);
  // The refused line differs in the other fields too, so the subject read below tells that the
  // first record was kept and not overwritten.
  EXPECT_EQ(c.AddRecordLine("/dl/a.jpg,t,h,3,4,0"), -1);
  EXPECT_EQ(c.count(), 1);
  EXPECT_EQ(c.entry(0).subject, "s");
  EXPECT_TRUE(c.dirty());
  EXPECT_TRUE(c.IsKnownPath("/dl/A.jpg"));
  EXPECT_EQ(c.FindByPath("/Dl/a.JpG"), 0);
  EXPECT_EQ(c.FindByPath("/dl/b.jpg"), -1);
}

TEST(Catalogue, DeletedEntryKeepsItsIndexAndFreesItsPath) {
  TempDir home;
  Catalogue c(home.dir());
  const std::string picture = home / "Pic.jpg";
  WriteFile(picture, "x");
  WriteFile(picture + ".thu", "t");
  c.AddRecordLine("/dl/first.jpg");
  c.AddEntry(ImageEntry{picture, "", "", 1, 0, 0, false, false});
  c.AddRecordLine("/dl/last.jpg");

  // Deleting marks the entry and leaves it in its slot, so /dl/last.jpg is still found at index 2.
  // The .thu file beside the picture goes with it.
  c.DeleteEntryFile(1);
  EXPECT_FALSE(Exists(picture));
  EXPECT_FALSE(Exists(picture + ".thu"));
  EXPECT_TRUE(c.entry(1).isDeleted);
  EXPECT_TRUE(c.dirty());
  EXPECT_EQ(c.FindByPath(picture), -1);
  EXPECT_FALSE(c.IsKnownPath(picture));
  // The set is asked directly as well, since a key left behind would refuse a later add of the
  // same path. Zero means not found.
  EXPECT_EQ(c.knownPaths().Find(LowerAscii(picture)), 0);
  EXPECT_EQ(c.FindByPath("/dl/last.jpg"), 2);
  // The same name may come back (a later scan, the newsreader) as a new entry.
  EXPECT_EQ(c.AddRecordLine(picture + ",again"), 3);

  // A file that cannot be deleted (already gone) leaves the entry dead all the same.
  c.DeleteEntryFile(0);
  EXPECT_TRUE(c.entry(0).isDeleted);
}

// Most keys are read from the entries' own paths, so a move must leave the same keys whether the
// entry gets its new path after the key moved, before, or not at all.
TEST(Catalogue, RenamePathMovesTheKey) {
  enum class Entry { kUnchanged, kChangedAfter, kChangedBefore };
  for (const Entry order : {Entry::kUnchanged, Entry::kChangedAfter, Entry::kChangedBefore}) {
    SCOPED_TRACE(static_cast<int>(order));
    TempDir home;
    Catalogue c(home.dir());
    const std::string moved = home / "Moved/A.jpg";
    c.AddRecordLine("/dl/a.jpg");
    c.AddRecordLine("/dl/b.jpg");
    // In this round no entry spells the old path any more when RenamePath is asked to move it, yet
    // the old key must still be found and removed.
    if (order == Entry::kChangedBefore) c.entry(0).path = moved;
    c.RenamePath("/DL/A.jpg", moved);
    if (order == Entry::kChangedAfter) c.entry(0).path = moved;
    EXPECT_FALSE(c.IsKnownPath("/dl/a.jpg"));
    EXPECT_TRUE(c.IsKnownPath(LowerAscii(moved)));
    EXPECT_TRUE(c.IsKnownPath("/dl/B.jpg"));
    // Two keys before and two after: the move neither leaves the old key behind nor adds one too
    // many.
    EXPECT_EQ(c.knownPaths().Size(), 2u);
    EXPECT_EQ(c.AddRecordLine(moved), -1);
    EXPECT_EQ(c.AddRecordLine("/dl/a.jpg"), 2);
    // An unchanged entry 0 still holds /dl/a.jpg, the path that entry 2 has just taken, so
    // deleting it would not test the moved key.
    if (order != Entry::kUnchanged) {
      c.DeleteEntryFile(0);
      EXPECT_EQ(c.knownPaths().Find(moved), 0);
    }
  }
}

TEST(Catalogue, AddFileRecordsPathSizeAndTime) {
  TempDir home;
  Catalogue c(home.dir());
  // A fixed clock lets the decode time be compared exactly.
  c.clock = [] { return int64_t{1700000000}; };
  const std::string dropped = home / "Dropped, Pic.JPG";
  WriteFile(dropped, "12345");
  // AddFile takes a plain path, not a record line, so the comma in the name needs no backslash.
  const int index = c.AddFile(dropped);
  ASSERT_EQ(index, 0);
  EXPECT_TRUE(c.dirty());
  const ImageEntry& e = c.entry(index);
  EXPECT_EQ(e.path, dropped);
  EXPECT_EQ(e.subject, dropped);
  EXPECT_EQ(e.newsgroup, "from file");
  EXPECT_EQ(e.size, 5);
  EXPECT_EQ(e.decodeTime, 1700000000);
  EXPECT_EQ(e.isProtected, 0);

  c.SetDirty(false);
  // A file that cannot be found is still added, with size 0; a path already known is refused.
  EXPECT_EQ(c.AddFile(home / "no such file"), 1);
  EXPECT_EQ(c.entry(1).size, 0);
  EXPECT_EQ(c.AddFile(dropped), -1);
}

TEST(Catalogue, DirectoryHookSeesEachDirectoryUntilSeeded) {
  TempDir home;
  Catalogue c(home.dir());
  std::vector<std::string> directories;
  c.addDirectory = [&](const std::string& d) { directories.push_back(d); };
  c.AddRecordLine("/dl/one/a.jpg");
  c.AddRecordLine("/dl/one/b.jpg");
  c.AddRecordLine("/dl/Two/c.jpg");
  // From here on the hook is no longer called, so /dl/three is not reported. Before that, /dl/one
  // is reported once for its two files.
  c.SetSeeded();
  c.AddRecordLine("/dl/three/d.jpg");
  EXPECT_EQ(directories, (std::vector<std::string>{"/dl/one", "/dl/Two"}));
}

ImageEntry Entry(const char* path, int32_t time = 0, bool deleted = false) {
  ImageEntry e;
  e.path = path;
  e.decodeTime = time;
  e.isDeleted = deleted;
  return e;
}

TEST(EntryRules, Visibility) {
  struct Case {
    ImageEntry entry;
    const char* directory;
    bool sessionOnly;
    // Compared with decodeTime only when sessionOnly is set: 999 against a start of 1000 is hidden
    // with it and visible without.
    int32_t start;
    bool visible;
  } cases[] = {
      {Entry("/dl/pics/a.jpg"), "/dl/pics", false, 0, true},
      {Entry("/DL/Pics/a.jpg"), "/dl/pics", false, 0, true},   // directories ignore case
      {Entry("/dl/pics/a.jpg"), "/dl/pics/", false, 0, true},  // a final separator is the same
      {Entry("/dl/pics/sub/a.jpg"), "/dl/pics", false, 0, false},
      {Entry("/dl/picsx/a.jpg"), "/dl/pics", false, 0, false},
      {Entry("/a.jpg"), "/", false, 0, true},
      {Entry("/a.jpg"), "", false, 0, false},  // no directory chosen
      {Entry("a.jpg"), "", false, 0, false},
      {Entry("/dl/pics/a.jpg", 0, true), "/dl/pics", false, 0, false},
      {Entry("/dl/pics/a.jpg", 999), "/dl/pics", true, 1000, false},  // T - 1 is hidden
      {Entry("/dl/pics/a.jpg", 1000), "/dl/pics", true, 1000, true},  // T is shown
      {Entry("/dl/pics/a.jpg", 999), "/dl/pics", false, 1000, true},
      {Entry("/dl/pics/a.jpg", -5), "/dl/pics", true, -10, true},  // signed times
      {Entry("/dl/pics/a.jpg", -5), "/dl/pics", true, 0, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsEntryVisible(c.entry, c.directory, c.sessionOnly, c.start), c.visible)
        << c.entry.path << " in " << c.directory << " start " << c.start;
}

TEST(EntryRules, SortColumns) {
  std::vector<ImageEntry> entries(3);
  // Letter case is mixed so that a plain byte comparison would fail: it puts Alt.b before alt.A,
  // while the order expected is alt.A, Alt.b, alt.c.
  entries[0] = {"/dl/b/Zed.jpg", "beta", "Alt.b", 300, 20, 0, false, false};
  // The negative size and time must sort as signed numbers, ahead of 2 and 10.
  entries[1] = {"/dl/A/yak.jpg", "Alpha", "alt.c", -1, -20, 0, false, false};
  entries[2] = {"/dl/a/Xen.jpg", "gamma", "alt.A", 2, 10, 0, false, false};
  struct Case {
    int column;
    std::vector<std::string> order;
  } cases[] = {
      {kSortFileName, {"/dl/a/Xen.jpg", "/dl/A/yak.jpg", "/dl/b/Zed.jpg"}},  // whole path, not name
      {kSortSize, {"/dl/A/yak.jpg", "/dl/a/Xen.jpg", "/dl/b/Zed.jpg"}},
      {kSortNewsgroup, {"/dl/a/Xen.jpg", "/dl/b/Zed.jpg", "/dl/A/yak.jpg"}},
      {kSortSubject, {"/dl/A/yak.jpg", "/dl/b/Zed.jpg", "/dl/a/Xen.jpg"}},
      {kSortDate, {"/dl/A/yak.jpg", "/dl/a/Xen.jpg", "/dl/b/Zed.jpg"}},  // oldest first
      {99, {"/dl/A/yak.jpg", "/dl/a/Xen.jpg", "/dl/b/Zed.jpg"}},         // bad setting: date
  };
  for (const Case& c : cases) {
    // Each column sorts a fresh copy, so no case starts from the order the previous one left.
    std::vector<ImageEntry> sorted = entries;
    std::sort(sorted.begin(), sorted.end(),
              [&](const ImageEntry& a, const ImageEntry& b) { return CompareEntries(a, b, c.column) < 0; });
    std::vector<std::string> order;
    for (const ImageEntry& e : sorted) order.push_back(e.path);
    EXPECT_EQ(order, c.order) << "column " << c.column;
  }
  // std::sort needs a strict order, in which an entry never comes before itself.
  EXPECT_EQ(CompareEntries(entries[0], entries[0], kSortSubject), 0);
}

}  // namespace
}  // namespace pixmere
