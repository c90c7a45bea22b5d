#include "link/link_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "../catalogue/temp_files.h"
#include "base/file_helpers.h"

namespace pixmere {
namespace {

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

}  // namespace
}  // namespace pixmere
