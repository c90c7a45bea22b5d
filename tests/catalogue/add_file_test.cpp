#include "catalogue/add_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include "base/file_helpers.h"
#include "catalogue/catalogue.h"
#include "temp_files.h"

namespace pixmere {
namespace {

using testing::Exists;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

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
