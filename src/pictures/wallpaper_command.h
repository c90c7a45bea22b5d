#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pictures/wallpaper_runner.h"

// How the desktop is told of a new wallpaper file: the user's own command from the setting
// General/"Wallpaper Command", else the tool of the desktop named by XDG_CURRENT_DESKTOP, else the
// first known wallpaper setter on PATH. Any thread; the runner decides what really runs.

namespace pixmere {

enum class DesktopKind { Gnome, Cinnamon, Mate, Xfce, Kde, Lxqt, Other };

// The first entry of the colon-separated XDG_CURRENT_DESKTOP list that names a known desktop
// (GNOME, Unity and Budgie share GNOME's settings; X-Cinnamon is Cinnamon), ignoring case.
DesktopKind DesktopKindOf(std::string_view currentDesktop);

// Program and arguments from a command text: blanks separate words; '...' keeps everything
// inside as it is, "..." too except that a backslash escapes '"' and '\'; outside quotes a
// backslash keeps the next character. Nothing for an unbalanced quote.
std::optional<std::vector<std::string>> SplitCommandText(std::string_view text);

// Puts the file in place of every %f ("%%" is a plain '%'); when no word holds a %f the file
// becomes the last argument, so that the command still gets it.
std::vector<std::string> WithFileArgument(const std::vector<std::string>& words, const std::string& file);

// "file://" and the path with every byte but the unreserved ones and '/' percent-encoded.
std::string FileUri(std::string_view path);

// Makes file the desktop's wallpaper through runner. A non-blank wallpaperCommand replaces the
// desktop's tool. 0 when the tool ran and exited with 0, 1 when it failed, was missing or none
// is known.
int TellDesktopOfWallpaper(const std::string& file, std::string_view wallpaperCommand,
                           std::string_view currentDesktop, ProgramRunner& runner);

}  // namespace pixmere
