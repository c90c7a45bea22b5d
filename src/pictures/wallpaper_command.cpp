/*
 * Chooses the program that sets the wallpaper and builds its argument list, leaving the running to
 * the ProgramRunner. TellDesktopOfWallpaper is the entry: a user's command goes through
 * SplitCommandText and WithFileArgument, otherwise DesktopKindOf picks the desktop's tool, and an
 * unknown desktop falls back to the setters looked for on PATH. No shell is involved at any point,
 * so arguments are passed on as separate strings and a file name with blanks needs no quoting.
 */
#include "pictures/wallpaper_command.h"

#include "base/ascii_case.h"

namespace pixmere {
namespace {

using Argv = std::vector<std::string>;

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Stops at the first command that fails; those run before it keep their effect.
int RunAll(ProgramRunner& runner, const std::vector<Argv>& commands) {
  for (const Argv& argv : commands)
    if (runner.Run(argv, nullptr) != 0) return 1;
  return 0;
}

// GNOME keeps a second picture for its dark style; desktops older than that have no such key,
// so only the light picture decides.
int TellGnome(const std::string& file, ProgramRunner& runner) {
  const std::string uri = FileUri(file);
  if (runner.Run({"gsettings", "set", "org.gnome.desktop.background", "picture-uri", uri}, nullptr) != 0)
    return 1;
  runner.Run({"gsettings", "set", "org.gnome.desktop.background", "picture-uri-dark", uri}, nullptr);
  return 0;
}

// Xfce keeps one picture per monitor and workspace: every last-image property gets the file.
int TellXfce(const std::string& file, ProgramRunner& runner) {
  std::string listing;
  if (runner.Run({"xfconf-query", "-c", "xfce4-desktop", "-l"}, &listing) != 0) return 1;
  std::vector<Argv> commands;
  size_t start = 0;
  while (start < listing.size()) {
    size_t end = listing.find('\n', start);
    // A last line without a newline ends at the end of the text; start then becomes size + 1 and
    // the loop stops.
    if (end == std::string::npos) end = listing.size();
    std::string property = listing.substr(start, end - start);
    while (!property.empty() && IsBlank(property.back())) property.pop_back();
    if (property.starts_with("/") && property.ends_with("/last-image"))
      commands.push_back({"xfconf-query", "-c", "xfce4-desktop", "-p", property, "-s", file});
    start = end + 1;
  }
  if (commands.empty()) return 1;  // no monitor known to the desktop: nothing was set
  return RunAll(runner, commands);
}

// Only the first setter found is tried: when it fails the result is 1, even if a later one is
// installed.
int TellFirstSetterOnPath(const std::string& file, ProgramRunner& runner) {
  const std::vector<Argv> setters = {
      {"feh", "--bg-max", file},
      {"xwallpaper", "--maximize", file},
      {"nitrogen", "--set-auto", "--save", file},
  };
  for (const Argv& argv : setters)
    if (runner.IsOnPath(argv[0])) return runner.Run(argv, nullptr) == 0 ? 0 : 1;
  return 1;
}

}  // namespace

DesktopKind DesktopKindOf(std::string_view currentDesktop) {
  while (!currentDesktop.empty()) {
    const size_t colon = currentDesktop.find(':');
    // Without a colon the count is npos, which takes the rest of the list. "ubuntu:GNOME" passes
    // over "ubuntu" and matches "gnome" on the second round.
    const std::string name = LowerAscii(currentDesktop.substr(0, colon));
    if (name == "gnome" || name == "unity" || name == "budgie") return DesktopKind::Gnome;
    if (name == "cinnamon" || name == "x-cinnamon") return DesktopKind::Cinnamon;
    if (name == "mate") return DesktopKind::Mate;
    if (name == "xfce") return DesktopKind::Xfce;
    if (name == "kde") return DesktopKind::Kde;
    if (name == "lxqt") return DesktopKind::Lxqt;
    if (colon == std::string_view::npos) break;
    currentDesktop.remove_prefix(colon + 1);
  }
  return DesktopKind::Other;
}

std::optional<std::vector<std::string>> SplitCommandText(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  // Kept apart from word.empty() so that a quoted empty string, '' or "", still becomes an
  // argument of its own.
  bool inWord = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (IsBlank(c)) {
      if (inWord) words.push_back(std::move(word));
      // A moved-from string has no specified content, so it is cleared before the next word is
      // gathered.
      word.clear();
      inWord = false;
      continue;
    }
    inWord = true;
    if (c == '\'') {
      const size_t close = text.find('\'', i + 1);
      if (close == std::string_view::npos) return std::nullopt;
      word.append(text.substr(i + 1, close - i - 1));
      // Leaves i on the closing quote, which the loop's ++i steps over. The word goes on after it:
      // a'b c'd is the single word "ab cd".
      i = close;
    } else if (c == '"') {
      for (++i;; ++i) {
        if (i >= text.size()) return std::nullopt;
        if (text[i] == '"') break;
        // Skips the backslash only before a quote or another backslash; before any other character
        // it stays, so "a\n" keeps all three characters between the quotes.
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\')) ++i;
        word += text[i];
      }
    } else if (c == '\\' && i + 1 < text.size()) {
      // A backslash that is the very last character has nothing to escape and is kept by the
      // branch below.
      word += text[++i];
    } else {
      word += c;
    }
  }
  if (inWord) words.push_back(std::move(word));
  return words;
}

