#include "link/link_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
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

}  // namespace
}  // namespace pixmere
