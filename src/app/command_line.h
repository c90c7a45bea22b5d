#pragma once

#include <string>

// What the browser's command line asks for. The program has no options of its own; it takes one
// picture to show (a file manager's "Open with" gives it), and leaves Qt's own options, with
// their values, to Qt. Plain logic, run before anything else in main().

namespace pixmere {

struct BrowserArguments {
  std::string file;   // empty: none given
  std::string error;  // bad usage, in a few words
};

BrowserArguments ParseBrowserArguments(int argc, const char* const* argv);

}  // namespace pixmere