std::vector<std::string> WithFileArgument(const std::vector<std::string>& words, const std::string& file) {
  std::vector<std::string> argv;
  bool used = false;
  for (const std::string& word : words) {
    std::string arg;
    for (size_t i = 0; i < word.size(); ++i) {
      // Pairs are taken from left to right, so "%%f" gives the text "%f" and not the file, while a
      // '%' before any other character stays as it is. The inserted file name is not scanned
      // again, so a '%' in it is harmless.
      if (word[i] == '%' && i + 1 < word.size() && (word[i + 1] == 'f' || word[i + 1] == '%')) {
        if (word[i + 1] == 'f') {
          arg += file;
          used = true;
        } else {
          arg += '%';
        }
        ++i;
      } else {
        arg += word[i];
      }
    }
    argv.push_back(std::move(arg));
  }
  // An empty word list stays empty rather than making the picture itself the program to run.
  if (!used && !argv.empty()) argv.push_back(file);
  return argv;
}

std::string FileUri(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (const char c : path) {
    // A plain char may be signed, and a byte above 0x7F would then give a negative index into
    // kHex. As unsigned, 0xC3 becomes "%C3": 0xC3 >> 4 is 12, 'C', and 0xC3 & 15 is 3.
    const auto b = static_cast<unsigned char>(c);
    const bool plain = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
                       b == '-' || b == '.' || b == '_' || b == '~' || b == '/';
    if (plain) {
      uri += c;
    } else {
      uri += '%';
      uri += kHex[b >> 4];
      uri += kHex[b & 15];
    }
  }
  return uri;
}

int TellDesktopOfWallpaper(const std::string& file, std::string_view wallpaperCommand,
                           std::string_view currentDesktop, ProgramRunner& runner) {
  const auto words = SplitCommandText(wallpaperCommand);
  if (!words) return 1;  // the user's command is there but cannot be read
  // Blank text splits into no words and goes on to the desktop's tool. A user's command that fails
  // ends the matter with 1; no other tool is tried after it.
  if (!words->empty()) return runner.Run(WithFileArgument(*words, file), nullptr) == 0 ? 0 : 1;

  switch (DesktopKindOf(currentDesktop)) {
    case DesktopKind::Gnome:
      return TellGnome(file, runner);
    case DesktopKind::Cinnamon:
      return RunAll(runner,
                    {{"gsettings", "set", "org.cinnamon.desktop.background", "picture-uri", FileUri(file)}});
    case DesktopKind::Mate:
      // This key is given the plain path, whereas the GNOME and Cinnamon ones get a URI.
      return RunAll(runner, {{"gsettings", "set", "org.mate.background", "picture-filename", file}});
    case DesktopKind::Xfce:
      return TellXfce(file, runner);
    case DesktopKind::Kde:
      return RunAll(runner, {{"plasma-apply-wallpaperimage", file}});
    case DesktopKind::Lxqt:
      return RunAll(runner, {{"pcmanfm-qt", "--set-wallpaper", file}});
    case DesktopKind::Other:
      break;
  }
  // Reached only for DesktopKind::Other, as each of the other cases returns.
  return TellFirstSetterOnPath(file, runner);
}

}  // namespace pixmere
