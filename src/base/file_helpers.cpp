/*
 * Answers questions about paths, some from the text alone and some by asking the file system.
 * ProgramDirectory is the only function here that changes the disk, making its data directory when
 * needed. Name comparisons ignore ASCII case, and DirectoryNameSet stores its names lower-cased,
 * so a caller has to lower a name the same way before looking it up.
 */
#include "base/file_helpers.h"

#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "base/ascii_case.h"
#include "base/directory_entries.h"
#include "base/replacement_file.h"

namespace pixmere {
namespace {

std::string WithFinalSlash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

// Creates every missing directory of the path; existing ones are fine.
void MakeDirectories(const std::string& path) {
  // Starting at 1 skips the empty part before a leading '/'. For "/a/b" the parts are "/a" and
  // then "/a/b", parents first because mkdir makes one level only.
  for (size_t at = 1; at <= path.size(); ++at) {
    if (at == path.size() || path[at] == '/') {
      const std::string part = path.substr(0, at);
      if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return;
    }
  }
}

}  // namespace

std::string ProgramDirectory() {
  // This directory is taken as given and not created; an empty variable counts as unset.
  if (const char* home = std::getenv("PIXMERE_HOME"); home && *home) return WithFinalSlash(home);

  std::string data;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    data = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    data = std::string(home) + "/.local/share";
  } else {
    return "./";
  }
  const std::string dir = WithFinalSlash(data) + "Zembrant/Image Pixmere/";
  MakeDirectories(dir.substr(0, dir.size() - 1));
  return dir;
}

bool FileExists(const std::string& path) {
  struct stat st;
  // lstat does not follow a final link, so a link whose target is gone still exists here.
  return ::lstat(path.c_str(), &st) == 0;
}

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && EqualsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

std::string FileNameOf(std::string_view path) {
  const size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Works through the text component by component: "/a/b/../c" grows to "/a/b", shrinks to "/a" and
// ends as "/a/c". Links are not resolved.
std::string AbsoluteNormalPath(std::string_view path) {
  std::string absolute;
  if (path.empty() || path.front() != '/') {
    char* cwd = ::getcwd(nullptr, 0);
    if (!cwd) return {};
    absolute = cwd;
    std::free(cwd);
    absolute += '/';
  }
  absolute += path;
  std::string normal;
  size_t at = 0;
  while (at < absolute.size()) {
    size_t end = absolute.find('/', at);
    if (end == std::string::npos) end = absolute.size();
    const std::string_view part(absolute.data() + at, end - at);
    if (part == "..") {
      const size_t slash = normal.rfind('/');
      // At the root there is nothing to take away, so "/.." stays "/".
      normal.resize(slash == std::string::npos ? 0 : slash);
    } else if (!part.empty() && part != ".") {
      normal += '/';
      normal += part;
    }
    at = end + 1;
  }
  return normal.empty() ? "/" : normal;
}

std::string DirectoryOf(std::string_view path, bool keepSeparator) {
  const size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  return std::string(path.substr(0, keepSeparator ? slash + 1 : slash));
}

bool IsSameDirectory(const std::string& a, const std::string& b) {
  std::string_view x(a), y(b);
  if (x.size() > 1 && x.back() == '/') x.remove_suffix(1);
  if (y.size() > 1 && y.back() == '/') y.remove_suffix(1);
  if (EqualsNoCase(x, y)) return true;
  struct stat sa, sb;
  // Checking one mode is enough, since equal device and inode mean the same file.
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && S_ISDIR(sa.st_mode) &&
         sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::optional<std::unordered_set<std::string>> DirectoryNameSet(const std::string& directory) {
  DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
  if (!dir) return std::nullopt;
  std::unordered_set<std::string> names;
  const bool whole = ForEachDirectoryEntry(dir, [&](const dirent& entry) {
    const std::string_view name(entry.d_name);
    if (EndsWithNoCase(name, "thu") || IsTemporaryName(name)) return;
    // Names that differ only in ASCII case become one entry.
    names.insert(LowerAscii(name));
  });
  ::closedir(dir);
  // Part of a directory is not the directory: the names missing from it are not known to be gone.
  if (!whole) return std::nullopt;
  return names;
}

}  // namespace pixmere
