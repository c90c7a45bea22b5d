#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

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
  int status;
  std::string out;
};

// Runs pixmere-catalogue with the program directory given.
ToolRun RunTool(const std::string& programDirectory, const std::string& arguments) {
  const std::string command =
      "PIXMERE_HOME='" + programDirectory + "' '" PIXMERE_CATALOGUE_TOOL "' " + arguments + " 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  ToolRun run{-1, {}};
  if (!pipe) return run;
  char buffer[4096];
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
  WriteFile(pics / "Here.jpg", "1");
  WriteFile(pics / "new-unknown.jpg", "22");
  WriteFile(home / "images.txt", dir + "/here.jpg,s,g,1,2,0\r\n" + dir + "/gone.jpg,s,g,1,2,0\r\n" +
                                     "/elsewhere/other.jpg,s,g,1,2,0\r\n");
  WriteFile(home / "add.txt", dir + "/announced.jpg,a,g,3,4,0\r\n");
  WriteFile(pics / "announced.jpg", "333");

  const ToolRun first = RunTool(home.dir(), "refresh '" + dir + "/'");
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(first.out, "loaded: 3\nfrom add.txt: 1\nscanned: 1\nmarked dead: 1\nsaved: yes\n");
  EXPECT_EQ(ReadFile(home / "images.txt"), dir + "/here.jpg,s,g,1,2,0\r\n/elsewhere/other.jpg,s,g,1,2,0\r\n" +
                                               dir + "/announced.jpg,a,g,3,4,0\r\n");
  EXPECT_EQ(ReadFile(home / "add.txt"), "");

  const ToolRun second = RunTool(home.dir(), "refresh '" + dir + "'");
  EXPECT_EQ(second.status, 0);
  EXPECT_EQ(second.out, "loaded: 3\nfrom add.txt: 0\nscanned: 1\nmarked dead: 0\nsaved: no\n");

  const ToolRun stats = RunTool(home.dir(), "stats");
  EXPECT_EQ(stats.status, 0);
  EXPECT_EQ(stats.out, "lines: 3\nentries: 3\ndirectories: 2\ndead: 1\nmissing directories: 1\n");
}

TEST(CatalogueTool, SessionStartLimitsWhichEntriesAreChecked) {
  TempDir home;
  TempDir pics;
  WriteFile(home / "images.txt",
            pics.path() + "/old.jpg,s,g,1,100,0\r\n" + pics.path() + "/new.jpg,s,g,1,200,0\r\n");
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
  const ToolRun run = RunTool(home.dir(), "refresh '" + pics.path() + "'");
  ::unlink(RegistryHive::UserHivePath().c_str());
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
  EXPECT_EQ(RunTool(home.dir(), "stats").status, 1);
}

}  // namespace
}  // namespace pixmere
