// Writing images.txt, and reading it again under unsaved changes.
//
// A large catalogue's lines are put together on worker threads, a chunk of entries each, into a
// ring of buffers that the saving thread writes out in entry order. The formatting then takes a
// fraction of the time the disk needs for the file, and the disk is kept busy from the first
// chunk on (FileReplacer starts the write-back as the file grows).

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <span>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "base/ascii_case.h"
#include "catalogue/catalogue.h"
#include "catalogue/line_format.h"

namespace pixmere {

namespace {

// About 1.5 MB of lines and a couple of milliseconds of formatting: small enough that the disk
// gets its first bytes at once, large enough that the hand-over costs nothing next to it.
constexpr size_t kChunkEntries = 8192;
// The lines are formatted far faster than any disk takes them: a few workers are plenty.
constexpr unsigned kMaxWorkers = 4;
// Buffers per worker, so that a worker has a free one while the saving thread writes another.
constexpr size_t kBuffersPerWorker = 2;

bool IsWritten(const ImageEntry& e) {
  // A path the line format cannot carry (empty, or holding a line end) would read back as other
  // records, one of them dead and one that stays for good: such a file stays a scanned entry.
  return !e.isDeleted && !e.isScanned && CarriesPath(e.path);
}

// The lines of one chunk of entries. Kept from chunk to chunk, so that its pages are faulted in
// once per save; it grows to the largest chunk met (a record of megabytes makes a large one).
struct LineBuffer {
  std::unique_ptr<char[]> data;
  size_t capacity = 0;
  size_t used = 0;
  size_t chunk = SIZE_MAX;  // the chunk it holds, once formatted

  void Format(std::span<const ImageEntry> entries) {
    size_t bound = 0;
    for (const ImageEntry& e : entries)
      if (IsWritten(e)) bound += RecordLineBound(e);
    if (bound > capacity) {
      data.reset();  // the old room goes before the new one is asked for
      capacity = 0;
      data = std::make_unique_for_overwrite<char[]>(bound);
      capacity = bound;
    }
    char* out = data.get();
    for (const ImageEntry& e : entries)
      if (IsWritten(e)) out = WriteRecordLine(out, e);
    used = static_cast<size_t>(out - data.get());
  }
  std::string_view lines() const { return {data.get(), used}; }
};

// Formats the lines of a catalogue's entries in chunks on worker threads and hands them to the
// saving thread in entry order. Made by SaveCatalogue on its own thread for one save; the workers
// only read the entries (which nothing changes during the save) and fill free buffers.
class LineChunks {
 public:
  explicit LineChunks(const std::vector<ImageEntry>& entries)
      : entries_(entries), chunkCount_((entries.size() + kChunkEntries - 1) / kChunkEntries) {
    // A catalogue of a few chunks is done before threads would have started.
    const unsigned workers =
        chunkCount_ < 4 ? 0u : std::clamp(std::thread::hardware_concurrency(), 1u, kMaxWorkers);
    buffers_.resize(std::max<size_t>(1, workers * kBuffersPerWorker));
    for (unsigned i = 0; i < workers; ++i) {
      try {
        workers_.emplace_back(&LineChunks::Work, this);
      } catch (const std::system_error&) {
        break;  // the workers made (if any) do the job; with none, the saving thread does
      }
    }
  }
  LineChunks(const LineChunks&) = delete;
  LineChunks& operator=(const LineChunks&) = delete;

  ~LineChunks() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    bufferFree_.notify_all();
    for (std::thread& worker : workers_) worker.join();
  }

  // Hands every chunk's lines to write in entry order; false at the first write that fails, or
  // when the room for a chunk could not be had.
  template <typename Write>
  bool WriteAll(Write&& write) {
    if (workers_.empty()) {
      LineBuffer& buffer = buffers_.front();
      for (size_t chunk = 0; chunk < chunkCount_; ++chunk) {
        buffer.Format(Chunk(chunk));
        if (!write(buffer.lines())) return false;
      }
      return true;
    }
    for (size_t chunk = 0; chunk < chunkCount_; ++chunk) {
      LineBuffer& buffer = buffers_[chunk % buffers_.size()];
      {
        std::unique_lock lock(mutex_);
        chunkFormatted_.wait(lock, [&] { return failed_ || buffer.chunk == chunk; });
        if (failed_) return false;
      }
      if (!write(buffer.lines())) return false;
      {
        std::lock_guard lock(mutex_);
        written_ = chunk + 1;
      }
      bufferFree_.notify_all();
    }
    return true;
  }

 private:
  std::span<const ImageEntry> Chunk(size_t chunk) const {
    const size_t begin = chunk * kChunkEntries;
    return std::span(entries_).subspan(begin, std::min(kChunkEntries, entries_.size() - begin));
  }

  // A worker: takes the next chunk, waits for its buffer to be written out, formats into it.
  // Chunks are taken in order, so the one the saving thread waits for always has its buffer.
  void Work() {
    std::unique_lock lock(mutex_);
    while (!stopping_ && !failed_ && next_ < chunkCount_) {
      const size_t chunk = next_++;
      bufferFree_.wait(lock, [&] { return stopping_ || chunk < written_ + buffers_.size(); });
      if (stopping_) break;
      LineBuffer& buffer = buffers_[chunk % buffers_.size()];
      lock.unlock();
      bool formatted = true;
      try {
        buffer.Format(Chunk(chunk));
      } catch (const std::bad_alloc&) {
        formatted = false;
      }
      lock.lock();
      if (formatted)
        buffer.chunk = chunk;
      else
        failed_ = true;
      chunkFormatted_.notify_one();  // only the saving thread waits on it
    }
  }

