#include "link/link_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "../catalogue/temp_files.h"
#include "base/file_helpers.h"
#include "link/link_file_writer.h"

namespace pixmere {
namespace {

using testing::Exists;
using testing::HeldLock;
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

// A one-line file of one huge line (a newsreader gone wrong, or a file planted there) is read no
// further than the limit, and its line is cut there; a line within the limit stays whole.
TEST(LinkFiles, AOneLineFileIsReadNoFurtherThanItsLimit) {
  const std::string dir = ProgramDirectory();
  const std::string huge(size_t{8} << 20, '7');
  for (const char* name : {"counts.txt", "progress.txt", "view.txt"}) {
    WriteFile(dir + name, huge + "\r\nsecond\r\n");
    const std::string line = ReadOneLineFile(name);
    EXPECT_EQ(line.size(), kOneLineFileLimit) << name;
    EXPECT_EQ(line.find_first_not_of('7'), std::string::npos) << name;
  }
  ViewRequest request = TakeViewRequest(dir + "view.txt");
  EXPECT_EQ(request.status, ViewRequest::kTaken);
  EXPECT_EQ(request.path.size(), kOneLineFileLimit);
  EXPECT_FALSE(Exists(dir + "view.txt"));

  const std::string longest(kOneLineFileLimit - 2, 'a');
  WriteFile(dir + "view.txt", longest + "\r\n");
  request = TakeViewRequest(dir + "view.txt");
  EXPECT_EQ(request.status, ViewRequest::kTaken);
  EXPECT_EQ(request.path, longest);
  WriteFile(dir + "counts.txt", longest + "\r");
  EXPECT_EQ(ReadOneLineFile("counts.txt"), longest + "\r") << "a lone CR stays in the line";
}

// The newsreader's request file as a FIFO (or anything but a file) would block the browser's
// reading for ever: it gives nothing, at once.
TEST(LinkFiles, WhatIsNoRegularFileGivesNothingAtOnce) {
  const std::string dir = ProgramDirectory();
  ASSERT_EQ(::mkfifo((dir + "view.txt").c_str(), 0600), 0);
  ::alarm(20);  // a read stuck on the FIFO ends the test instead of hanging it
  EXPECT_EQ(ReadFirstLine(dir + "view.txt"), "");
  ::alarm(0);
  ::unlink((dir + "view.txt").c_str());
  ASSERT_EQ(::symlink("/dev/zero", (dir + "view.txt").c_str()), 0);
  EXPECT_EQ(ReadFirstLine(dir + "view.txt"), "");
  ::unlink((dir + "view.txt").c_str());
}

// A link put where a link file should be is never followed, even to a readable file.
TEST(LinkFiles, ALinkInThePlaceOfALinkFileIsNotFollowed) {
  TempDir home, elsewhere;
  WriteFile(elsewhere / "secret", "12345\r\n");
  for (const char* name : {"counts.txt", "view.txt"})
    ASSERT_EQ(::symlink((elsewhere / "secret").c_str(), (home / name).c_str()), 0);
  EXPECT_EQ(ReadFirstLine(home / "counts.txt"), "");
  const ViewRequest request = TakeViewRequest(home / "view.txt");
  EXPECT_EQ(request.status, ViewRequest::kRefused);
  EXPECT_TRUE(Exists(home / "view.txt"));  // left alone
  EXPECT_EQ(ReadFile(elsewhere / "secret"), "12345\r\n");
}

TEST(LinkFiles, AViewRequestIsTakenOnceAndWaitsWhileHeld) {
  TempDir home;
  const std::string path = home / "view.txt";
  EXPECT_EQ(TakeViewRequest(path).status, ViewRequest::kMissing);

  WriteFile(path, "/DL/Pic.JPG\r\n/ignored\r\n");
  {
    HeldLock newsreader(path);
    ASSERT_TRUE(newsreader.locked());
    EXPECT_EQ(TakeViewRequest(path).status, ViewRequest::kBusy);
    EXPECT_TRUE(Exists(path));
  }
  const ViewRequest request = TakeViewRequest(path);
  EXPECT_EQ(request.status, ViewRequest::kTaken);
  EXPECT_EQ(request.path, "/DL/Pic.JPG");  // its letter case kept
  EXPECT_FALSE(Exists(path));
  EXPECT_EQ(TakeViewRequest(path).status, ViewRequest::kMissing);

  // An empty file is a request its writer has not filled yet: it stays, and what is written into
  // it is taken next time. A request naming nothing (an empty line) is used up.
  WriteFile(path, "");
  EXPECT_EQ(TakeViewRequest(path).status, ViewRequest::kMissing);
  EXPECT_TRUE(Exists(path));
  ASSERT_EQ(WriteOneLineFile(path, "/dl/late.jpg").status, LinkWrite::kWritten);
  EXPECT_EQ(TakeViewRequest(path).path, "/dl/late.jpg");
  WriteFile(path, "\r\n");
  const ViewRequest empty = TakeViewRequest(path);
  EXPECT_EQ(empty.status, ViewRequest::kTaken);
  EXPECT_EQ(empty.path, "");
  EXPECT_FALSE(Exists(path));
}

TEST(LinkFiles, QueueCountsSplitTheNumberIntoWaitingAndDone) {
  struct Case {
    const char* text;
    int waiting, done;
  } cases[] = {
      {"196613", 5, 3},      // 3 << 16 | 5
      {"  196613\r", 5, 3},  // leading blanks, a stray end
      {"5", 5, 0},
      {"", 0, 0},
      {"none", 0, 0},
      {"-1", 65535, 65535},           // all 32 bits
      {"-2147418113", 65535, 32768},  // done above 32767, as the newsreader writes it
      {"99999999999", 65535, 32767},  // beyond 32 bits: held at the largest
  };
  for (const Case& c : cases) {
    const QueueCounts counts = QueueCountsOf(c.text);
    EXPECT_EQ(counts.waiting, c.waiting) << c.text;
    EXPECT_EQ(counts.done, c.done) << c.text;
  }
}

}  // namespace
}  // namespace pixmere
