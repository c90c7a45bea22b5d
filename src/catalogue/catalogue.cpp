/*
 * Keeps the picture entries and the known-path map in step as single pictures are added, moved,
 * announced or deleted. A new record first claims its path in knownPaths_ under the index its
 * entry is about to get, and only then is the entry appended, so a refused duplicate leaves
 * entries_ untouched. Deleting marks the entry dead and gives up its key but leaves it in place,
 * so that indices held elsewhere stay valid. AddEntry, RenamePath and a successful AddRecordLine
 * leave setting dirty_ to their caller.
 */
#include "catalogue/catalogue.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <ctime>

#include "base/ascii_case.h"
#include "base/file_helpers.h"
#include "base/huge_pages.h"
#include "catalogue/line_format.h"
#include "catalogue/record_parser.h"
#include "pictures/thumbnail_files.h"
#include "resources/string_table.h"

namespace pixmere {

namespace {

// AddFile writes size and time as 32-bit numbers: a file of 3221225472 bytes is recorded as
// 2147483647 instead of wrapping to a negative size.
int32_t ClampToInt32(int64_t value) {
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

}  // namespace

Catalogue::Catalogue() : Catalogue(ProgramDirectory()) {}

Catalogue::Catalogue(std::string programDirectory)
    : cataloguePath_(programDirectory + "images.txt"),
      addFilePath_(programDirectory + "add.txt"),
      viewFilePath_(programDirectory + "view.txt") {}

void Catalogue::ShowStatus(const std::string& text) {
  if (statusText) statusText(text);
}

void Catalogue::ShowStatus(int textId, int64_t count) {
  if (!statusText) return;
  char text[128];
  std::snprintf(text, sizeof text, textId == kStrReadingDatabase ? "%s %lld lines" : "%s %lld files",
                LoadString(textId), static_cast<long long>(count));
  statusText(text);
}

int Catalogue::FindByPath(std::string_view path) const {
  for (size_t i = 0; i < entries_.size(); ++i)
    if (!entries_[i].isDeleted && EqualsNoCase(entries_[i].path, path)) return static_cast<int>(i);
  return -1;
}

bool Catalogue::IsKnownPath(std::string_view path) const {
  return knownPaths_.IsLive(path);
}

void Catalogue::RenamePath(std::string_view oldPath, std::string_view newPath) {
  knownPaths_.Rename(oldPath, newPath);
  // Where the picture was when the file was read, for a save that must read the file again.
  std::string newKey = LowerAscii(newPath);
  std::string origin = LowerAscii(oldPath);
  // Chained moves collapse to the first origin: after a to b and b to c, the record for b is
  // erased and c maps to a. Moving c back to a then leaves no record, since origin and new key are
  // equal.
  if (const auto it = renamedFrom_.find(origin); it != renamedFrom_.end()) {
    origin = std::move(it->second);
    renamedFrom_.erase(it);
  }
  if (origin != newKey) renamedFrom_[std::move(newKey)] = std::move(origin);
  if (pathMoved) pathMoved(oldPath, newPath);
}

void Catalogue::DeleteEntryFile(int index) {
  ::unlink(entry(index).path.c_str());
  MarkEntryDeleted(index);
}

void Catalogue::MarkEntryDeleted(int index) {
  ImageEntry& e = entry(index);
  DeleteThumbnail(e.path);
  e.isDeleted = true;
  knownPaths_.Set(e.path, 0);
  dirty_ = true;
  // The hook gets a reference to the path inside entries_, which appending an entry could leave
  // dangling.
  if (entryDropped) entryDropped(e.path);
}

int Catalogue::AppendEntry(ImageEntry&& entry) {
  entries_.push_back(std::move(entry));
  return static_cast<int>(entries_.size() - 1);
}

void Catalogue::ReserveMoreEntries(size_t more) {
  const size_t wanted = entries_.size() + more;
  if (wanted <= entries_.capacity()) return;
  entries_.reserve(wanted);
  // Must follow reserve, which moves the array: advice given before it would cover the old memory.
  AdviseHugePages(entries_.data(), entries_.capacity() * sizeof(ImageEntry));
  knownPaths_.Reserve(wanted);
}

int Catalogue::AddEntry(ImageEntry entry) {
  const auto index = static_cast<uint32_t>(entries_.size());
  if (!knownPaths_.InsertIfNotLive(entry.path, KnownPaths::HashOf(entry.path), index)) return -1;
  return AppendEntry(std::move(entry));
}

int Catalogue::AddRecordLine(std::string_view line) {
  ParsedRecord record;
  ParseRecord(line, record, fieldScratch_);
  return CommitRecord(record);
}

int Catalogue::CommitRecord(ParsedRecord& record) {
  const auto index = static_cast<uint32_t>(entries_.size());
  if (!knownPaths_.InsertIfNotLive(record.entry.path, record.keyHash, index)) {
    dirty_ = true;  // the next save drops the duplicate line
    return -1;
  }
  // record.entry is moved from here on, so the directory below is taken from entries_.back().
  AppendEntry(std::move(record.entry));
  if (!seeded_ && addDirectory) {
    // The directory bar ignores directories it holds; repeats of the last one are common
    // (catalogue lines come grouped by directory), so they are not even passed on.
    std::string directory = DirectoryOf(entries_.back().path, false);
    if (directory != lastDirectoryFed_) {
      addDirectory(directory);
      lastDirectoryFed_ = std::move(directory);
    }
  }
  return static_cast<int>(index);
}

int Catalogue::FillInScannedEntry(std::string_view line) {
  ParsedRecord record;
  ParseRecord(line, record, fieldScratch_);
  const std::optional<uint32_t> found = knownPaths_.EntryIndexOf(record.entry.path);
  if (!found || *found >= entries_.size()) return -1;
  const auto index = static_cast<size_t>(*found);
  ImageEntry& e = entries_[index];
  // madeByScan_ can be shorter than entries_, hence the bounds check. Once a line has filled the
  // entry in, both marks are cleared, so a second announcement of the same path changes nothing.
  const bool madeByScan = e.isScanned || (index < madeByScan_.size() && madeByScan_[index]);
  if (e.isDeleted || !madeByScan || !e.subject.empty() || !e.newsgroup.empty()) return -1;
  // The scan saw the file before its announcement: the record is the newsreader's, but the size
  // and the protection are the file's own, as the scan read them.
  e.subject = std::move(record.entry.subject);
  e.newsgroup = std::move(record.entry.newsgroup);
  e.decodeTime = record.entry.decodeTime;
  e.isScanned = false;
  if (index < madeByScan_.size()) madeByScan_[index] = false;  // its decode time is no guess now
  dirty_ = true;
  return static_cast<int>(index);
}

int Catalogue::AddFile(const std::string& path) {
  struct stat st;
  // A file that cannot be read by stat still gets its record, with size 0.
  const int32_t size = ::stat(path.c_str(), &st) == 0 ? ClampToInt32(st.st_size) : 0;
  const int64_t now = clock ? clock() : static_cast<int64_t>(std::time(nullptr));
  std::string line;
  AppendEscaped(line, path);
  // The path fills the first two fields, as in "/p/a.jpg,/p/a.jpg,from file,1200,1700000000" for a
  // path that needs no escaping.
  line += ',';
  AppendEscaped(line, path);
  char numbers[64];
  std::snprintf(numbers, sizeof numbers, ",from file,%" PRId32 ",%" PRId32, size, ClampToInt32(now));
  line += numbers;
  const int index = AddRecordLine(line);
  // AddRecordLine sets dirty_ itself only when it refuses a duplicate, so the new entry needs it
  // set here.
  if (index != -1) dirty_ = true;
  return index;
}

void Catalogue::SetDirectory(std::string directory, bool scanNow) {
  directory_ = std::move(directory);
  if (scanNow) ScanDirectory();
}

}  // namespace pixmere