  const std::vector<ImageEntry>& entries_;
  const size_t chunkCount_;
  std::vector<LineBuffer> buffers_;  // chunk c goes into buffers_[c % size]
  std::vector<std::thread> workers_;

  std::mutex mutex_;  // guards what follows, and the buffers' chunk numbers
  std::condition_variable chunkFormatted_;
  std::condition_variable bufferFree_;
  size_t next_ = 0;     // the next chunk a worker takes
  size_t written_ = 0;  // chunks written out; their buffers are free
  bool failed_ = false;
  bool stopping_ = false;
};

}  // namespace

int Catalogue::SaveCatalogue(bool mayRenumber) {
  FileReplacer replacer(cataloguePath_, writeFunction);
  if (!replacer.Begin()) return 1;
  // The entries hold only part of images.txt, or images.txt is another file than the one read
  // or written last: the entries alone would drop records it has.
  const bool mustMerge =
      (!loadedWhole_ || replacer.targetIdentity() != fileIdentity_) && replacer.targetFd() >= 0;
  if (mustMerge && (!mayRenumber || !MergeWithFile(replacer.targetFd()))) return 1;
  {
    // Its workers are stopped before the replacer is committed or its new file goes.
    LineChunks chunks(entries_);
    if (!chunks.WriteAll([&replacer](std::string_view lines) { return replacer.Write(lines); })) return 1;
  }
  if (!replacer.Commit()) return 1;
  fileIdentity_ = replacer.committedIdentity();
  loadedWhole_ = true;
  renamedFrom_.clear();
  madeByScan_.clear();
  // images.txt holds the records taken from add.txt: they can go from there now.
  addFile_.saved = addFile_.taken;
  addFile_.savedHash = addFile_.takenHash;
  CutSavedLines(*this);
  return 0;
}

// The entries in memory may hold only part of images.txt, or images.txt was replaced by another
// program since: read the file again and lay the entries over it. What changed through the
// program wins (entries added, edited, protected, moved or deleted); the file's other records
// stay.
bool Catalogue::MergeWithFile(int fd) {
  // The known paths read the entries' own paths, so every lookup comes before an entry moves.
  std::unordered_map<std::string, int32_t> deletedKeys;  // with their known-path value
  for (const ImageEntry& e : entries_) {
    if (!e.isDeleted) continue;
    std::string key = LowerAscii(e.path);
    const int32_t value = knownPaths_.Find(key).value_or(0);
    deletedKeys.emplace(std::move(key), value);
  }
  struct Kept {
    ImageEntry entry;
    bool madeByScan;
  };
  std::vector<Kept> kept;
  for (size_t i = 0; i < entries_.size(); ++i) {
    ImageEntry& e = entries_[i];
    if (!e.isDeleted && !e.isScanned)
      kept.push_back({std::move(e), i < madeByScan_.size() && madeByScan_[i]});
  }
  const std::unordered_map<std::string, std::string> renamedFrom = std::move(renamedFrom_);
  ReadCatalogue(fd);
  const bool whole = loadedWhole_;
  renamedFrom_.clear();
  madeByScan_.clear();

  std::unordered_map<std::string, size_t> keptByKey;
  for (size_t i = 0; i < kept.size(); ++i) keptByKey.emplace(LowerAscii(kept[i].entry.path), i);
  // A moved picture's record is still under the path it had.
  std::unordered_map<std::string, size_t> keptByOldKey;
  for (const auto& [newKey, oldKey] : renamedFrom)
    if (const auto it = keptByKey.find(newKey); it != keptByKey.end())
      keptByOldKey.emplace(oldKey, it->second);
  // The entry in memory wins, but it may have been made without the file's record (by the scan,
  // say): texts it lacks come from the file, and so does the decode time of a scanned file,
  // which the scan could only take from the file's creation.
  const auto LayOver = [](Kept& mine, ImageEntry& record) {
    if (mine.entry.subject.empty()) mine.entry.subject = std::move(record.subject);
    if (mine.entry.newsgroup.empty()) mine.entry.newsgroup = std::move(record.newsgroup);
    if (mine.madeByScan) mine.entry.decodeTime = record.decodeTime;
    record = std::move(mine.entry);
  };
  std::vector<bool> used(kept.size(), false);
  for (ImageEntry& e : entries_) {
    const std::string key = LowerAscii(e.path);
    const auto same = keptByKey.find(key);
    const auto moved = keptByOldKey.find(key);
    if (same != keptByKey.end() && !used[same->second]) {
      LayOver(kept[same->second], e);
      used[same->second] = true;
    } else if (moved != keptByOldKey.end()) {
      // The picture's record, now under its new path (its place in the file kept); a second
      // record of the old path only goes.
      // (Unless the file has a record of the new path too: that one takes the entry.)
      if (!used[moved->second] && !knownPaths_.IsLive(kept[moved->second].entry.path)) {
        LayOver(kept[moved->second], e);
        knownPaths_.Rename(key, e.path);
        used[moved->second] = true;
      } else if (!e.isDeleted) {
        e.isDeleted = true;
        knownPaths_.Erase(key);
      }
    } else if (const auto dead = deletedKeys.find(key); dead != deletedKeys.end()) {
      e.isDeleted = true;
      knownPaths_.Set(key, dead->second);
    }
  }
  for (size_t i = 0; i < kept.size(); ++i)
    if (!used[i]) AddEntry(std::move(kept[i].entry));
  dirty_ = true;
  loadedWhole_ = whole;
  return whole;
}

}  // namespace pixmere
