#include "app/command_line.h"

#include <string_view>

namespace pixmere {
namespace {

// Qt's options that take the next argument as their value (QGuiApplication, QApplication, X11).
bool TakesValue(std::string_view option) {
  static constexpr std::string_view kWithValue[] = {
      "platform",      "platformpluginpath",
      "platformtheme", "plugin",
      "qmljsdebugger", "qwindowgeometry",
      "qwindowicon",   "qwindowtitle",
      "session",       "display",
      "geometry",      "style",
      "stylesheet",    "title",
      "name",
  };
  for (std::string_view known : kWithValue)
    if (option == known) return true;
  return false;
}

}  // namespace

BrowserArguments ParseBrowserArguments(int argc, const char* const* argv) {
  BrowserArguments arguments;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (!optionsEnded && argument == "--") {
      optionsEnded = true;
      continue;
    }
    if (!optionsEnded && argument.size() > 1 && argument[0] == '-') {
      std::string_view option = argument.substr(argument[1] == '-' ? 2 : 1);
      // "-style=fusion" carries its value; "-style fusion" takes the next argument.
      if (option.find('=') == std::string_view::npos && TakesValue(option)) ++i;
      continue;
    }
    if (!arguments.file.empty()) {
      arguments.error = "one picture at a time";
      return arguments;
    }
    arguments.file = argument;
    if (arguments.file.empty()) {
      arguments.error = "an empty file name";
      return arguments;
    }
  }
  return arguments;
}

}  // namespace pixmere
