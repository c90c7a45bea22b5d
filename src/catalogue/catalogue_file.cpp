// Writing images.txt, and reading it again under unsaved changes.

#include <memory>
#include <thread>
#include <unordered_map>

#include "app/ascii_case.h"
#include "catalogue/catalogue.h"
#include "catalogue/line_format.h"

namespace pixmere {

namespace {

constexpr size_t kWriteBlock = size_t{4} << 20;

}  // namespace

int Catalogue::SaveCatalogue() {
  if (!loadedWhole_ && !MergeWithFile()) return 1;

  FileReplacer replacer(cataloguePath_, writeFunction);
  if (!replacer.Begin()) return 1;
  // Lines are put together in two large buffers in turn: while one is filled, a second thread
  // writes the other.
  std::unique_ptr<char[]> buffers[2] = {std::make_unique_for_overwrite<char[]>(kWriteBlock),
                                        std::make_unique_for_overwrite<char[]>(kWriteBlock)};
  int current = 0;
  size_t used = 0;
  bool written = true;
  std::thread writer;
  struct JoinAtExit {
    std::thread& thread;
    ~JoinAtExit() {
      if (thread.joinable()) thread.join();
    }
  } joinAtExit{writer};
  auto waitForWriter = [&] {
    if (writer.joinable()) writer.join();
    return written;
  };
  auto writeCurrent = [&] {
    if (!waitForWriter()) return false;
    const std::string_view data(buffers[current].get(), used);
    writer = std::thread([&replacer, &written, data] { written = replacer.Write(data); });
    current = 1 - current;
    used = 0;
    return true;
  };

  std::string longLine;
  for (const ImageEntry& e : entries_) {
    // A record with an empty path names no file, and written out it would read back as another
    // record (a line starting with a comma loses that comma), so it is left out.
    if (e.isDeleted || e.isScanned || e.path.empty()) continue;
    const size_t bound = RecordLineBound(e);
    if (used + bound > kWriteBlock && !writeCurrent()) return 1;
    if (bound > kWriteBlock) {  // a record of megabytes goes out on its own
      longLine.clear();
      AppendRecordLine(longLine, e);
      if (!waitForWriter() || !replacer.Write(longLine)) return 1;
      continue;
    }
    char* const buffer = buffers[current].get();
    used = static_cast<size_t>(WriteRecordLine(buffer + used, e) - buffer);
  }
  if (!writeCurrent() || !waitForWriter()) return 1;
  return replacer.Commit() ? 0 : 1;
}

// The entries in memory hold only part of images.txt: read the file again and lay over it what
// changed since (entries added, edited, protected or deleted through the program).
bool Catalogue::MergeWithFile() {
  // The known paths read the entries' own paths, so every lookup comes before an entry moves.
  std::unordered_map<std::string, int32_t> deletedKeys;  // with their known-path value
  for (const ImageEntry& e : entries_) {
    if (!e.isDeleted) continue;
    std::string key = LowerAscii(e.path);
    const int32_t value = knownPaths_.Find(key).value_or(0);
    deletedKeys.emplace(std::move(key), value);
  }
  std::vector<ImageEntry> kept;
  for (ImageEntry& e : entries_)
    if (!e.isDeleted && !e.isScanned) kept.push_back(std::move(e));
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
