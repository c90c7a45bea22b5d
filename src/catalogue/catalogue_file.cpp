// Reading and writing images.txt.

#include <fcntl.h>
#include <sys/stat.h>

#include <unordered_map>

#include "app/ascii_case.h"
#include "catalogue/catalogue.h"
#include "catalogue/line_format.h"
#include "resources/string_table.h"

namespace pixmere {

namespace {

constexpr size_t kWriteBlock = size_t{4} << 20;

}  // namespace

void Catalogue::LoadCatalogue() {
  entries_.clear();
  knownPaths_.Clear();
  lastDirectoryFed_.clear();
  loadedWhole_ = true;
  lastLoadLines_ = 0;
  ShowStatus(LoadString(kStrReadingDatabase));

  LockedFile file = LockedFile::Open(cataloguePath_, O_RDONLY);
  if (!file.isOpen()) {
    loadedWhole_ = file.error() == LockedFile::Error::kMissing;
    ShowStatus(std::string());
    return;
  }
  struct stat st;
  const int64_t fileSize = ::fstat(file.fd(), &st) == 0 ? st.st_size : 0;

  LineReader reader(file.fd());
  std::string_view line;
  int lines = 0;
  while (reader.Next(line)) {
    if (lines % 50 == 0) ShowStatus(kStrReadingDatabase, lines);
    // Once the first lines tell the average length, room for the whole file is made at once:
    // growing a million entries step by step would copy them and hold two arrays at the peak.
    if (lines == 512 && fileSize > 0 && reader.consumed() > 0) {
      const auto estimate = static_cast<size_t>(fileSize * 512 / static_cast<int64_t>(reader.consumed()));
      const size_t room = estimate + estimate / 16 + 1024;
      entries_.reserve(room);
      knownPaths_.Reserve(room);
    }
    AddRecordLine(line);
    ++lines;
  }
  if (reader.failed()) loadedWhole_ = false;
  lastLoadLines_ = lines;
  ShowStatus(std::string());
}

int Catalogue::SaveCatalogue() {
  if (!loadedWhole_ && !MergeWithFile()) return 1;

  FileReplacer replacer(cataloguePath_, writeFunction);
  if (!replacer.Begin()) return 1;
  std::string buffer;
  buffer.reserve(kWriteBlock + 4096);
  for (const ImageEntry& e : entries_) {
    // A record with an empty path names no file, and written out it would read back as another
    // record (a line starting with a comma loses that comma), so it is left out.
    if (e.isDeleted || e.isScanned || e.path.empty()) continue;
    AppendRecordLine(buffer, e);
    if (buffer.size() >= kWriteBlock) {
      if (!replacer.Write(buffer)) return 1;
      buffer.clear();
    }
  }
  if (!replacer.Write(buffer)) return 1;
  return replacer.Commit() ? 0 : 1;
}

// The entries in memory hold only part of images.txt: read the file again and lay over it what
// changed since (entries added, edited, protected or deleted through the program).
bool Catalogue::MergeWithFile() {
  std::vector<ImageEntry> kept;
  std::unordered_map<std::string, int32_t> deletedKeys;  // with their known-path value
  for (ImageEntry& e : entries_) {
    if (e.isDeleted) {
      std::string key = LowerAscii(e.path);
      const int32_t value = knownPaths_.Find(key).value_or(0);
      deletedKeys.emplace(std::move(key), value);
    } else if (!e.isScanned) {
      kept.push_back(std::move(e));
    }
  }
  LoadCatalogue();

  std::unordered_map<std::string, size_t> keptByKey;
  for (size_t i = 0; i < kept.size(); ++i) keptByKey.emplace(LowerAscii(kept[i].path), i);
  std::vector<bool> used(kept.size(), false);
  for (ImageEntry& e : entries_) {
    const std::string key = LowerAscii(e.path);
    if (const auto it = keptByKey.find(key); it != keptByKey.end() && !used[it->second]) {
      // The entry in memory wins, but it may have been made without the file's record (by the
      // scan, say), so texts it lacks come from the file.
      ImageEntry& mine = kept[it->second];
      if (mine.subject.empty()) mine.subject = std::move(e.subject);
      if (mine.newsgroup.empty()) mine.newsgroup = std::move(e.newsgroup);
      e = std::move(mine);
      used[it->second] = true;
    } else if (const auto dead = deletedKeys.find(key); dead != deletedKeys.end()) {
      e.isDeleted = true;
      knownPaths_.Set(key, dead->second);
    }
  }
  for (size_t i = 0; i < kept.size(); ++i)
    if (!used[i]) AddEntry(std::move(kept[i]));
  dirty_ = true;
  return loadedWhole_;
}

}  // namespace pixmere
