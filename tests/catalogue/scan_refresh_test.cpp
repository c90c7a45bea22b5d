#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <unordered_set>

#include "base/ascii_case.h"
#include "base/file_helpers.h"
#include "catalogue/add_file.h"
#include "catalogue/catalogue.h"
#include "catalogue/entry_rules.h"
#include "temp_files.h"

namespace pixmere {
namespace {

// The indices of a range, to compare with a list.
inline std::vector<int> Indices(EntryRange range) {
  return std::vector<int>(range.begin(), range.end());
}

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
  WriteFile(Pic("open.jpg"), "y");
  ::chmod(Pic("locked.jpg").c_str(), 0444);
  // Modified long ago, so that the modification time is told apart from the creation time and
  // from any time the scan could make up.
  const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, Pic("locked.jpg").c_str(), old, 0), 0);
  struct statx sx;
  ASSERT_EQ(::statx(AT_FDCWD, Pic("locked.jpg").c_str(), 0, STATX_BTIME | STATX_MTIME, &sx), 0);
  const int64_t expected = (sx.stx_mask & STATX_BTIME) != 0 ? sx.stx_btime.tv_sec : 1000000000;
  if ((sx.stx_mask & STATX_BTIME) != 0) {
    ASSERT_GT(expected, 1000000000);
  }

  catalogue.SetDirectory(pics.path() + "/", true);  // a final separator is not doubled
  ASSERT_EQ(catalogue.count(), 2);
  const ImageEntry& locked = catalogue.entry(catalogue.FindByPath(Pic("locked.jpg")));
  EXPECT_EQ(locked.path, Pic("locked.jpg"));
  EXPECT_TRUE(locked.isProtected);
  EXPECT_EQ(locked.decodeTime, expected);
  EXPECT_FALSE(catalogue.entry(catalogue.FindByPath(Pic("open.jpg"))).isProtected);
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

// A drive that is not mounted leaves its mount point, an empty directory: its pictures are not
// all gone, and their records stay. Only a directory that shows something tells what is missing.
TEST_F(ScanTest, ADirectoryThatReadsAsEmptyIsOfflineAndMarksNothingDead) {
  const std::string mountPoint = pics / "usb";
  ASSERT_EQ(::mkdir(mountPoint.c_str(), 0755), 0);
  std::vector<int> candidates;
  for (const char* name : {"/a.jpg", "/b.jpg", "/c.jpg"})
    candidates.push_back(catalogue.AddRecordLine(mountPoint + name + ",s,alt.g,1,2,0"));
  bool offline = false;
  EXPECT_TRUE(catalogue.MarkMissingEntries(mountPoint, candidates, &offline).empty());
  EXPECT_TRUE(offline);
  EXPECT_FALSE(catalogue.dirty());
  ASSERT_EQ(catalogue.SaveCatalogue(), 0);
  const std::string saved = ReadFile(catalogue.cataloguePath());
  EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 3);

  // Thumbnails alone are no pictures: the directory still reads as empty.
  WriteFile(mountPoint + "/a.jpg.thu", "t");
  EXPECT_TRUE(catalogue.MarkMissingEntries(mountPoint, candidates, &offline).empty());
  EXPECT_TRUE(offline);

  // Mounted again, with one picture gone: that one only is dead.
  WriteFile(mountPoint + "/a.jpg", "x");
  WriteFile(mountPoint + "/c.jpg", "x");
  EXPECT_EQ(catalogue.MarkMissingEntries(mountPoint, candidates, &offline),
            (std::vector<int>{candidates[1]}));
  EXPECT_FALSE(offline);

  // An empty directory whose entries are all dead already is just empty.
  ::unlink((mountPoint + "/a.jpg").c_str());
  ::unlink((mountPoint + "/c.jpg").c_str());
  ::unlink((mountPoint + "/a.jpg.thu").c_str());
  catalogue.entry(candidates[0]).isDeleted = true;
  catalogue.entry(candidates[2]).isDeleted = true;
  EXPECT_TRUE(catalogue.MarkMissingEntries(mountPoint, candidates, &offline).empty());
  EXPECT_FALSE(offline);
}

