#include "link/link_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include "../catalogue/temp_files.h"
#include "app/file_helpers.h"
#include "catalogue/catalogue.h"

namespace pixmere {
namespace {

using testing::Exists;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

TEST(LinkFiles, ReadOneLineFileGivesTheFirstLineOrNothing) {
  const std::string dir = ProgramDirectory();  // the test's private program directory
  struct Case {
    const char* content;
    const char* line;
  } cases[] = {
      {"/DL/PIC.JPG\r\nsecond\r\n", "/DL/PIC.JPG"},
      {"12345\n", "12345"},
      {"50", "50"},
      {"", ""},
      {"\r\n", ""},
  };
  for (const Case& c : cases) {
    WriteFile(dir + "counts.txt", c.content);
    EXPECT_EQ(ReadOneLineFile("counts.txt"), c.line) << c.content;
  }
  EXPECT_EQ(ReadOneLineFile("no-such-file.txt"), "");

  // Held by the newsreader: empty text, no retry.
  WriteFile(dir + "progress.txt", "77\r\n");
  const int fd = ::open((dir + "progress.txt").c_str(), O_RDONLY);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(ReadOneLineFile("progress.txt"), "");
  ::close(fd);
  EXPECT_EQ(ReadOneLineFile("progress.txt"), "77");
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

TEST_F(AddFileTest, TakesEveryLineReportsNewEntriesAndEmptiesTheFile) {
  catalogue.AddRecordLine("/dl/known.jpg");
  WriteFile(catalogue.addFilePath(), "/dl/a.jpg,s,g,1,2,0\r\n/DL/KNOWN.JPG\r\n/dl/b.jpg\n/dl/c.jpg");
  const AddFileResult result = ReadAddFile(catalogue);
  EXPECT_EQ(result.status, kAddFileTaken);
  EXPECT_EQ(result.newEntries, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(result.attempts, 1);
  EXPECT_EQ(waits, 0);
  EXPECT_TRUE(catalogue.dirty());
  EXPECT_TRUE(Exists(catalogue.addFilePath()));
  EXPECT_EQ(ReadFile(catalogue.addFilePath()), "");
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
  const int fd = ::open(catalogue.addFilePath().c_str(), O_RDONLY);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  const AddFileResult result = ReadAddFile(catalogue);
  ::close(fd);
  EXPECT_EQ(result.status, kAddFileFailed);
  EXPECT_EQ(result.attempts, 10);
  EXPECT_EQ(waits, 10);
  EXPECT_EQ(catalogue.count(), 0);
  EXPECT_EQ(ReadFile(catalogue.addFilePath()), "/dl/a.jpg\r\n");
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
  EXPECT_EQ(result.newEntries, (std::vector<int>{0, 1}));
  EXPECT_EQ(ReadFile(catalogue.addFilePath()), "");
}

}  // namespace
}  // namespace pixmere
