#include "pictures/picture_restore.h"

#include <sys/stat.h>

#include "base/file_helpers.h"
#include "pictures/thumbnail_files.h"

namespace pixmere {
namespace {

// Enough numbers for any folder a person keeps; beyond them the file stays where it is.
constexpr int kMaxNumber = 100000;

bool Taken(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

std::string NumberedName(const std::string& path, int number) {
  const std::string folder = DirectoryOf(path, true);
  const std::string name = path.substr(folder.size());
  const size_t dot = name.rfind('.');
  const std::string suffix = " (" + std::to_string(number) + ")";
  if (dot == std::string::npos || dot == 0) return folder + name + suffix;
  return folder + name.substr(0, dot) + suffix + name.substr(dot);
}

}  // namespace

FileState FileStateOf(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return {};
  return {true, st.st_dev, st.st_ino, st.st_size,
          static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

std::string FreeNameFor(const std::string& path, const std::function<bool(const std::string&)>& taken) {
  if (!taken(path)) return path;
  for (int number = 2; number <= kMaxNumber; ++number) {
    std::string candidate = NumberedName(path, number);
    if (!taken(candidate)) return candidate;
  }
  return {};
}

std::string MoveBack(const std::string& from, const std::string& path) {
  for (int number = 1; number <= kMaxNumber; ++number) {
    const std::string candidate = number == 1 ? path : NumberedName(path, number);
    if (Taken(candidate)) continue;
    if (MoveFileNoReplace(from, candidate) == 0) return candidate;
    // Another file took the name between the look and the move: try the next one. Any other
    // failure leaves the file where it is.
    if (!Taken(candidate) || !Taken(from)) return {};
  }
  return {};
}

}  // namespace pixmere
