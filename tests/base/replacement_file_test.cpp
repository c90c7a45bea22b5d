#include "base/replacement_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace pixmere {
namespace {

std::string MakeDirectory(const std::string& name) {
  const std::string dir = std::string(std::getenv("TMPDIR")) + "/" + name + "/";
  std::filesystem::create_directories(dir);
  return dir;
}

std::vector<std::string> NamesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

bool Put(ReplacementFile& file, const std::string& bytes) {
  return ::write(file.fd(), bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

// A process id no process has: a child that has ended and been reaped.
pid_t EndedProcessId() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

TEST(TemporaryNames, OursAndOnlyOurs) {
  struct Case {
    const char* name;
    bool ours;
  } cases[] = {
      {".pixmere-123-0.tmp", true},
      {".pixmere-4194304-77.tmp", true},
      {".pixmere-12-3-4.tmp", true},  // the pictures' temporaries of earlier versions
      {".images.txt.991.2", true},    // the catalogue's of earlier versions
      {".pixmere-123.tmp", false},
      {".pixmere-123-0.tmp.thu", false},
      {".pixmere-12-3-4-5.tmp", false},
      {".pixmere--0.tmp", false},
      {"pixmere-123-0.tmp", false},
      {".pixmere-1a-0.tmp", false},
      {".images.txt.991", false},
      {".images.txt.991.2.jpg", false},
      {"a.jpg", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsTemporaryName(c.name), c.ours) << c.name;
}

TEST(ReplacementFile, ReplacesTheNameOnlyWhenCommitted) {
  const std::string dir = MakeDirectory("replace");
  Write(dir + "target", "old");
  {
    ReplacementFile file(dir + "target");
    ASSERT_TRUE(file.isOpen());
    ASSERT_TRUE(Put(file, "dropped"));
  }  // never committed
  EXPECT_EQ(Read(dir + "target"), "old");
  EXPECT_EQ(NamesIn(dir), std::vector<std::string>{"target"});

  for (const bool durable : {false, true}) {
    ReplacementFile file(dir + "target");
    ASSERT_TRUE(Put(file, durable ? "new, flushed" : "new"));
    ASSERT_TRUE(file.Commit(durable));
    EXPECT_EQ(Read(dir + "target"), durable ? "new, flushed" : "new");
    EXPECT_EQ(NamesIn(dir), std::vector<std::string>{"target"});
  }

  // A directory in the way, a directory that is not there: nothing is made.
  ASSERT_EQ(::mkdir((dir + "sub").c_str(), 0700), 0);
  ReplacementFile blocked(dir + "sub");
  ASSERT_TRUE(blocked.isOpen());
  EXPECT_FALSE(blocked.Commit(false));
  EXPECT_FALSE(ReplacementFile(dir + "missing/target").isOpen());
  EXPECT_EQ(NamesIn(dir), (std::vector<std::string>{"sub", "target"}));
}

TEST(ReplacementFile, ALinkAtTheTargetIsReplacedNeverWrittenThrough) {
  const std::string dir = MakeDirectory("link");
  const std::string victim = MakeDirectory("victim") + "bashrc";
  Write(victim, "precious");
  ASSERT_EQ(::symlink(victim.c_str(), (dir + "images.txt").c_str()), 0);
  ReplacementFile file(dir + "images.txt");
  ASSERT_TRUE(Put(file, "catalogue"));
  ASSERT_TRUE(file.Commit(true));
  EXPECT_EQ(Read(victim), "precious");
  struct stat st;
  ASSERT_EQ(::lstat((dir + "images.txt").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(Read(dir + "images.txt"), "catalogue");
}

// Where the file system has unnamed files, the new file has no name while it is written.
TEST(ReplacementFile, TheNewFileHasNoNameWhileWritten) {
  const std::string dir = MakeDirectory("unnamed");
  const int probe = ::open(dir.c_str(), O_TMPFILE | O_WRONLY, 0600);
  if (probe < 0) GTEST_SKIP() << "no O_TMPFILE on this file system";
  ::close(probe);
  ReplacementFile file(dir + "target");
  ASSERT_TRUE(Put(file, std::string(1 << 20, 'x')));
  EXPECT_EQ(NamesIn(dir), std::vector<std::string>{});
  ASSERT_TRUE(file.Commit(false));
  EXPECT_EQ(NamesIn(dir), std::vector<std::string>{"target"});
}

TEST(ReplacementFile, SweepRemovesOnlyWhatEndedProcessesLeft) {
  const std::string dir = MakeDirectory("sweep");
  const std::string dead = std::to_string(EndedProcessId());
  const std::string self = std::to_string(::getpid());
  for (const std::string& name : std::vector<std::string>{
           ".pixmere-" + dead + "-0.tmp", ".pixmere-" + dead + "-1-2.tmp", ".images.txt." + dead + ".3",
           ".pixmere-" + self + "-9.tmp", ".pixmere-" + dead + "-8.tmp", "a.jpg", ".pixmere-x.tmp"})
    Write(dir + name, "x");
  // A writer at work under an ended id (another pid namespace, say) holds its lock.
  const int held = ::open((dir + ".pixmere-" + dead + "-8.tmp").c_str(), O_RDONLY);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  // Only regular files go: not a directory or a link of that name.
  ASSERT_EQ(::mkdir((dir + ".pixmere-" + dead + "-5.tmp").c_str(), 0700), 0);
  ASSERT_EQ(::symlink((dir + "a.jpg").c_str(), (dir + ".pixmere-" + dead + "-6.tmp").c_str()), 0);

  EXPECT_EQ(SweepStaleTemporaries(dir), 3);
  ::close(held);
  std::vector<std::string> kept{".pixmere-" + dead + "-5.tmp",
                                ".pixmere-" + dead + "-6.tmp",
                                ".pixmere-" + dead + "-8.tmp",
                                ".pixmere-" + self + "-9.tmp",
                                ".pixmere-x.tmp",
                                "a.jpg"};
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(NamesIn(dir), kept);
  EXPECT_EQ(Read(dir + "a.jpg"), "x");
}

// Writes generation after generation of a 4 MiB file over dir/target, each filled with one byte
// ('a' + generation % 26), sending a byte on `progress` before each write and each commit. Never
// returns.
[[noreturn]] void ReplaceForever(const std::string& dir, int progress) {
  const std::string block(256 << 10, '\0');
  for (unsigned generation = 0;; ++generation) {
    ReplacementFile file(dir + "target");
    const std::string fill(block.size(), static_cast<char>('a' + generation % 26));
    for (int i = 0; i < 16; ++i) {
      if (::write(progress, "w", 1) != 1 || !Put(file, fill)) ::_exit(3);
    }
    if (::write(progress, "c", 1) != 1 || !file.Commit(generation % 2 == 0)) ::_exit(4);
  }
}

// A process killed anywhere in a replacement leaves the target whole (old or new) and nothing
// under another name that a later sweep does not remove.
TEST(ReplacementFile, KillsAnywhereLeaveTheTargetWholeAndNoLitter) {
  const std::string dir = MakeDirectory("kills");
  std::mt19937 random(8);
  for (int round = 0; round < 30; ++round) {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipeFds[0]);
      ReplaceForever(dir, pipeFds[1]);
    }
    ::close(pipeFds[1]);
    // Killed after a random number of steps, somewhere in the first two generations.
    const int steps = static_cast<int>(random() % 34) + 1;
    for (int got = 0; got < steps;) {
      pollfd p{pipeFds[0], POLLIN, 0};
      ASSERT_EQ(::poll(&p, 1, 10000), 1) << "the writer stopped";
      char c;
      ASSERT_EQ(::read(pipeFds[0], &c, 1), 1);
      ++got;
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(pipeFds[0]);

    const std::string content = Read(dir + "target");
    if (!content.empty()) {
      ASSERT_EQ(content.size(), size_t{4} << 20) << "round " << round;
      ASSERT_EQ(std::count(content.begin(), content.end(), content[0]), static_cast<long>(content.size()));
    }
    SweepStaleTemporaries(dir);
    const std::vector<std::string> names = NamesIn(dir);
    ASSERT_TRUE(names.empty() || names == std::vector<std::string>{"target"}) << names.front();
  }
}

}  // namespace
}  // namespace pixmere
