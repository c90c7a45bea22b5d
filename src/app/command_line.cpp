/*
 * Sorts the arguments in one pass from left to right into a BrowserArguments, and supplies the
 * help and version texts. The two name tables decide whether an option of Qt's is stepped over
 * alone or together with the argument after it; neither kind is recorded in the result. The first
 * error, or a request for help or the version, ends the pass at once, so what follows it is not
 * looked at.
 */
#include "app/command_line.h"

#include <string_view>

#include "base/product_version.h"

namespace pixmere {
namespace {

// Qt's options that take the next argument as their value (QGuiApplication, QApplication, X11).
constexpr std::string_view kQtWithValue[] = {
    "platform",      "platformpluginpath",
    "platformtheme", "plugin",
    "qmljsdebugger", "qwindowgeometry",
    "qwindowicon",   "qwindowtitle",
    "session",       "display",
    "geometry",      "style",
    "stylesheet",    "title",
    "name",
};
// Qt's options that stand alone.
constexpr std::string_view kQtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync", "testability"};

// Compares whole names with their case, so an abbreviation such as "styl" is not found.
template <size_t N>
bool Among(std::string_view option, const std::string_view (&names)[N]) {
  for (std::string_view known : names)
    if (option == known) return true;
  return false;
}

constexpr const char* kUsage =
    "usage: pixmere [OPTION]... [PICTURE]\n"
    "\n"
    "Image Pixmere, the picture browser beside the newsreader Tidewell. With PICTURE, shows that\n"
    "picture (in the browser already running, or in one it starts); without, opens the list of\n"
    "the last directory. A second start only brings the running browser to the front.\n"
    "\n"
    "  -h, --help       print this text and exit\n"
    "  -v, --version    print the version and exit\n"
    "  --               end of the options (for a PICTURE beginning with -)\n"
    "\n"
    "Qt's own options are passed on to Qt, with one dash or two:\n"
    "  -platform NAME, -platformpluginpath PATH, -platformtheme NAME, -plugin NAME,\n"
    "  -qwindowgeometry GEOMETRY, -qwindowicon ICON, -qwindowtitle TITLE, -session ID,\n"
    "  -display DISPLAY, -geometry GEOMETRY, -title TITLE, -name NAME, -style STYLE,\n"
    "  -stylesheet FILE, -qmljsdebugger=PORT, -reverse, -widgetcount, -nograb, -dograb,\n"
    "  -sync, -testability\n"
    "\n"
    "Settings: $XDG_CONFIG_HOME/Zembrant/user.hive (see pixmere-reg). Program directory: the\n"
    "catalogue and the files shared with Tidewell, $PIXMERE_HOME, else\n"
    "$XDG_DATA_HOME/Zembrant/Image Pixmere/ (see pixmere-link --where).\n"
    "\n"
    "Exit status: 0 done, 1 failed (the picture cannot be shown, the running browser does not\n"
    "answer), 2 bad usage.\n";

}  // namespace

// Reading starts at 1, past the program's name. Because the first decisive argument wins, "-h
// -bogus" asks for help while "-bogus -h" is an error.
BrowserArguments ParseBrowserArguments(int argc, const char* const* argv) {
  BrowserArguments arguments;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (!optionsEnded && argument == "--") {
      optionsEnded = true;
      continue;
    }
    // A lone "-" is too short to be an option and is taken as a file name; the length test also
    // makes argument[1] valid below.
    if (!optionsEnded && argument.size() > 1 && argument[0] == '-') {
      if (argument == "-h" || argument == "--help") {
        arguments.ask = BrowserArguments::Ask::kHelp;
        return arguments;
      }
      if (argument == "-v" || argument == "--version") {
        arguments.ask = BrowserArguments::Ask::kVersion;
        return arguments;
      }
      // Qt takes its options with one dash or two; "-style=fusion" carries its value,
      // "-style fusion" takes the next argument.
      const std::string_view option = argument.substr(argument[1] == '-' ? 2 : 1);
      const size_t equals = option.find('=');
      // For "--style=fusion", option is "style=fusion", equals is 5 and name is "style"; without a
      // '=', equals is npos and name is the whole option.
      const std::string_view name = option.substr(0, equals);
      if (Among(name, kQtWithValue)) {
        if (equals == std::string_view::npos) {
          if (i + 1 >= argc) {
            arguments.error = "option '" + std::string(argument) + "' needs a value";
            return arguments;
          }
          // Steps over the value, which would otherwise be taken for the picture: in "-style
          // fusion a.jpg" i goes from 1 to 2, and the loop goes on at "a.jpg".
          ++i;
        }
        continue;
      }
      // A flag given a value, such as "-sync=1", falls through to the error.
      if (equals == std::string_view::npos && Among(name, kQtFlags)) continue;
      arguments.error = "unknown option '" + std::string(argument) + "'";
      return arguments;
    }
    if (!arguments.file.empty()) {
      arguments.error = "one picture at a time";
      return arguments;
    }
    arguments.file = argument;
    // An empty file means that none was given, so an empty argument must be refused here or it
    // would pass for a start without a picture.
    if (arguments.file.empty()) {
      arguments.error = "an empty file name";
      return arguments;
    }
  }
  return arguments;
}

const char* BrowserUsage() {
  return kUsage;
}

std::string BrowserVersionLine() {
  return AboutText(ReadProductVersion()) + '\n';
}

}  // namespace pixmere
