#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>

// Bringing a picture back where it was, after a delete to the Trash or a move the user undoes:
// the file as an operation left it, the free name beside a taken one, and the move back that
// never replaces a file. Plain file operations; any thread.

namespace pixmere {

// A file as an operation left it: enough to tell whether anybody replaced or changed it since.
struct FileState {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  int64_t modifiedNs = 0;
  bool operator==(const FileState&) const = default;
};

// The file at path as it is now (not followed through a last link); exists false when missing.
FileState FileStateOf(const std::string& path);

// path when taken says it is free; else "name (2).jpg", "name (3).jpg" ... beside it, the first
// that is free. A name without an extension (or only a leading dot) gets the number at its end.
std::string FreeNameFor(const std::string& path, const std::function<bool(const std::string&)>& taken);

// Moves the file from back to path, or under FreeNameFor(path) when something is there now,
// never replacing a file, across file systems too. Where it went, or "" when it stayed at from.
std::string MoveBack(const std::string& from, const std::string& path);

}  // namespace pixmere
