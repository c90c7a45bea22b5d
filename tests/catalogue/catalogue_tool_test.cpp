/*
 * Runs the pixmere-catalogue program as a separate process and judges it by its exit status, its
 * output and the files it leaves. Most tests write images.txt, and at times add.txt, into a
 * temporary home, put pictures in a second directory, call RunTool and read the files back. A
 * refresh loads images.txt, takes in add.txt, compares one directory with the entries and saves if
 * something changed; its printed counts follow those steps. Exit status 0 is success, 1 a
 * catalogue that cannot be read or saved, and 2 a bad command line.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "settings/registry_hive.h"
#include "settings/settings_keys.h"
#include "settings/settings_store.h"
#include "temp_files.h"

namespace pixmere {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

struct ToolRun {
  // The exit status, or -1 when the pipe could not be opened or the command did not end by a
  // normal exit.
  int status;
  std::string out;
};

// Runs pixmere-catalogue with the program directory given.
ToolRun RunTool(const std::string& programDirectory, const std::string& arguments) {
  // The arguments reach the shell unquoted so that one string can hold several words; a caller
  // passing a path puts its own quotes around it.
  const std::string command =
      "PIXMERE_HOME='" + programDirectory + "' '" PIXMERE_CATALOGUE_TOOL "' " + arguments + " 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  ToolRun run{-1, {}};
  if (!pipe) return run;
  char buffer[4096];
  // The output is read to its end before pclose waits, or a tool that filled the pipe would block
  // and never exit.
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
  const int status = ::pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(CatalogueTool, UsageAndBadUsage) {
  TempDir home;
  const ToolRun help = RunTool(home.dir(), "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: pixmere-catalogue refresh"), std::string::npos);
  for (const char* bad : {"", "frobnicate", "refresh", "refresh a b", "refresh --session-start x /d",
                          "refresh --session-start", "stats extra"})
    EXPECT_EQ(RunTool(home.dir(), bad).status, 2) << bad;
}

TEST(CatalogueTool, RefreshDoesWhatTheBrowserDoesToTheFiles) {
  TempDir home;
  TempDir pics;
  const std::string dir = pics.path();
  // Differs from the record's here.jpg only in letter case, and must count as the same file:
  // neither new nor gone.
  WriteFile(pics / "Here.jpg", "1");
  WriteFile(pics / "new-unknown.jpg", "22");
  WriteFile(home / "images.txt", dir + "/here.jpg,s,g,1,2,0\r\n" + dir + "/gone.jpg,s,g,1,2,0\r\n" +
                                     "/elsewhere/other.jpg,s,g,1,2,0\r\n");
  WriteFile(home / "add.txt", dir + "/announced.jpg,a,g,3,4,0\r\n");
  WriteFile(pics / "announced.jpg", "333");

  const ToolRun first = RunTool(home.dir(), "refresh '" + dir + "/'");
  EXPECT_EQ(first.status, 0);
  // The file scanned is new-unknown.jpg and the dead one gone.jpg. The entry in /elsewhere is not
  // checked, as it lies outside the directory named.
  EXPECT_EQ(first.out, "loaded: 3\nfrom add.txt: 1\nscanned: 1\nmarked dead: 1\nsaved: yes\n");
  // A scanned picture is not written to the catalogue, so new-unknown.jpg is absent here and is
  // scanned again by the second run, which has nothing to save.
  EXPECT_EQ(ReadFile(home / "images.txt"), dir + "/here.jpg,s,g,1,2,0\r\n/elsewhere/other.jpg,s,g,1,2,0\r\n" +
                                               dir + "/announced.jpg,a,g,3,4,0\r\n");
  EXPECT_EQ(ReadFile(home / "add.txt"), "");

  const ToolRun second = RunTool(home.dir(), "refresh '" + dir + "'");
  EXPECT_EQ(second.status, 0);
  EXPECT_EQ(second.out, "loaded: 3\nfrom add.txt: 0\nscanned: 1\nmarked dead: 0\nsaved: no\n");

  const ToolRun stats = RunTool(home.dir(), "stats");
  EXPECT_EQ(stats.status, 0);
  // Unlike refresh, stats looks at all directories: other.jpg is the dead entry and /elsewhere the
  // missing directory.
  EXPECT_EQ(stats.out, "lines: 3\nentries: 3\ndirectories: 2\ndead: 1\nmissing directories: 1\n");
}

TEST(CatalogueTool, RefreshOfADirectoryThatReadsAsEmptyKeepsItsRecords) {
  TempDir home;
  TempDir pics;
  const std::string catalogue =
      pics.path() + "/a.jpg,Subject A,alt.a,1,2,0\r\n" + pics.path() + "/b.jpg,Subject B,alt.b,3,4,1\r\n";
  WriteFile(home / "images.txt", catalogue);
  // Neither picture exists, but a directory with nothing in it is no proof that they were deleted,
  // so both records must survive.
  const ToolRun run = RunTool(home.dir(), "refresh '" + pics.path() + "'");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "loaded: 2\nfrom add.txt: 0\nscanned: 0\nmarked dead: 0\nsaved: no\n");
  EXPECT_EQ(ReadFile(home / "images.txt"), catalogue);
}

TEST(CatalogueTool, SessionStartLimitsWhichEntriesAreChecked) {
  TempDir home;
  TempDir pics;
  WriteFile(home / "images.txt",
            pics.path() + "/old.jpg,s,g,1,100,0\r\n" + pics.path() + "/new.jpg,s,g,1,200,0\r\n");
  WriteFile(pics / "other.jpg", "x");  // an empty directory would be a drive not mounted
  // Neither recorded file exists. With a start of 150, new.jpg (time 200) is checked and dropped,
  // while old.jpg (time 100) is passed over and keeps its record.
  const ToolRun run = RunTool(home.dir(), "refresh --session-start 150 '" + pics.path() + "'");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("marked dead: 1\n"), std::string::npos);
  EXPECT_EQ(ReadFile(home / "images.txt"), pics.path() + "/old.jpg,s,g,1,100,0\r\n");
}

TEST(CatalogueTool, SessionRuleComesFromTheSettings) {
  TempDir home;
  TempDir pics;
  {
    std::string error;
    const auto hive = RegistryHive::Open(RegistryHive::UserHivePath(), &error);
    ASSERT_TRUE(hive) << error;
    SettingsStore settings(hive.get());
    settings.Set(settings::kThisSessionOnly, 1);
    settings.Set(settings::kSessionStartTime, 150);
  }
  WriteFile(home / "images.txt",
            pics.path() + "/old.jpg,s,g,1,100,0\r\n" + pics.path() + "/new.jpg,s,g,1,200,0\r\n");
  WriteFile(pics / "other.jpg", "x");  // an empty directory would be a drive not mounted
  // No --session-start is given, so the limit of 150 has to come from the settings just stored.
  const ToolRun run = RunTool(home.dir(), "refresh '" + pics.path() + "'");
  ::unlink(RegistryHive::UserHivePath().c_str());
  // The hive was removed before these checks because it lies outside the temporary directories,
  // where it could carry the session rule into another test.
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("marked dead: 1\n"), std::string::npos);
  EXPECT_EQ(ReadFile(home / "images.txt"), pics.path() + "/old.jpg,s,g,1,100,0\r\n");
}

TEST(CatalogueTool, UnwritableCatalogueFailsAndKeepsTheAnnouncements) {
  TempDir home;
  TempDir pics;
  ::mkdir((home / "images.txt").c_str(), 0755);  // cannot be read or replaced, even by root
  WriteFile(home / "add.txt", "/dl/a.jpg\r\n");
  const ToolRun run = RunTool(home.dir(), "refresh '" + pics.path() + "'");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("saved: failed\n"), std::string::npos);
  // Emptying add.txt after a failed save would lose the announced record, which is in no other
  // file.
  EXPECT_EQ(ReadFile(home / "add.txt"), "/dl/a.jpg\r\n");
  EXPECT_EQ(RunTool(home.dir(), "stats").status, 1);
}

// The directory is made absolute and normal before it is matched with the catalogue's paths, so
// that every way of naming it finds its entries and marks its gone files dead.
TEST(CatalogueTool, EveryNameOfADirectoryIsTheSameDirectory) {
  TempDir pics;
  ASSERT_EQ(::mkdir((pics / "d").c_str(), 0755), 0);
  WriteFile(pics / "d/here.jpg", "1");
  // There is no directory x, so x/../d works only if the path is normalized as text; the file
  // system would refuse it.
  for (const char* name : {"./d", "d/.", "d/", "x/../d", ".//d"}) {
    SCOPED_TRACE(name);
    // Each name needs a fresh home, since a refresh removes the record of gone.jpg that the next
    // round counts.
    TempDir home;
    WriteFile(home / "images.txt", pics / "d/here.jpg,s,g,1,2,0\r\n" + pics / "d/gone.jpg,s,g,1,2,0\r\n");
    // RunTool is not used here because the relative names only make sense after the cd.
    const std::string command = "cd '" + pics.path() + "' && PIXMERE_HOME='" + home.dir() +
                                "' '" PIXMERE_CATALOGUE_TOOL "' refresh '" + std::string(name) + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[512];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    EXPECT_EQ(::pclose(pipe), 0);
    EXPECT_EQ(out, "loaded: 2\nfrom add.txt: 0\nscanned: 0\nmarked dead: 1\nsaved: yes\n");
    EXPECT_EQ(ReadFile(home / "images.txt"), pics / "d/here.jpg,s,g,1,2,0\r\n");
  }
}

// stats judges a file gone as a list rebuild does: a picture named like a thumbnail is there.
TEST(CatalogueTool, StatsCountsAPictureNamedLikeAThumbnailAsPresent) {
  TempDir home;
  TempDir pics;
  // The name ends in thu but has no dot before it, so it must be taken for a picture. Of the two
  // records only gonethu is dead.
  WriteFile(pics / "Mammothu", "x");
  WriteFile(home / "images.txt", pics / "Mammothu,s,g,1,2,0\r\n" + pics / "gonethu,s,g,1,2,0\r\n");
  const ToolRun stats = RunTool(home.dir(), "stats");
  EXPECT_EQ(stats.status, 0);
  EXPECT_NE(stats.out.find("\ndead: 1\n"), std::string::npos) << stats.out;
}

// Two refreshes at once, while the newsreader goes on announcing: whichever saves, and whatever
// the other then finds, every announced record stays on disk, and the next refresh has them all.
TEST(CatalogueTool, TwoRefreshesAtOnceLoseNoAnnouncement) {
  TempDir home;
  TempDir pics;
  std::string lines;
  // Gives each refresh enough to read and write that two started together can overlap.
  for (int i = 0; i < 20000; ++i)
    lines += "/dl/old/" + std::to_string(i) + ".jpg,subject,alt.pictures,1,2,0\r\n";
  WriteFile(home / "images.txt", lines);
  std::vector<std::string> announced;
  auto announce = [&](const std::string& name) {
    announced.push_back("/dl/new/" + name + ".jpg");
    const int fd = ::open((home / "add.txt").c_str(), O_WRONLY | O_APPEND | O_CREAT, 0644);
    // A failed ASSERT returns from this lambda only; the test itself goes on.
    ASSERT_GE(fd, 0);
    // The lock is advisory, so it holds off only programs that take it too. Closing the descriptor
    // releases it.
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    const std::string line = announced.back() + ",s,g,1,2,0\r\n";
    ASSERT_EQ(::write(fd, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    ::close(fd);
  };
  // Returns as soon as the process is started, where RunTool would wait for its end, so two
  // refreshes can run at once. The caller must wait for the pid.
  auto spawn = [&] {
    const std::string home_ = "PIXMERE_HOME=" + home.dir();
    char* const argv[] = {const_cast<char*>(PIXMERE_CATALOGUE_TOOL), const_cast<char*>("refresh"),
                          const_cast<char*>(pics.path().c_str()), nullptr};
    // The child gets this one variable and nothing else of the test's environment.
    char* const envp[] = {const_cast<char*>(home_.c_str()), nullptr};
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    EXPECT_EQ(::posix_spawn(&pid, PIXMERE_CATALOGUE_TOOL, &quiet, nullptr, argv, envp), 0);
    posix_spawn_file_actions_destroy(&quiet);
    return pid;
  };
  for (int round = 0; round < 20; ++round) {
    for (int i = 0; i < 5; ++i) announce(std::to_string(round) + "-" + std::to_string(i));
    const pid_t first = spawn();
    const pid_t second = spawn();
    // These three arrive while the refreshes may be reading or emptying add.txt, the moment at
    // which a record could be lost.
    for (int i = 5; i < 8; ++i) announce(std::to_string(round) + "-" + std::to_string(i));
    ::waitpid(first, nullptr, 0);
    ::waitpid(second, nullptr, 0);
    // Read once both have ended. A record may be in either file, depending on which refresh took
    // it in, and those of earlier rounds are checked again.
    const std::string onDisk = ReadFile(home / "images.txt") + ReadFile(home / "add.txt");
    for (const std::string& path : announced)
      ASSERT_NE(onDisk.find(path + ","), std::string::npos) << path << " in round " << round;
  }
  // With no other process running, one more refresh must bring all 160 announced records (20
  // rounds of 8) into images.txt and leave add.txt empty.
  ASSERT_EQ(RunTool(home.dir(), "refresh '" + pics.path() + "'").status, 0);
  const std::string catalogue = ReadFile(home / "images.txt");
  for (const std::string& path : announced) EXPECT_NE(catalogue.find(path + ","), std::string::npos) << path;
  EXPECT_EQ(ReadFile(home / "add.txt"), "");
}

}  // namespace
}  // namespace pixmere
