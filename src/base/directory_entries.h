#pragma once

#include <dirent.h>

#include <cerrno>
#include <string_view>

// Reading a directory to its end. readdir(3) ends with a null both at the end and on an error (EIO
// on a failing mount, say); only errno tells them apart, and a listing cut short must not pass for
// the whole directory.

namespace pixmere {

// Calls visit(entry) for every entry of dir but "." and "..", in the order readdir gives them.
// True when the directory was read to its end; false, with errno set, when reading failed part
// way (the entries before the failure were visited).
template <typename Visit>
bool ForEachDirectoryEntry(DIR* dir, Visit&& visit) {
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (!entry) return errno == 0;
    const std::string_view name(entry->d_name);
    if (name == "." || name == "..") continue;
    visit(*entry);
  }
}

}  // namespace pixmere
