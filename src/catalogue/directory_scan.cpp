// The scan of the current directory and the missing-file rule of a list rebuild.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "base/ascii_case.h"
#include "base/directory_entries.h"
#include "base/file_helpers.h"
#include "base/replacement_file.h"
#include "catalogue/catalogue.h"
#include "catalogue/entry_rules.h"
#include "resources/string_table.h"

namespace pixmere {

namespace {

int32_t ClampToInt32(int64_t value) {
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

}  // namespace

int Catalogue::ScanDirectory() {
  if (directory_.empty()) return 0;
  ShowStatus(LoadString(kStrScanningDirectory));
  DIR* dir = ::opendir(directory_.c_str());
  if (!dir) {
    ShowStatus(std::string());
    return 0;
  }
  const int dirFd = ::dirfd(dir);
  // A directory given with its final separator (the root) gets no second one.
  const std::string prefix = directory_.back() == '/' ? directory_ : directory_ + '/';
  std::string path = prefix;

  // The catalogue and the link files are no pictures, when the program directory is scanned.
  const bool programDirectory = IsSameDirectory(directory_, DirectoryOf(cataloguePath_, true));

  int seen = 0;
  int added = 0;
  // The entries met before a read error stay: scanned entries are never written, and the
  // missing-file rule lists the directory again for itself.
  ForEachDirectoryEntry(dir, [&](const dirent& entry) {
    if (seen % 50 == 0) ShowStatus(kStrScanningDirectory, seen);
    ++seen;
    if (programDirectory && IsProgramFileName(entry.d_name)) return;
    if (AddScannedFile(dirFd, entry, prefix, path)) ++added;
  });
  ::closedir(dir);
  ShowStatus(std::string());
  return added;
}

bool Catalogue::AddScannedFile(int dirFd, const dirent& d, const std::string& prefix, std::string& path) {
  const char* name = d.d_name;
  const size_t nameLength = std::strlen(name);
  const std::string_view nameView(name, nameLength);
  if (d.d_type == DT_DIR || EndsWithNoCase(nameView, "thu")) return false;
  // Our own temporary files are no pictures; one a killed process left goes.
  if (IsTemporaryName(nameView)) {
    RemoveStaleTemporary(dirFd, name);
    return false;
  }
  path.resize(prefix.size());
  path.append(name, nameLength);
  if (knownPaths_.IsLive(path)) return false;

  // Only files the catalogue does not know cost a status query. Links are followed: a link to
  // a picture is a picture, a link to a directory is a directory.
  struct statx sx;
  if (::statx(dirFd, name, AT_STATX_SYNC_AS_STAT,
              STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_MTIME | STATX_BTIME, &sx) != 0)
    return false;  // gone since the directory was read
  if (S_ISDIR(sx.stx_mode)) return false;

  ImageEntry e;
  e.path = path;
  e.size = ClampToInt32(static_cast<int64_t>(sx.stx_size));
  const bool hasBirth = (sx.stx_mask & STATX_BTIME) != 0;
  e.decodeTime = ClampToInt32(hasBirth ? sx.stx_btime.tv_sec : sx.stx_mtime.tv_sec);
  e.isProtected = (sx.stx_mode & S_IWUSR) == 0 ? 1 : 0;
  e.isScanned = true;
  knownPaths_.InsertIfNotLive(e.path, KnownPaths::HashOf(e.path), static_cast<uint32_t>(entries_.size()));
  const auto index = static_cast<size_t>(AppendEntry(std::move(e)));
  madeByScan_.resize(entries_.size());
  madeByScan_[index] = true;
  return true;
}

std::vector<int> Catalogue::MarkMissingEntries(const std::string& directory,
                                               const std::vector<int>& candidates, bool* offline) {
  std::vector<int> marked;
  if (offline) *offline = false;
  // A directory that cannot be searched (gone, no permission) tells nothing about its files:
  // marking them dead would drop their records at the next save.
  const auto names = DirectoryNameSet(directory);
  if (!names) return marked;
  // A drive that is not mounted leaves its mount point, an empty directory: every picture would
  // seem gone. An empty directory whose pictures are all gone at once is taken for that too.
  if (names->empty()) {
    const bool anyLive = std::any_of(candidates.begin(), candidates.end(), [&](int index) {
      return index >= 0 && index < count() && !entry(index).isDeleted;
    });
    if (anyLive) {
      if (offline) *offline = true;
      return marked;
    }
  }
  for (const int index : candidates) {
    if (index < 0 || index >= count()) continue;
    ImageEntry& e = entry(index);
    if (e.isDeleted || !IsMissingFrom(*names, e)) continue;
    e.isDeleted = true;
    dirty_ = true;
    marked.push_back(index);
    if (entryDropped) entryDropped(e.path);
  }
  return marked;
}

}  // namespace pixmere
