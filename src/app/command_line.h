#pragma once

#include <string>

// What the browser's command line asks for: one picture to show (a file manager's "Open with"
// gives it), its help or its version; Qt's own options, with their values, are left to Qt.
// Anything else starting with a dash is bad usage. Plain logic, run before anything else in main().

namespace pixmere {

struct BrowserArguments {
  enum class Ask { kRun, kHelp, kVersion };
  Ask ask = Ask::kRun;
  std::string file;   // empty: none given
  std::string error;  // bad usage, in a few words
};

BrowserArguments ParseBrowserArguments(int argc, const char* const* argv);

// The text of --help: the browser's own options, then the Qt options it passes on.
const char* BrowserUsage();

// The text of --version, one line ending in a line feed.
std::string BrowserVersionLine();

}  // namespace pixmere
