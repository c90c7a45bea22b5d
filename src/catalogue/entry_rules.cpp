/*
 * Answers what a picture list and its rebuild ask about entries: is one shown, is it one of the
 * program's own files, is it gone from its directory, and which of two comes first. VisibleEntries
 * runs IsEntryVisible over the catalogue, which builds on IsInDirectory; IsProgramFile likewise
 * builds on IsProgramFileName. No state is kept between calls, but IsMissingFrom may ask the file
 * system.
 */
#include "catalogue/entry_rules.h"

#include "base/ascii_case.h"
#include "base/file_helpers.h"
#include "base/natural_order.h"

namespace pixmere {

bool IsInDirectory(const ImageEntry& entry, std::string_view directory) {
  if (directory.empty()) return false;  // no directory chosen yet
  if (directory.back() == '/') directory.remove_suffix(1);
  const size_t slash = entry.path.rfind('/');
  if (slash == std::string::npos) return false;
  // Only the part before the last '/' is compared, so "/p/sub/a.jpg" is not in "/p". For "/a.jpg"
  // that part is empty, as is "/" without its separator, so files of the root match.
  return EqualsNoCase(std::string_view(entry.path).substr(0, slash), directory);
}

bool IsEntryVisible(const ImageEntry& entry, std::string_view directory, bool thisSessionOnly,
                    int32_t sessionStartTime) {
  if (entry.isDeleted || !IsInDirectory(entry, directory)) return false;
  return !thisSessionOnly || entry.decodeTime >= sessionStartTime;
}

std::vector<int> VisibleEntries(const std::vector<ImageEntry>& entries, std::string_view directory,
                                bool thisSessionOnly, int32_t sessionStartTime) {
  std::vector<int> visible;
  for (size_t i = 0; i < entries.size(); ++i)
    if (IsEntryVisible(entries[i], directory, thisSessionOnly, sessionStartTime))
      visible.push_back(static_cast<int>(i));
  return visible;
}

bool IsProgramFileName(std::string_view name) {
  // The seen state with the side files SQLite makes beside it, and the duplicate search's cache.
  static constexpr std::string_view kNames[] = {"images.txt",   "add.txt",     "view.txt", "counts.txt",
                                                "progress.txt", "generic.bmp", "seen.db",  "seen.db-journal",
                                                "seen.db-wal",  "seen.db-shm"};
  for (const std::string_view own : kNames)
    if (EqualsNoCase(name, own)) return true;
  return false;
}

bool IsProgramFile(std::string_view path, const std::string& programDirectory) {
  const size_t slash = path.rfind('/');
  if (slash == std::string_view::npos || !IsProgramFileName(path.substr(slash + 1))) return false;
  // The final '/' stays on, so a file in the root gives "/" and not an empty name.
  return IsSameDirectory(std::string(path.substr(0, slash + 1)), programDirectory);
}

bool IsMissingFrom(const std::unordered_set<std::string>& names, const ImageEntry& entry) {
  // Lower-cased to match the set, so "A.JPG" still counts as present when the directory has
  // "a.jpg".
  const std::string name = LowerAscii(FileNameOf(entry.path));
  if (names.count(name)) return false;
  return !EndsWithNoCase(name, "thu") || !FileExists(entry.path);
}

namespace {

int CompareInts(int32_t a, int32_t b) {
  // Compared rather than subtracted: INT32_MIN - 1 would overflow.
  return a < b ? -1 : (a > b ? 1 : 0);
}

}  // namespace

int CompareEntries(const ImageEntry& a, const ImageEntry& b, int column, bool natural) {
  switch (column) {
    case kSortFileName:
      return natural ? CompareNaturalNoCase(a.path, b.path) : CompareNoCase(a.path, b.path);
    case kSortSize:
      return CompareInts(a.size, b.size);
    case kSortNewsgroup:
      return CompareNoCase(a.newsgroup, b.newsgroup);
    case kSortSubject:
      return natural ? CompareNaturalNoCase(a.subject, b.subject) : CompareNoCase(a.subject, b.subject);
    default:
      return CompareInts(a.decodeTime, b.decodeTime);
  }
}

}  // namespace pixmere
