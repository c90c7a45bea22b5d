#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>

#include "base/ascii_case.h"
#include "catalogue/add_file.h"
#include "catalogue/catalogue.h"
#include "catalogue/entry_rules.h"
#include "temp_files.h"

namespace pixmere {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

class ScanTest : public ::testing::Test {
 protected:
  ScanTest() : catalogue(home.dir()) {
    ::mkdir(pics.path().c_str(), 0755);
    catalogue.waitBeforeRetry = [this] { ++waits; };
  }
  std::string Pic(const std::string& name) const { return pics / name; }

  TempDir home;
  TempDir pics;
  Catalogue catalogue;
  int waits = 0;
};

TEST_F(ScanTest, AddsOnlyUnknownFilesThatAreNotThumbnailsOrDirectories) {
  WriteFile(Pic("A.jpg"), "1234");
  WriteFile(Pic("A.jpg.thu"), "t");
  WriteFile(Pic("readme.txt"), "123");
  WriteFile(Pic("photoTHU"), "t");
  ::mkdir(Pic("sub").c_str(), 0755);
  ::symlink(home.path().c_str(), Pic("link-to-dir").c_str());
  catalogue.AddRecordLine(LowerAscii(Pic("a.jpg")) + ",s,g,1,2,0");  // known in any case

  std::vector<std::string> texts;
  catalogue.statusText = [&](const std::string& t) { texts.push_back(t); };
  catalogue.SetDirectory(pics.path(), true);
  ASSERT_EQ(catalogue.count(), 2);
  const ImageEntry& e = catalogue.entry(1);
  EXPECT_EQ(e.path, Pic("readme.txt"));
  EXPECT_TRUE(e.isScanned);
  EXPECT_EQ(e.size, 3);
  EXPECT_EQ(e.subject, "");
  EXPECT_FALSE(e.isProtected);
  EXPECT_FALSE(catalogue.dirty());
  EXPECT_TRUE(catalogue.IsKnownPath(Pic("README.TXT")));
  EXPECT_EQ(texts, (std::vector<std::string>{"Scanning directory...", "Scanning directory... 0 files", ""}));

  // A second scan finds nothing new.
  EXPECT_EQ(catalogue.ScanDirectory(), 0);
}

TEST_F(ScanTest, ReadOnlyFileIsProtectedAndTimeIsCreationOrModification) {
  WriteFile(Pic("locked.jpg"), "x");
  ::chmod(Pic("locked.jpg").c_str(), 0444);
  struct stat st;
  ::stat(Pic("locked.jpg").c_str(), &st);
  catalogue.SetDirectory(pics.path() + "/", true);  // a final separator is not doubled
  ASSERT_EQ(catalogue.count(), 1);
  EXPECT_EQ(catalogue.entry(0).path, Pic("locked.jpg"));
  EXPECT_TRUE(catalogue.entry(0).isProtected);
  // Birth time where the file system keeps it; it is never later than the last change.
  EXPECT_LE(catalogue.entry(0).decodeTime, st.st_mtime);
  EXPECT_GT(catalogue.entry(0).decodeTime, 0);
}

TEST_F(ScanTest, MissingOrEmptyDirectoryScansNothing) {
  catalogue.SetDirectory("", true);
  catalogue.SetDirectory(pics / "gone", true);
  EXPECT_EQ(catalogue.count(), 0);
}

TEST_F(ScanTest, ScannedEntriesAreNotWrittenUnlessProtected) {
  WriteFile(Pic("a.jpg"), "x");
  WriteFile(Pic("b.jpg"), "y");
  catalogue.SetDirectory(pics.path(), true);
  ASSERT_EQ(catalogue.count(), 2);
  const int b = catalogue.FindByPath(Pic("b.jpg"));
  catalogue.entry(b).isProtected = 1;  // what the Protect command does
  catalogue.entry(b).isScanned = false;
  ASSERT_EQ(catalogue.SaveCatalogue(), 0);
  const std::string text = ReadFile(catalogue.cataloguePath());
  EXPECT_EQ(text.find("a.jpg"), std::string::npos);
  EXPECT_NE(text.find(Pic("b.jpg") + ",,,1,"), std::string::npos);
}

TEST_F(ScanTest, MissingFilesAreMarkedDeadOnlyWhenTheDirectoryCanBeRead) {
  WriteFile(Pic("Here.jpg"), "x");
  catalogue.AddRecordLine(Pic("here.JPG"));
  catalogue.AddRecordLine(Pic("gone.jpg"));
  catalogue.AddRecordLine(pics / "other/gone.jpg");
  const std::vector<int> visible = VisibleEntries(catalogue.entries(), pics.path(), false, 0);
  ASSERT_EQ(visible, (std::vector<int>{0, 1}));

  // The directory out of reach (unmounted, removed) tells nothing: nothing is marked.
  EXPECT_TRUE(catalogue.MarkMissingEntries(pics / "unmounted", {0, 1}).empty());
  EXPECT_FALSE(catalogue.dirty());

  EXPECT_EQ(catalogue.MarkMissingEntries(pics.path(), visible), (std::vector<int>{1}));
  // A picture whose name ends like a thumbnail's is still there.
  WriteFile(Pic("Mammothu"), "x");
  const int mammoth = catalogue.AddRecordLine(Pic("Mammothu"));
  EXPECT_TRUE(catalogue.MarkMissingEntries(pics.path(), {mammoth}).empty());
  EXPECT_TRUE(catalogue.entry(1).isDeleted);
  EXPECT_FALSE(catalogue.entry(0).isDeleted);
  EXPECT_TRUE(catalogue.dirty());
  EXPECT_TRUE(catalogue.IsKnownPath(Pic("gone.jpg")));  // until the next load
}

TEST_F(ScanTest, RefreshSavesThenLoadsTakesAddFileSeedsAndScans) {
  WriteFile(catalogue.cataloguePath(), "/dl/old.jpg,s,g,1,2,0\r\n");
  WriteFile(catalogue.addFilePath(), "/dl/new1.jpg,n,g,3,4,0\r\n/dl/new2.jpg,n,g,5,6,0\r\n/dl/old.jpg\r\n");
  WriteFile(Pic("scanned.jpg"), "x");
  catalogue.LoadCatalogue();
  catalogue.AddFile(Pic("scanned.jpg"));  // a drop: dirty, written by the Refresh's save
  std::set<std::string> directories;      // the directory bar keeps each directory once
  catalogue.addDirectory = [&](const std::string& d) { directories.insert(d); };
  catalogue.SetDirectory(pics.path(), false);

  const Catalogue::RefreshReport report = catalogue.Refresh();
  EXPECT_TRUE(report.saveAttempted);
  EXPECT_FALSE(report.saveFailed);
  EXPECT_TRUE(report.reloaded);
  EXPECT_EQ(report.loadedLines, 2);
  EXPECT_EQ(report.addFileStatus, kAddFileTaken);
  EXPECT_EQ(report.addedFromAddFile, (std::vector<int>{2, 3}));
  EXPECT_EQ(report.scanned, 0);  // the dropped file was saved, so it is known
  EXPECT_TRUE(catalogue.seeded());
  EXPECT_TRUE(catalogue.dirty());  // the add.txt records still have to be written
  EXPECT_EQ(ReadFile(catalogue.addFilePath()), "");
  EXPECT_EQ(directories, (std::set<std::string>{"/dl", pics.path()}));

  const Catalogue::RefreshReport second = catalogue.Refresh();
  EXPECT_TRUE(second.saveAttempted);
  EXPECT_FALSE(catalogue.dirty());
  EXPECT_EQ(second.loadedLines, 4);
  EXPECT_EQ(second.addFileStatus, kAddFileTaken);
  directories.clear();
  catalogue.AddRecordLine("/elsewhere/x.jpg");
  EXPECT_TRUE(directories.empty());  // seeded: the directory bar is fed no more
}

TEST_F(ScanTest, FailedSaveKeepsTheChangesInsteadOfReloadingTheOldFile) {
  // images.txt cannot be replaced: it is a directory (permissions do not stop root).
  ::mkdir(catalogue.cataloguePath().c_str(), 0755);
  WriteFile(catalogue.addFilePath(), "/dl/announced.jpg,n,g,3,4,0\r\n");
  catalogue.Refresh();
  ASSERT_EQ(catalogue.FindByPath("/dl/announced.jpg"), 0);
  ASSERT_TRUE(catalogue.dirty());

  const Catalogue::RefreshReport report = catalogue.Refresh();
  EXPECT_TRUE(report.saveFailed);
  EXPECT_FALSE(report.reloaded);
  EXPECT_TRUE(catalogue.dirty());
  EXPECT_EQ(catalogue.FindByPath("/dl/announced.jpg"), 0);

  // Once the file can be written again, the next Refresh saves the record.
  ::rmdir(catalogue.cataloguePath().c_str());
  catalogue.Refresh();
  EXPECT_FALSE(catalogue.dirty());
  EXPECT_EQ(ReadFile(catalogue.cataloguePath()), "/dl/announced.jpg,n,g,3,4,0\r\n");
}

TEST_F(ScanTest, RefreshGoesOnWhenAddFileStaysLocked) {
  WriteFile(catalogue.addFilePath(), "/dl/a.jpg\r\n");
  const int fd = ::open(catalogue.addFilePath().c_str(), O_RDONLY);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  WriteFile(Pic("x.jpg"), "x");
  catalogue.SetDirectory(pics.path(), false);
  const Catalogue::RefreshReport report = catalogue.Refresh();
  ::close(fd);
  EXPECT_EQ(report.addFileStatus, kAddFileFailed);
  EXPECT_EQ(waits, 10);
  EXPECT_EQ(report.scanned, 1);
  EXPECT_TRUE(catalogue.seeded());
  EXPECT_EQ(ReadFile(catalogue.addFilePath()), "/dl/a.jpg\r\n");
}

}  // namespace
}  // namespace pixmere
