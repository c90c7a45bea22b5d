#pragma once

#include <string>
#include <string_view>

// The one-line files the newsreader writes for the browser (view.txt, counts.txt, progress.txt).
// Both programs open these files "without sharing" (an exclusive flock held while open). GUI
// thread.

namespace pixmere {

// The first line (without its line end) of ProgramDirectory() + name; the program directory is
// asked for once and kept. Any failure (no file, a lock held by the newsreader, a read error)
// gives "", with no retry.
std::string ReadOneLineFile(std::string_view name);
// The same for a whole path.
std::string ReadFirstLine(const std::string& path);

}  // namespace pixmere