TEST_F(ScanTest, AScanOfTheProgramDirectoryLeavesOutTheProgramsOwnFiles) {
  for (const char* name :
       {"images.txt", "add.txt", "view.txt", "counts.txt", "progress.txt", "generic.bmp", "picture.jpg"})
    WriteFile(home / name, "");
  // Named as the directory bar names it: without the final '/', and through a link.
  const std::string link = pics / "program";
  ASSERT_EQ(::symlink(home.path().c_str(), link.c_str()), 0);
  for (const std::string& directory : {home.path(), link}) {
    Catalogue fresh(home.dir());
    fresh.SetDirectory(directory, true);
    ASSERT_EQ(fresh.count(), 1) << directory;
    EXPECT_EQ(FileNameOf(fresh.entry(0).path), "picture.jpg");
  }
  // Elsewhere such names are files like any other.
  WriteFile(Pic("images.txt"), "");
  catalogue.SetDirectory(pics.path(), true);
  EXPECT_GE(catalogue.FindByPath(Pic("images.txt")), 0);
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
  EXPECT_EQ(Indices(report.addedFromAddFile), (std::vector<int>{2, 3}));
  EXPECT_EQ(report.scanned, 0);  // the dropped file was saved, so it is known
  EXPECT_TRUE(catalogue.seeded());
  EXPECT_TRUE(catalogue.dirty());  // the add.txt records still have to be written
  // ... and until they are, add.txt keeps them.
  EXPECT_EQ(ReadFile(catalogue.addFilePath()),
            "/dl/new1.jpg,n,g,3,4,0\r\n/dl/new2.jpg,n,g,5,6,0\r\n/dl/old.jpg\r\n");
  EXPECT_EQ(directories, (std::set<std::string>{"/dl", pics.path()}));

  const Catalogue::RefreshReport second = catalogue.Refresh();
  EXPECT_TRUE(second.saveAttempted);
  EXPECT_FALSE(catalogue.dirty());
  EXPECT_EQ(second.loadedLines, 4);
  EXPECT_EQ(second.addFileStatus, kAddFileTaken);
  EXPECT_TRUE(second.addedFromAddFile.empty());
  EXPECT_EQ(ReadFile(catalogue.addFilePath()), "");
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
  EXPECT_EQ(catalogue.count(), 1);  // taken once, though read by two Refreshes
  EXPECT_EQ(ReadFile(catalogue.addFilePath()), "/dl/announced.jpg,n,g,3,4,0\r\n");

  // Once the file can be written again, the next Refresh saves the record.
  ::rmdir(catalogue.cataloguePath().c_str());
  catalogue.Refresh();
  EXPECT_FALSE(catalogue.dirty());
  EXPECT_EQ(ReadFile(catalogue.cataloguePath()), "/dl/announced.jpg,n,g,3,4,0\r\n");
  EXPECT_EQ(ReadFile(catalogue.addFilePath()), "");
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

// A process id no process has: a child that has ended and been reaped.
std::string EndedProcessId() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return std::to_string(child);
}

