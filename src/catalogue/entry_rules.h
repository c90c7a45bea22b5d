#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "catalogue/image_entry.h"

// Which entries the picture list shows and in which order. Plain functions: the list passes in
// the settings values it read.

namespace pixmere {

// The entry's directory (its path up to the last '/') is directory, ignoring ASCII case; a
// directory given with a final '/' (the root) means the same as without it.
bool IsInDirectory(const ImageEntry& entry, std::string_view directory);

// Listed: live, in directory, and with "This Session Only" on, decoded at or after
// sessionStartTime (signed seconds).
bool IsEntryVisible(const ImageEntry& entry, std::string_view directory, bool thisSessionOnly,
                    int32_t sessionStartTime);

// Indices of the entries IsEntryVisible lets through, in index order.
std::vector<int> VisibleEntries(const std::vector<ImageEntry>& entries, std::string_view directory,
                                bool thisSessionOnly, int32_t sessionStartTime);

// The name is one of the program's own files in its program directory (images.txt, add.txt,
// view.txt, counts.txt, progress.txt, generic.bmp), ignoring ASCII case.
bool IsProgramFileName(std::string_view name);
// The path is one of those files of programDirectory: never a picture of the list, which would
// let Select All + Delete take the catalogue with it.
bool IsProgramFile(std::string_view path, const std::string& programDirectory);

// The missing-file rule of a list rebuild: the entry's file name (lower-cased) is not among
// names, a DirectoryNameSet of its directory. Name sets leave out names ending in "thu"
// (thumbnails), so such a picture is missing only when the file itself is.
bool IsMissingFrom(const std::unordered_set<std::string>& names, const ImageEntry& entry);

// The columns of the details list, which are also the sort keys ("General" / "Sort Column").
enum SortColumn : int {
  kSortFileName = 0,   // the whole path, ignoring case
  kSortSize = 1,       // signed
  kSortNewsgroup = 2,  // ignoring case
  kSortSubject = 3,    // ignoring case
  kSortDate = 4,       // decode time, signed: oldest first
};

// <0, 0 or >0 for ascending order by the column; a column out of range sorts by date, the
// setting's default. natural: File Name and Subject compare runs of digits by their value
// ("General" / "Natural Sort"); the newsgroup keeps the plain order, its numbers are no series.
int CompareEntries(const ImageEntry& a, const ImageEntry& b, int column, bool natural = false);

}  // namespace pixmere
