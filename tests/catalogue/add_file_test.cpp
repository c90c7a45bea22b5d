#include "catalogue/add_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>

#include "base/file_helpers.h"
#include "catalogue/catalogue.h"
#include "temp_files.h"

namespace pixmere {
namespace {

// The indices of a range, to compare with a list.
inline std::vector<int> Indices(EntryRange range) {
  return std::vector<int>(range.begin(), range.end());
}

using testing::Exists;
using testing::HeldLock;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// The newsreader appending a line under its lock.
void Announce(const std::string& addFile, const std::string& line) {
  const int fd = ::open(addFile.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  const std::string bytes = line + "\r\n";
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

class AddFileTest : public ::testing::Test {
 protected:
  AddFileTest() : catalogue(home.dir()) {
    catalogue.waitBeforeRetry = [this] { OnWait(); };
  }
  virtual void OnWait() { ++waits; }

  TempDir home;
  Catalogue catalogue;
  int waits = 0;
};

// The scan saw the picture before the newsreader's line for it came: the line fills in what the
// scan could not know, and the record reaches images.txt. Entries that have texts keep them.
TEST_F(AddFileTest, AnAnnouncementOfAScannedPictureFillsInItsRecord) {
  TempDir pics;
  WriteFile(pics / "scanned.jpg", "12345");
  WriteFile(pics / "named.jpg", "x");
  catalogue.AddRecordLine(pics / "named.jpg,Old subject,alt.old,1,50,0");
  const int catalogued = catalogue.AddRecordLine(pics / "bare.jpg");  // a record without texts
  catalogue.SetDirectory(pics.path(), true);
  const int scanned = catalogue.FindByPath(pics / "scanned.jpg");
  ASSERT_TRUE(catalogue.entry(scanned).isScanned);
  catalogue.SetDirty(false);

  const std::string lines = pics / "SCANNED.JPG,A subject,alt.pics,999,123456,0\r\n" +
                            pics / "named.jpg,New subject,alt.new,1,60,0\r\n" +
                            pics / "bare.jpg,Bare,alt.bare,1,70,0\r\n";
  WriteFile(catalogue.addFilePath(), lines);
  const AddFileResult result = ReadAddFile(catalogue);
  EXPECT_TRUE(result.newEntries.empty());
  EXPECT_EQ(result.filledEntries, std::vector<int>{scanned});
  const ImageEntry& e = catalogue.entry(scanned);
  EXPECT_EQ(e.subject, "A subject");
  EXPECT_EQ(e.newsgroup, "alt.pics");
  EXPECT_EQ(e.decodeTime, 123456);
  EXPECT_EQ(e.size, 5);  // the file's own size, as the scan read it
  EXPECT_FALSE(e.isScanned);
  EXPECT_EQ(catalogue.entry(catalogue.FindByPath(pics / "named.jpg")).subject, "Old subject");
  EXPECT_EQ(catalogue.entry(catalogued).subject, "");
  EXPECT_TRUE(catalogue.dirty());

  ASSERT_EQ(catalogue.SaveCatalogue(), 0);
  const std::string saved = ReadFile(catalogue.cataloguePath());
  EXPECT_NE(saved.find(pics / "scanned.jpg,A subject,alt.pics,5,123456,0\r\n"), std::string::npos);
  EXPECT_EQ(ReadFile(catalogue.addFilePath()), "");
  // Taken once: read again, nothing is filled in twice.
  WriteFile(catalogue.addFilePath(), pics / "scanned.jpg,Other,alt.other,1,1,0\r\n");
  EXPECT_TRUE(ReadAddFile(catalogue).filledEntries.empty());
  EXPECT_EQ(catalogue.entry(scanned).subject, "A subject");
}

// Reading add.txt leaves it as it is: its lines go only once images.txt holds their records.
TEST_F(AddFileTest, TheLinesStayUntilTheSaveThatHoldsThem) {
  catalogue.AddRecordLine("/dl/known.jpg");
  const std::string lines = "/dl/a.jpg,s,g,1,2,0\r\n/DL/KNOWN.JPG\r\n\r\n/dl/b.jpg\n/dl/c.jpg";
  WriteFile(catalogue.addFilePath(), lines);
  const AddFileResult result = ReadAddFile(catalogue);
  EXPECT_EQ(result.status, kAddFileTaken);
  EXPECT_EQ(Indices(result.newEntries), (std::vector<int>{1, 2, 3}));  // a blank line names no picture
  EXPECT_EQ(result.attempts, 1);
  EXPECT_EQ(waits, 0);
  EXPECT_TRUE(catalogue.dirty());
  EXPECT_EQ(ReadFile(catalogue.addFilePath()), lines);

  ASSERT_EQ(catalogue.SaveCatalogue(), 0);
  EXPECT_EQ(ReadFile(catalogue.cataloguePath()),
            "/dl/known.jpg,,,0,0,0\r\n/dl/a.jpg,s,g,1,2,0\r\n/dl/b.jpg,,,0,0,0\r\n/dl/c.jpg,,,0,0,0\r\n");
  // The last line had no line end, so it may not have been whole: it stays, and comes back as a
  // refused duplicate.
  EXPECT_EQ(ReadFile(catalogue.addFilePath()), "/dl/c.jpg");
  EXPECT_TRUE(ReadAddFile(catalogue).newEntries.empty());
}

// The road of command 1001: lines are taken as they come, each once, and a picture deleted in
// between does not come back; what the newsreader appended during a save stays for the next.
TEST_F(AddFileTest, EachLineIsTakenOnceAndAppendsDuringASaveStay) {
  Announce(catalogue.addFilePath(), "/dl/a.jpg,first,g,1,2,0");
  EXPECT_EQ(Indices(ReadAddFile(catalogue).newEntries), std::vector<int>{0});
  Announce(catalogue.addFilePath(), "/dl/b.jpg,second,g,1,2,0");
  catalogue.DeleteEntryFile(0);
  EXPECT_EQ(Indices(ReadAddFile(catalogue).newEntries), std::vector<int>{1});
  Announce(catalogue.addFilePath(), "/dl/c.jpg,third,g,1,2,0");  // after the last read

  ASSERT_EQ(catalogue.SaveCatalogue(), 0);
  EXPECT_EQ(ReadFile(catalogue.cataloguePath()), "/dl/b.jpg,second,g,1,2,0\r\n");
  EXPECT_EQ(ReadFile(catalogue.addFilePath()), "/dl/c.jpg,third,g,1,2,0\r\n");

  catalogue.LoadCatalogue();
  const AddFileResult next = ReadAddFile(catalogue);
  ASSERT_EQ(Indices(next.newEntries), std::vector<int>{1});
  EXPECT_EQ(catalogue.entry(1).subject, "third");
  ASSERT_EQ(catalogue.SaveCatalogue(), 0);
  EXPECT_EQ(ReadFile(catalogue.addFilePath()), "");
  EXPECT_TRUE(Exists(catalogue.addFilePath()));
}

// A save that cannot be done, or a newsreader holding add.txt when it is done, cuts nothing; the
// lines go at a later save or read.
TEST_F(AddFileTest, NothingIsCutWithoutASaveOrWhileTheNewsreaderHoldsTheFile) {
  WriteFile(catalogue.addFilePath(), "/dl/a.jpg\r\n");
  ReadAddFile(catalogue);
  {
    WriteFile(catalogue.cataloguePath(), "");
    HeldLock newsreader(catalogue.cataloguePath());
    ASSERT_TRUE(newsreader.locked());
    EXPECT_EQ(catalogue.SaveCatalogue(), 1);
  }
  EXPECT_EQ(ReadFile(catalogue.addFilePath()), "/dl/a.jpg\r\n");
  {
    HeldLock newsreader(catalogue.addFilePath());
    ASSERT_EQ(catalogue.SaveCatalogue(), 0);
    EXPECT_EQ(ReadFile(catalogue.addFilePath()), "/dl/a.jpg\r\n");
  }
  Announce(catalogue.addFilePath(), "/dl/b.jpg");
  EXPECT_EQ(Indices(ReadAddFile(catalogue).newEntries), std::vector<int>{1});
  EXPECT_EQ(ReadFile(catalogue.addFilePath()), "/dl/b.jpg\r\n");
}

// add.txt emptied and written anew by someone else (a second copy of the program took it) is
// not taken for the lines read before: all of it is read, and none of it is cut unsaved.
TEST_F(AddFileTest, AFileRewrittenBySomeoneElseIsReadAgainAndNotCut) {
  WriteFile(catalogue.addFilePath(), "/dl/a.jpg\r\n");
  ReadAddFile(catalogue);
  {
    HeldLock newsreader(catalogue.addFilePath());
    ASSERT_EQ(catalogue.SaveCatalogue(), 0);  // saved, but add.txt could not be cut
  }
  WriteFile(catalogue.addFilePath(), "/dl/long-name-1.jpg\r\n/dl/long-name-2.jpg\r\n");
  const AddFileResult result = ReadAddFile(catalogue);
  EXPECT_EQ(Indices(result.newEntries), (std::vector<int>{1, 2}));
  EXPECT_EQ(ReadFile(catalogue.addFilePath()), "/dl/long-name-1.jpg\r\n/dl/long-name-2.jpg\r\n");

  WriteFile(catalogue.addFilePath(), "/dl/other-3.jpg\r\n/dl/other-4.jpg\r\n/dl/other-5.jpg\r\n");
  ASSERT_EQ(catalogue.SaveCatalogue(), 0);  // holds 1 and 2, but not these
  EXPECT_EQ(ReadFile(catalogue.addFilePath()), "/dl/other-3.jpg\r\n/dl/other-4.jpg\r\n/dl/other-5.jpg\r\n");
}

TEST_F(AddFileTest, NoFileIsNothingToDo) {
  const AddFileResult result = ReadAddFile(catalogue);
  EXPECT_EQ(result.status, kAddFileMissing);
  EXPECT_EQ(result.attempts, 0);
  EXPECT_FALSE(Exists(catalogue.addFilePath()));
  EXPECT_FALSE(catalogue.dirty());
}

TEST_F(AddFileTest, TenFailedAttemptsLeaveTheFileAsItWas) {
  WriteFile(catalogue.addFilePath(), "/dl/a.jpg\r\n");
  HeldLock newsreader(catalogue.addFilePath());
  ASSERT_TRUE(newsreader.locked());
  const AddFileResult result = ReadAddFile(catalogue);
  newsreader.Release();
  EXPECT_EQ(result.status, kAddFileFailed);
  EXPECT_EQ(result.attempts, 10);
  EXPECT_EQ(waits, 10);
  EXPECT_EQ(catalogue.count(), 0);
  EXPECT_EQ(ReadFile(catalogue.addFilePath()), "/dl/a.jpg\r\n");
}

// A FIFO would block the reader for ever, and no waiting makes it a file: refused at once. A
// symbolic link put where add.txt should be is refused the same way: neither read nor cut through.
TEST_F(AddFileTest, AFifoOrALinkIsRefusedAtOnce) {
  ASSERT_EQ(::mkfifo(catalogue.addFilePath().c_str(), 0600), 0);
  const AddFileResult fifo = ReadAddFile(catalogue);
  EXPECT_EQ(fifo.status, kAddFileFailed);
  EXPECT_TRUE(fifo.notRegularFile);
  EXPECT_EQ(waits, 0);
  ::unlink(catalogue.addFilePath().c_str());

  TempDir elsewhere;
  WriteFile(elsewhere / "precious", "/dl/a.jpg\r\n");
  ASSERT_EQ(::symlink((elsewhere / "precious").c_str(), catalogue.addFilePath().c_str()), 0);
  const AddFileResult link = ReadAddFile(catalogue);
  EXPECT_EQ(link.status, kAddFileFailed);
  EXPECT_TRUE(link.notRegularFile);
  EXPECT_EQ(waits, 0);
  EXPECT_EQ(catalogue.count(), 0);
  ASSERT_EQ(catalogue.SaveCatalogue(), 0);
  EXPECT_EQ(ReadFile(elsewhere / "precious"), "/dl/a.jpg\r\n");
}

// The newsreader lets go of the file during the third wait.
class AddFileReleasedTest : public AddFileTest {
 protected:
  void OnWait() override {
    if (++waits == 3 && fd >= 0) {
      ::close(fd);
      fd = -1;
    }
  }
  int fd = -1;
};

TEST_F(AddFileReleasedTest, SucceedsOnceTheNewsreaderLetsGo) {
  WriteFile(catalogue.addFilePath(), "/dl/a.jpg\r\n/dl/b.jpg\r\n");
  fd = ::open(catalogue.addFilePath().c_str(), O_RDONLY);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  const AddFileResult result = ReadAddFile(catalogue);
  EXPECT_EQ(result.status, kAddFileTaken);
  EXPECT_EQ(result.attempts, 4);
  EXPECT_EQ(Indices(result.newEntries), (std::vector<int>{0, 1}));
}

// The newsreader takes the file away during the second wait: nothing is left to take, which is
// no failure.
class AddFileRemovedTest : public AddFileTest {
 protected:
  void OnWait() override {
    if (++waits == 2) {
      newsreader.reset();
      ::unlink(catalogue.addFilePath().c_str());
    }
  }
  std::unique_ptr<HeldLock> newsreader;
};

TEST_F(AddFileRemovedTest, AFileTakenAwayDuringTheWaitIsNothingToTake) {
  WriteFile(catalogue.addFilePath(), "/dl/a.jpg\r\n");
  newsreader = std::make_unique<HeldLock>(catalogue.addFilePath());
  ASSERT_TRUE(newsreader->locked());
  const AddFileResult result = ReadAddFile(catalogue);
  EXPECT_EQ(result.status, kAddFileMissing);
  EXPECT_FALSE(result.notRegularFile);
  EXPECT_EQ(waits, 2);
  EXPECT_EQ(catalogue.count(), 0);
}

}  // namespace
}  // namespace pixmere
