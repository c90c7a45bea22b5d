// Reading and writing images.txt.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <span>
#include <thread>
#include <unordered_map>

#include "app/ascii_case.h"
#include "catalogue/catalogue.h"
#include "catalogue/huge_pages.h"
#include "catalogue/line_format.h"
#include "catalogue/record_parser.h"
#include "resources/string_table.h"

namespace pixmere {

namespace {

constexpr size_t kWriteBlock = size_t{4} << 20;

}  // namespace

namespace {

// images.txt is read in blocks of this size; each block's lines are parsed on several threads.
constexpr size_t kReadBlock = size_t{16} << 20;
// Below this many bytes a block is parsed on the calling thread alone.
constexpr size_t kParallelFrom = size_t{1} << 20;

// The parsed lines of one part of a block.
struct Piece {
  std::vector<ParsedRecord> records;
  std::string keys;
};

// Parses the lines of [begin, end) into piece, which keeps its room from the block before: a
// catalogue is read in many blocks, and fresh room for each would be fresh pages to fault in.
void ParsePiece(const char* begin, const char* end, Piece& piece) {
  std::string scratch;
  piece.records.clear();
  piece.keys.clear();
  piece.records.reserve(static_cast<size_t>(end - begin) / 128 + 16);
  piece.keys.reserve(static_cast<size_t>(end - begin) / 2);
  while (begin < end) {
    const char* lf = static_cast<const char*>(std::memchr(begin, '\n', static_cast<size_t>(end - begin)));
    const char* lineEnd = lf ? lf : end;
    size_t length = static_cast<size_t>(lineEnd - begin);
    if (lf && length > 0 && lineEnd[-1] == '\r') --length;  // CR LF, or LF alone
    piece.records.emplace_back();
    ParseRecord(std::string_view(begin, length), piece.records.back(), piece.keys, scratch);
    if (!lf) break;
    begin = lf + 1;
  }
}

// Splits [begin, end) (whole lines) into about count parts at line ends and parses them at once.
// Returns how many of pieces hold this block's lines.
size_t ParseBlock(const char* begin, const char* end, unsigned count, std::vector<Piece>& pieces) {
  const size_t size = static_cast<size_t>(end - begin);
  if (size < kParallelFrom || count < 2) count = 1;
  std::vector<const char*> cuts{begin};
  for (unsigned i = 1; i < count; ++i) {
    const char* at = begin + size * i / count;
    if (at <= cuts.back()) continue;
    const void* lf = std::memchr(at, '\n', static_cast<size_t>(end - at));
    if (!lf) break;
    cuts.push_back(static_cast<const char*>(lf) + 1);
  }
  cuts.push_back(end);
  const size_t used = cuts.size() - 1;
  if (pieces.size() < used) pieces.resize(used);
  std::vector<std::thread> workers;
  for (size_t i = 1; i < used; ++i)
    workers.emplace_back(ParsePiece, cuts[i], cuts[i + 1], std::ref(pieces[i]));
  ParsePiece(cuts[0], cuts[1], pieces[0]);
  for (std::thread& worker : workers) worker.join();
  return used;
}

}  // namespace

namespace {

// A block of images.txt: whole lines in [0, whole), the start of an unfinished line after that.
struct Block {
  std::vector<char> data;
  size_t size = 0;
  size_t whole = 0;
};

// Reads the next block after carry (the unfinished line of the block before). A line longer
// than a block makes the block grow until its end is in. At the end of the file the last line
// needs no line end; after a read error, an unfinished line is not a line.
void ReadBlock(int fd, std::string_view carry, Block& block, bool& atEnd, bool& failed) {
  block.size = carry.size();
  if (block.data.size() < carry.size() + kReadBlock) block.data.resize(carry.size() + kReadBlock);
  if (!carry.empty()) std::memcpy(block.data.data(), carry.data(), carry.size());
  for (;;) {
    while (block.size < block.data.size()) {
      const ssize_t n = ::read(fd, block.data.data() + block.size, block.data.size() - block.size);
      if (n > 0) {
        block.size += static_cast<size_t>(n);
      } else if (n == 0) {
        atEnd = true;
        break;
      } else if (errno != EINTR) {
        failed = true;
        break;
      }
    }
    const char* data = block.data.data();
    size_t at = block.size;
    while (at > carry.size() && data[at - 1] != '\n') --at;
    if (at > carry.size()) {
      block.whole = failed || !atEnd ? at : block.size;
      return;
    }
    if (atEnd || failed) {
      block.whole = failed ? 0 : block.size;
      return;
    }
    block.data.resize(block.data.size() + kReadBlock);
  }
}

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
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);

  // Three things overlap: reading block k + 1, parsing block k on several threads, and adding
  // the records of block k - 1 to the catalogue in file order on this thread.
  Block blocks[2];
  int current = 0;
  bool atEnd = false;
  bool failed = false;
  ReadBlock(file.fd(), {}, blocks[0], atEnd, failed);
  std::vector<Piece> pieceSets[2];
  size_t piecesUsed[2] = {0, 0};
  std::thread parser;
  auto startParsing = [&](int which) {
    parser = std::thread([&, which] {
      const Block& block = blocks[which];
      piecesUsed[which] =
          ParseBlock(block.data.data(), block.data.data() + block.whole, threads, pieceSets[which]);
    });
  };
  startParsing(0);

  int lines = 0;
  for (;;) {
    const bool more = !atEnd && !failed;
    if (more) {
      const Block& done = blocks[current];
      ReadBlock(file.fd(), std::string_view(done.data.data() + done.whole, done.size - done.whole),
                blocks[1 - current], atEnd, failed);
    }
    parser.join();
    const int readyIndex = current;
    if (more) {
      current = 1 - current;
      startParsing(current);
    }
    const std::span<Piece> ready(pieceSets[readyIndex].data(), piecesUsed[readyIndex]);
    if (lines == 0 && fileSize > 0) {
      // The first block tells the average line length: room for the whole file is made at
      // once, as growing a million entries step by step would copy them and hold two arrays.
      size_t count = 0;
      for (const Piece& piece : ready) count += piece.records.size();
      const size_t bytes = std::max<size_t>(blocks[0].whole, 1);
      const auto estimate = static_cast<size_t>(static_cast<double>(fileSize) / static_cast<double>(bytes) *
                                                static_cast<double>(count));
      const size_t room = estimate + estimate / 16 + 16;
      entries_.reserve(room);
      AdviseHugePages(entries_.data(), entries_.capacity() * sizeof(ImageEntry));
      knownPaths_.Reserve(room);
    }
    for (Piece& piece : ready) {
      const size_t n = piece.records.size();
      for (size_t i = 0; i < n; ++i) {
        if (i + 8 < n) knownPaths_.Prefetch(piece.records[i + 8].keyHash);
        if (lines % 50 == 0) ShowStatus(kStrReadingDatabase, lines);
        ParsedRecord& record = piece.records[i];
        CommitRecord(record, std::string_view(piece.keys).substr(record.keyOffset, record.keyLength));
        ++lines;
      }
    }
    if (!more) break;
  }
  if (failed) loadedWhole_ = false;
  lastLoadLines_ = lines;
  ShowStatus(std::string());
}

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