std::vector<std::string> NamesIn(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(directory)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// The program's own temporary files are no pictures: the scan never makes entries of them, and
// removes those killed processes left; the next save removes those beside images.txt.
TEST_F(ScanTest, TemporaryFilesAreNoPicturesAndKilledProcessesLeftoversGo) {
  const std::string dead = EndedProcessId();
  const std::string live = std::to_string(::getpid());
  WriteFile(Pic("a.jpg"), "x");
  WriteFile(Pic(".pixmere-" + dead + "-0.tmp"), "a picture half written");
  WriteFile(Pic(".pixmere-" + live + "-1.tmp"), "one being written");
  WriteFile(home / (".images.txt." + dead + ".3"), std::string(4096, 'c'));
  catalogue.SetDirectory(pics.path(), true);
  ASSERT_EQ(catalogue.count(), 1);
  EXPECT_EQ(catalogue.entry(0).path, Pic("a.jpg"));
  EXPECT_EQ(NamesIn(pics.path()), (std::vector<std::string>{".pixmere-" + live + "-1.tmp", "a.jpg"}));
  const auto names = DirectoryNameSet(pics.path());
  ASSERT_TRUE(names);
  EXPECT_EQ(*names, (std::unordered_set<std::string>{"a.jpg"}));

  catalogue.AddRecordLine("/dl/b.jpg");
  ASSERT_EQ(catalogue.SaveCatalogue(), 0);
  EXPECT_EQ(NamesIn(home.path()), std::vector<std::string>{"images.txt"});
}

// Killed anywhere from the end of its load to the end of its save, a refresh as
// pixmere-catalogue runs it loses no announced record (each is in add.txt or in images.txt at
// every kill), and whatever a killed save left is gone after the next one.
TEST(RefreshKills, NoAnnouncedRecordIsLostAndNoTemporaryStays) {
  TempDir home;
  TempDir pics;
  // A couple of megabytes, so that the save takes several writes.
  std::string lines;
  for (int i = 0; i < 30000; ++i)
    lines += "/dl/old/" + std::to_string(i) +
             ".jpg,a subject of a usual length,alt.binaries.pictures,1234,5,0\r\n";
  WriteFile(home / "images.txt", lines);
  std::vector<std::string> announced;
  std::mt19937 random(30);
  int killed = 0;
  for (int round = 0; round < 30; ++round) {
    for (int i = 0; i < 5; ++i) {
      announced.push_back("/dl/new/" + std::to_string(round) + "-" + std::to_string(i) + ".jpg");
      std::ofstream(home / "add.txt", std::ios::app) << announced.back() << ",s,g,1,2,0\r\n";
    }
    int progress[2];
    ASSERT_EQ(::pipe(progress), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(progress[0]);
      // One byte at the end of the load, at each step of the scan and at each write of the save.
      auto step = [fd = progress[1]] {
        if (::write(fd, "s", 1) != 1) ::_exit(3);
      };
      Catalogue c(home.dir());
      c.statusText = [&](const std::string& text) {
        if (text.empty() || text.starts_with("Scanning")) step();
      };
      c.writeFunction = [&](int fd, const void* data, size_t size) {
        step();
        return ::write(fd, data, size);
      };
      c.SetDirectory(pics.path(), false);
      c.Refresh();
      if (c.dirty()) c.SaveCatalogue();
      step();
      ::_exit(0);
    }
    ::close(progress[1]);
    const int steps = static_cast<int>(random() % 9) + 1;
    int got = 0;
    for (; got < steps; ++got) {
      pollfd p{progress[0], POLLIN, 0};
      ASSERT_EQ(::poll(&p, 1, 20000), 1) << "the refresh stopped";
      char c;
      if (::read(progress[0], &c, 1) != 1) break;  // it ended first
    }
    killed += got == steps;
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(progress[0]);

    const std::string onDisk = ReadFile(home / "images.txt") + ReadFile(home / "add.txt");
    for (const std::string& path : announced) ASSERT_NE(onDisk.find(path + ","), std::string::npos) << path;
  }
  EXPECT_GT(killed, 20);

  Catalogue last(home.dir());
  last.Refresh();
  ASSERT_EQ(last.SaveCatalogue(), 0);
  EXPECT_EQ(ReadFile(home / "add.txt"), "");
  EXPECT_EQ(NamesIn(home.path()), (std::vector<std::string>{"add.txt", "images.txt"}));
  last.LoadCatalogue();
  EXPECT_EQ(last.count(), 30000 + static_cast<int>(announced.size()));
}

}  // namespace
}  // namespace pixmere
