// The browser's command line: one picture to show, Qt's own options (with their values) left to Qt.

#include "app/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace pixmere {
namespace {

TEST(CommandLine, TakesOnePictureAndLeavesQtItsOptions) {
  struct Case {
    std::vector<const char*> arguments;  // after the program's name
    const char* file;
    bool bad;
  } cases[] = {
      {{}, "", false},
      {{"/dl/pic.jpg"}, "/dl/pic.jpg", false},
      {{"-platform", "offscreen", "pic.jpg"}, "pic.jpg", false},
      {{"--style", "fusion"}, "", false},
      {{"-style=fusion", "pic.jpg"}, "pic.jpg", false},
      {{"-reverse", "pic.jpg"}, "pic.jpg", false},
      {{"--", "-odd name.jpg"}, "-odd name.jpg", false},
      {{"a.jpg", "b.jpg"}, "", true},
      {{""}, "", true},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv = {"pixmere"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const BrowserArguments parsed = ParseBrowserArguments(static_cast<int>(argv.size()), argv.data());
    SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments.back());
    EXPECT_EQ(parsed.error.empty(), !c.bad);
    if (!c.bad) {
      EXPECT_EQ(parsed.file, c.file);
    }
  }
}

}  // namespace
}  // namespace pixmere
