// The browser's command line: one picture to show, its help and version, Qt's own options (with
// their values) left to Qt, and anything else refused.

#include "app/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace pixmere {
namespace {

using Ask = BrowserArguments::Ask;

// Each row goes through the parser on its own. Rows differ in what follows an option: "-platform
// offscreen pic.jpg" uses up "offscreen" as a value, while "-reverse pic.jpg" leaves the next word
// as the picture.
TEST(CommandLine, TakesOnePictureAndLeavesQtItsOptions) {
  struct Case {
    std::vector<const char*> arguments;  // after the program's name
    const char* file;
    // A bad row needs just a non-empty error; its file and ask are not compared.
    bool bad;
    Ask ask = Ask::kRun;
  } cases[] = {
      {{}, "", false},
      {{"/dl/pic.jpg"}, "/dl/pic.jpg", false},
      {{"-platform", "offscreen", "pic.jpg"}, "pic.jpg", false},
      {{"--platform", "offscreen"}, "", false},
      {{"--style", "fusion"}, "", false},
      {{"-style=fusion", "pic.jpg"}, "pic.jpg", false},
      {{"-qmljsdebugger=port:1234", "pic.jpg"}, "pic.jpg", false},
      {{"-reverse", "pic.jpg"}, "pic.jpg", false},
      {{"pic.jpg", "-nograb"}, "pic.jpg", false},
      {{"--", "-odd name.jpg"}, "-odd name.jpg", false},
      {{"--", "--help"}, "--help", false},
      {{"--help"}, "", false, Ask::kHelp},
      {{"-h", "pic.jpg"}, "", false, Ask::kHelp},
      {{"pic.jpg", "--version"}, "pic.jpg", false, Ask::kVersion},
      {{"-v"}, "", false, Ask::kVersion},
      {{"a.jpg", "b.jpg"}, "", true},
      {{""}, "", true},
      {{"--bogus"}, "", true},
      {{"-x", "pic.jpg"}, "", true},
      {{"--helpme"}, "", true},
      {{"-reverse=1"}, "", true},
      {{"-platform"}, "", true},  // its value missing
      {{"--bogus", "--help"}, "", true},
  };
  for (const Case& c : cases) {
    // Stands in for argv[0]. Unlike main's argv, this array has no closing null pointer, so the
    // parser has to stop at the count.
    std::vector<const char*> argv = {"pixmere"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const BrowserArguments parsed = ParseBrowserArguments(static_cast<int>(argv.size()), argv.data());
    std::string shown;
    for (const char* argument : c.arguments) shown += std::string(argument) + ' ';
    // The row {""} gives a single space here, so a failure there is not mistaken for the row
    // without arguments.
    SCOPED_TRACE(shown.empty() ? "(none)" : shown);
    EXPECT_EQ(parsed.error.empty(), !c.bad) << parsed.error;
    if (!c.bad) {
      EXPECT_EQ(parsed.ask, c.ask);
      // With help or version asked for, the file is left open: the "pic.jpg --version" row names
      // one that is never compared.
      if (c.ask == Ask::kRun) {
        EXPECT_EQ(parsed.file, c.file);
      }
    }
  }
}

TEST(CommandLine, HelpNamesEveryOptionTheParserTakes) {
  const std::string usage = BrowserUsage();
  for (const char* option : {"--help", "--version", "-platform", "-style", "-reverse", "-testability"})
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  // rfind from position 0 can match just at the start, so this tests the prefix and leaves the
  // version number free.
  EXPECT_EQ(BrowserVersionLine().rfind("Image Pixmere Version ", 0), 0u) << BrowserVersionLine();
}

}  // namespace
}  // namespace pixmere
