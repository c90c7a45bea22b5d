/*
 * Checks which programs are run to set the wallpaper, and with which arguments, without starting
 * any. Each case hands TellDesktopOfWallpaper a fresh RecordingRunner, whose sets and listing
 * decide what the programs appear to do, then compares the result and often the recorded runs. The
 * cases go from a desktop's own tool, through setters found on the path and failing tools, to a
 * command given by the user. The last test calls the splitting and URI helpers directly.
 */
#include "pictures/wallpaper_command.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace pixmere {
namespace {

using Argv = std::vector<std::string>;

// Records what would run; programs listed in failing exit with 1, xfconf-query -l prints listing.
class RecordingRunner : public ProgramRunner {
 public:
  int Run(const Argv& argv, std::string* output) override {
    // Recorded before the failure check, so runs also holds the attempts that fail.
    runs.push_back(argv);
    if (output) *output = listing;
    // Whole words are matched, arguments included, so one call of a tool can fail while another
    // succeeds: "picture-uri" fails the light GNOME call but not the one with "picture-uri-dark".
    for (const std::string& word : argv)
      if (failing.count(word)) return 1;
    return 0;
  }
  bool IsOnPath(const std::string& program) override { return onPath.count(program) > 0; }

  std::vector<Argv> runs;
  std::set<std::string> failing;
  // Filled only by the test of the fallback setters; the desktops' own tools are expected to run
  // even while this is empty.
  std::set<std::string> onPath;
  std::string listing;
};

const std::string kFile = "/home/u/.local/share/backgrounds/ipixmere.bmp";
const std::string kUri = "file:///home/u/.local/share/backgrounds/ipixmere.bmp";

TEST(WallpaperCommand, EachDesktopGetsItsOwnTool) {
  const Argv gnomeLight = {"gsettings", "set", "org.gnome.desktop.background", "picture-uri", kUri};
  const Argv gnomeDark = {"gsettings", "set", "org.gnome.desktop.background", "picture-uri-dark", kUri};
  const std::map<std::string, std::vector<Argv>> cases = {
      {"GNOME", {gnomeLight, gnomeDark}},
      {"ubuntu:GNOME", {gnomeLight, gnomeDark}},
      {"Unity", {gnomeLight, gnomeDark}},
      {"Budgie:GNOME", {gnomeLight, gnomeDark}},
      {"X-Cinnamon", {{"gsettings", "set", "org.cinnamon.desktop.background", "picture-uri", kUri}}},
      {"MATE", {{"gsettings", "set", "org.mate.background", "picture-filename", kFile}}},
      {"KDE", {{"plasma-apply-wallpaperimage", kFile}}},
      {"lxqt", {{"pcmanfm-qt", "--set-wallpaper", kFile}}},
      {"XFCE",
       {{"xfconf-query", "-c", "xfce4-desktop", "-l"},
        {"xfconf-query", "-c", "xfce4-desktop", "-p", "/backdrop/screen0/monitorHDMI-1/workspace0/last-image",
         "-s", kFile},
        {"xfconf-query", "-c", "xfce4-desktop", "-p", "/backdrop/screen0/monitoreDP-1/workspace1/last-image",
         "-s", kFile}}},
  };
  for (const auto& [desktop, want] : cases) {
    RecordingRunner runner;
    // Only the two names ending in last-image may lead to a set call; the other two lines are
    // there to be passed over.
    runner.listing =
        "/backdrop/screen0/monitorHDMI-1/workspace0/color-style\n"
        "/backdrop/screen0/monitorHDMI-1/workspace0/last-image\n"
        "/backdrop/screen0/monitoreDP-1/workspace1/last-image\n"
        "/backdrop/single-workspace-mode\n";
    EXPECT_EQ(TellDesktopOfWallpaper(kFile, "", desktop, runner), 0) << desktop;
    // Whole lists are compared, so an extra, missing or reordered call fails too.
    EXPECT_EQ(runner.runs, want) << desktop;
  }
}

TEST(WallpaperCommand, ElsewhereTheFirstSetterOnPathIsUsed) {
  struct Case {
    // A set keeps its words sorted, so it carries no preference: nitrogen sorts before xwallpaper,
    // yet xwallpaper must win.
    std::set<std::string> onPath;
    int result;
    std::vector<Argv> want;
  } cases[] = {
      {{"feh", "xwallpaper", "nitrogen"}, 0, {{"feh", "--bg-max", kFile}}},
      {{"xwallpaper", "nitrogen"}, 0, {{"xwallpaper", "--maximize", kFile}}},
      {{"nitrogen"}, 0, {{"nitrogen", "--set-auto", "--save", kFile}}},
      {{}, 1, {}},
  };
  for (const Case& c : cases) {
    RecordingRunner runner;
    runner.onPath = c.onPath;
    EXPECT_EQ(TellDesktopOfWallpaper(kFile, "", "i3", runner), c.result);
    EXPECT_EQ(runner.runs, c.want);
  }
}

TEST(WallpaperCommand, AFailingToolFailsTheWallpaper) {
  struct Case {
    const char* desktop;
    std::set<std::string> failing;
    const char* listing;
    int result;
  } cases[] = {
      {"GNOME", {"picture-uri"}, "", 1},
      // Desktops from before the dark style have no such key: the light picture decides.
      {"GNOME", {"picture-uri-dark"}, "", 0},
      {"KDE", {"plasma-apply-wallpaperimage"}, "", 1},
      {"XFCE", {"-l"}, "", 1},
      {"XFCE", {}, "/backdrop/single-workspace-mode\n", 1},  // no monitor to set
      {"XFCE", {"/b/m2/last-image"}, "/b/m1/last-image\n/b/m2/last-image\n", 1},
  };
  for (const Case& c : cases) {
    RecordingRunner runner;
    runner.failing = c.failing;
    runner.listing = c.listing;
    // Only the result is checked. In the last case one failing monitor of two is enough for 1;
    // whether the others are still tried is left open.
    EXPECT_EQ(TellDesktopOfWallpaper(kFile, "", c.desktop, runner), c.result)
        << c.desktop << " " << c.listing;
  }
}

TEST(WallpaperCommand, TheUsersCommandReplacesTheDesktopsTool) {
  struct Case {
    const char* command;
    int result;
    // A %f is replaced inside a word as well, and %% becomes a single %. Text that cannot be split
    // gives 1 with no run at all, not even of the desktop's tool.
    std::vector<Argv> want;
  } cases[] = {
      {"my-setter --mode fill %f", 0, {{"my-setter", "--mode", "fill", kFile}}},
      {"my-setter --file=%f --at 100%%", 0, {{"my-setter", "--file=" + kFile, "--at", "100%"}}},
      {"  my-setter  ", 0, {{"my-setter", kFile}}},  // no %f: the file comes last
      {"'/opt/My Tools/set' \"two words\" %f", 0, {{"/opt/My Tools/set", "two words", kFile}}},
      {"set 'unbalanced", 1, {}},
      {"   ", 0, {{"plasma-apply-wallpaperimage", kFile}}},  // blank: the desktop's own tool
  };
  for (const Case& c : cases) {
    RecordingRunner runner;
    EXPECT_EQ(TellDesktopOfWallpaper(kFile, c.command, "KDE", runner), c.result) << c.command;
    EXPECT_EQ(runner.runs, c.want) << c.command;
  }
  // The KDE tool would succeed with this runner, so a result of 1 shows that it does not cover up
  // the failure of the user's command.
  RecordingRunner runner;
  runner.failing = {"my-setter"};
  EXPECT_EQ(TellDesktopOfWallpaper(kFile, "my-setter %f", "KDE", runner), 1);
}

TEST(WallpaperCommand, SplittingAndUris) {
  struct Case {
    const char* text;
    Argv want;
  } cases[] = {
      {"a b\tc", {"a", "b", "c"}},
      {"a\\ b 'c d' \"e \\\" f\" ''", {"a b", "c d", "e \" f", ""}},
      {"x'y z'w", {"xy zw"}},
      {"'$HOME' \"`id`\" ;rm", {"$HOME", "`id`", ";rm"}},  // no shell: nothing is expanded
      {"", {}},
  };
  for (const Case& c : cases) {
    // An empty text gives an empty list, while an unclosed quote gives no value. Quoted and bare
    // parts that touch form one word, and '' counts as an empty word.
    const auto words = SplitCommandText(c.text);
    ASSERT_TRUE(words.has_value()) << c.text;
    EXPECT_EQ(*words, c.want) << c.text;
  }
  EXPECT_FALSE(SplitCommandText("\"open").has_value());
  // Escaping goes byte by byte and keeps the slashes: the two UTF-8 bytes of the accented letter
  // become %C3%A9.
  EXPECT_EQ(FileUri("/home/u/My Pics/100%/caf\xc3\xa9#1.bmp"),
            "file:///home/u/My%20Pics/100%25/caf%C3%A9%231.bmp");
}

}  // namespace
}  // namespace pixmere
