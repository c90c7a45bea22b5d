// Reading images.txt.
//
// A large catalogue is read in rounds: in each, several workers read a range of the file of
// their own (pread) and parse the lines that start in it, while this thread adds the records of
// the round before in file order. The reading is spread over the workers too, since one thread
// copying a couple of hundred megabytes out of the page cache takes longer than the parsing.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <span>
#include <thread>
#include <vector>

#include "base/huge_pages.h"
#include "catalogue/catalogue.h"
#include "catalogue/record_parser.h"
#include "catalogue/thread_heap.h"
#include "resources/string_table.h"

namespace pixmere {

namespace {

// Each worker's range of a round.
constexpr int64_t kPieceBytes = int64_t{2} << 20;
// Below this a catalogue is read and parsed on the calling thread alone.
constexpr int64_t kParallelFrom = int64_t{1} << 20;
// A line running on past its range is read in steps of at least this.
constexpr size_t kReadOn = size_t{64} << 10;
constexpr int64_t kToTheEnd = INT64_MAX;

// At most this many records are parsed into a piece at once: a range of very short lines would
// otherwise hold a parsed record (more than a hundred bytes) for every two bytes of the file. The
// rest of such a range is read by the adding thread, the same number at a time.
constexpr size_t kMaxRecordsPerPiece = size_t{1} << 14;

// Blank lines right before records[before] (or after the last record, when before is their
// count): they hold no record, and count only as lines read.
struct BlankRun {
  size_t before = 0;
  int64_t lines = 0;
};

// The lines of images.txt that start in [begin, end) of the file; a line starts at 0 and after
// each LF, and a piece reads on past end to finish its last line.
struct Piece {
  int64_t begin = 0;
  int64_t end = 0;
  // Kept from round to round: fresh room each time would be fresh pages to fault in.
  std::vector<ParsedRecord> records;
  std::vector<BlankRun> blanks;
  int64_t resumeAt = -1;  // where the next line starts, when the piece stopped at its most records
  bool atEnd = false;     // the end of the file was met
  bool failed = false;    // a read error (or no memory left): records holds the whole lines before it
  int64_t heapBytes = 0;  // what the records' strings took of the reading thread's heap, about
};

// The heap a string of this length takes beyond its own object: none within the short-string
// room, else its bytes and a terminator in malloc's 16-byte steps with its 8-byte header.
int64_t HeapBytesOf(const std::string& text) {
  if (text.size() < 16) return 0;
  return std::max<int64_t>(32, static_cast<int64_t>((text.size() + 1 + 8 + 15) & ~size_t{15}));
}

// A window on the file that a piece reads through: bytes [base, base + size) in text, which the
// reading thread keeps from piece to piece. A few hundred kilobytes at a time stay in the cache
// between the copy out of the page cache and the parsing.
struct Window {
  std::vector<char>& text;
  int64_t fileSize = 0;  // the file is read as far as it reached when the load began
  int64_t base = 0;
  size_t size = 0;

  // Drops the first n bytes.
  void Drop(size_t n) {
    if (n != 0 && n < size) std::memmove(text.data(), text.data() + n, size - n);
    n = std::min(n, size);
    base += static_cast<int64_t>(n);
    size -= n;
  }
  // Appends up to want bytes of what follows, read by position, so that pieces can be read at
  // once (only regular files are read).
  void ReadMore(int fd, size_t want, Piece& piece) {
    // Never room past the end: a line of hundreds of megabytes takes no more than its length.
    const int64_t left = fileSize - base - static_cast<int64_t>(size);
    if (left <= 0) {
      piece.atEnd = true;
      return;
    }
    want = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(want), left));
    if (text.size() < size + want) text.resize(size + want);
    while (want > 0) {
      char* to = text.data() + size;
      const ssize_t n = ::pread(fd, to, want, base + static_cast<int64_t>(size));
      if (n > 0) {
        size += static_cast<size_t>(n);
        want -= static_cast<size_t>(n);
      } else if (n == 0) {
        piece.atEnd = true;
        return;
      } else if (errno != EINTR) {
        piece.failed = true;
        return;
      }
    }
  }
};

// Read at most this much at a time, within a piece's range.
constexpr size_t kWindowBytes = size_t{256} << 10;

// A line from this long on is measured before it is read on.
constexpr size_t kLongLine = size_t{1} << 20;

// The bytes from `from` to the next LF, that one included (to the end of the file when there is
// none); a read error gives what was looked at, and the read that follows meets the error again.
size_t BytesToLineEnd(int fd, int64_t from) {
  char probe[16 << 10];
  int64_t at = from;
  for (;;) {
    const ssize_t n = ::pread(fd, probe, sizeof probe, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return static_cast<size_t>(std::max<int64_t>(at - from, 1));
    if (const void* lf = std::memchr(probe, '\n', static_cast<size_t>(n)))
      return static_cast<size_t>(at - from + (static_cast<const char*>(lf) - probe) + 1);
    at += n;
  }
}

// A blank line costs nothing: no record, only a count.
void ParseLine(const char* line, size_t length, Piece& piece, std::string& scratch) {
  if (length == 0) {
    if (piece.blanks.empty() || piece.blanks.back().before != piece.records.size())
      piece.blanks.push_back({piece.records.size(), 0});
    ++piece.blanks.back().lines;
    return;
  }
  piece.records.emplace_back();
  ImageEntry& e = piece.records.back().entry;
  ParseRecord(std::string_view(line, length), piece.records.back(), scratch);
  piece.heapBytes += HeapBytesOf(e.path) + HeapBytesOf(e.subject) + HeapBytesOf(e.newsgroup);
}

// A window grown for a very long line is let go afterwards rather than kept for the short ones.
constexpr size_t kKeptWindowBytes = size_t{4} << 20;

void ReadPieceLines(int fd, int64_t fileSize, std::vector<char>& text, Piece& piece);

// Reads the piece, or, when it holds more lines than kMaxRecordsPerPiece, its first ones up to
// resumeAt. Never throws: without memory for a record the piece ends there as failed.
void ReadPiece(int fd, int64_t fileSize, std::vector<char>& text, Piece& piece) {
  piece.records.clear();
  piece.blanks.clear();
  piece.resumeAt = -1;
  piece.atEnd = false;
  piece.failed = false;
  piece.heapBytes = 0;
  try {
    ReadPieceLines(fd, fileSize, text, piece);
  } catch (const std::bad_alloc&) {
    piece.failed = true;
  }
  if (text.capacity() > kKeptWindowBytes) std::vector<char>().swap(text);
}

void ReadPieceLines(int fd, int64_t fileSize, std::vector<char>& text, Piece& piece) {
  if (piece.end != kToTheEnd)
    piece.records.reserve(
        std::min(kMaxRecordsPerPiece, static_cast<size_t>(piece.end - piece.begin) / 128 + 16));
  // The byte before the range tells whether a line starts right at its beginning.
  Window window{text, fileSize, piece.begin > 0 ? piece.begin - 1 : 0};
  auto readOn = [&] {
    const int64_t inRange = piece.end - (window.base + static_cast<int64_t>(window.size));
    // Past the range only the last line is wanted: small steps, growing with a long line; once
    // it is long, its end is looked for first, so that it is read in one go into room of its
    // length rather than into room doubled again and again (each time holding both).
    size_t want = inRange > 0 ? static_cast<size_t>(std::min<int64_t>(inRange, kWindowBytes))
                              : std::max(kReadOn, window.size);
    if (inRange <= 0 && window.size >= kLongLine) want = BytesToLineEnd(fd, window.base + window.size);
    window.ReadMore(fd, want, piece);
  };
  size_t at = 0;  // where the next line starts in the window
  if (piece.begin > 0) {
    for (;;) {
      readOn();
      const void* lf = window.size != 0 ? std::memchr(text.data(), '\n', window.size) : nullptr;
      if (lf) {
        at = static_cast<size_t>(static_cast<const char*>(lf) - text.data()) + 1;
        break;
      }
      // Inside a line that started before the range: none may start in it.
      if (piece.atEnd || piece.failed || window.base + static_cast<int64_t>(window.size) >= piece.end) return;
      window.Drop(window.size);
    }
  }
  std::string scratch;
  size_t scanned = at;  // the window from at to here holds no LF
  while (window.base + static_cast<int64_t>(at) < piece.end) {
    if (piece.records.size() == kMaxRecordsPerPiece) {
      piece.resumeAt = window.base + static_cast<int64_t>(at);
      return;
    }
    const void* found =
        scanned < window.size ? std::memchr(text.data() + scanned, '\n', window.size - scanned) : nullptr;
    if (!found) {
      if (!piece.atEnd && !piece.failed) {
        window.Drop(at);
        at = 0;
        scanned = window.size;
        readOn();
        continue;
      }
      // At the end of the file the last line needs no line end; after a read error an
      // unfinished line is not a line.
      if (!piece.failed && at < window.size) ParseLine(text.data() + at, window.size - at, piece, scratch);
      return;
    }
    const auto lf = static_cast<size_t>(static_cast<const char*>(found) - text.data());
    size_t length = lf - at;
    if (length > 0 && text[lf - 1] == '\r') --length;  // CR LF, or LF alone
    ParseLine(text.data() + at, length, piece, scratch);
    at = lf + 1;
    scanned = at;
  }
}

// Hands the rounds over between the workers and the thread that adds their records. There are
// two sets of pieces: a worker reads round k into set k % 2 once round k - 2 has been added.
class Rounds {
 public:
  Rounds(int64_t pieceCount, int64_t perRound)
      : pieceCount_(pieceCount), perRound_(perRound), finished_(static_cast<size_t>(perRound), -1) {
    for (std::vector<Piece>& set : sets_) set.resize(static_cast<size_t>(perRound));
  }

  int64_t count() const { return (pieceCount_ + perRound_ - 1) / perRound_; }

  // A worker's life: piece `worker` of every round, each as soon as its set is free.
  void Work(size_t worker, int fd, int64_t fileSize) {
    std::vector<char> text;
    int64_t readSoFar = 0;
    int64_t heapSoFar = 0;    // what this worker's records took of its heap
    int64_t preparedFor = 0;  // the heap taken when the room prepared runs out
    for (int64_t round = 0; round < count() && static_cast<int64_t>(worker) < PiecesIn(round); ++round) {
      if (!WaitToRead(round)) return;
      Piece& piece = sets_[round % 2][worker];
      const int64_t index = round * perRound_ + static_cast<int64_t>(worker);
      piece.begin = index * kPieceBytes;
      piece.end = index + 1 == pieceCount_ ? kToTheEnd : (index + 1) * kPieceBytes;
      // The strings take about as much heap per byte of file as they did so far (a little more
      // than their text, to begin with). Room is prepared for the rest of this worker's share at
      // that rate, in one go where it can: room prepared and never used stays in the process.
      const double rate =
          readSoFar > 0 ? static_cast<double>(heapSoFar) / static_cast<double>(readSoFar) : 1.25;
      if (heapSoFar + static_cast<int64_t>(static_cast<double>(kPieceBytes) * rate) > preparedFor) {
        const int64_t share = (pieceCount_ - index + perRound_ - 1) / perRound_ * kPieceBytes;
        const auto room = static_cast<size_t>(static_cast<double>(share) * rate * 1.05) + (size_t{1} << 20);
        preparedFor = heapSoFar + static_cast<int64_t>(PrepareThreadHeap(room) / 5 * 4);
      }
      ReadPiece(fd, fileSize, text, piece);
      readSoFar += std::min(piece.end, fileSize) - piece.begin;
      heapSoFar += piece.heapBytes;
      std::lock_guard lock(mutex_);
      finished_[worker] = round;
      changed_.notify_all();
    }
  }

  // The adding thread: waits until every piece of the round is read, and returns them.
  std::span<Piece> WaitForRound(int64_t round) {
    const auto pieces = static_cast<size_t>(PiecesIn(round));
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] {
      return std::all_of(finished_.begin(), finished_.begin() + static_cast<std::ptrdiff_t>(pieces),
                         [&](int64_t done) { return done >= round; });
    });
    return std::span<Piece>(sets_[round % 2]).first(pieces);
  }
  // The round's records were added, so its set may take round + 2; or, stopping, no more rounds.
  void Added(int64_t round, bool stop) {
    std::lock_guard lock(mutex_);
    added_ = round;
    stopped_ = stop;
    changed_.notify_all();
  }
  // No more rounds: workers finish the piece they are reading and end.
  void Stop() {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    changed_.notify_all();
  }

 private:
  int64_t PiecesIn(int64_t round) const { return std::min(perRound_, pieceCount_ - round * perRound_); }
  bool WaitToRead(int64_t round) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return stopped_ || added_ >= round - 2; });
    return !stopped_;
  }

  const int64_t pieceCount_;
  const int64_t perRound_;
  std::vector<Piece> sets_[2];
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<int64_t> finished_;  // by worker, the last round it read
  int64_t added_ = -1;
  bool stopped_ = false;
};

// Stops and joins the workers, also when leaving early (an exception from a status hook, say),
// where they would otherwise wait for rounds that never come.
struct Workers {
  Rounds& rounds;
  std::vector<std::thread> threads;
  ~Workers() {
    rounds.Stop();
    for (std::thread& thread : threads) thread.join();
  }
};

}  // namespace

void Catalogue::LoadCatalogue() {
  LockedFile file = LockedFile::Open(cataloguePath_, O_RDONLY);
  loadError_ = file.error();
  ReadCatalogue(file.isOpen() ? file.fd() : -1);
  if (!file.isOpen()) loadedWhole_ = file.error() == LockedFile::Error::kMissing;
  fileIdentity_ = file.identity();
  renamedFrom_.clear();
  madeByScan_.clear();
  // The records of add.txt not yet saved are gone from memory with the entries: they are taken
  // again from add.txt.
  addFile_.taken = addFile_.saved;
  addFile_.takenHash = addFile_.savedHash;
}

void Catalogue::ReadCatalogue(int fd) {
  entries_.clear();
  knownPaths_.Clear();
  lastDirectoryFed_.clear();
  loadedWhole_ = true;
  lastLoadLines_ = 0;
  ShowStatus(LoadString(kStrReadingDatabase));
  if (fd < 0) {
    ShowStatus(std::string());
    return;
  }
  struct stat st;
  const int64_t fileSize = ::fstat(fd, &st) == 0 ? st.st_size : 0;

  // Pieces of kPieceBytes, the last one to the end of the file whatever its size then; a round
  // is one piece per worker.
  const int64_t pieceCount = fileSize >= kParallelFrom ? (fileSize + kPieceBytes - 1) / kPieceBytes : 1;
  const auto perRound = static_cast<int64_t>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));

  int64_t lines = 0;
  bool stopped = false;  // a read error, or no memory left: nothing after it is read
  bool reserved = false;
  auto countLines = [&](int64_t blank) {
    // The progress text of the last multiple of 50 among these lines, as if each had been read.
    const int64_t last = lines + blank - 1;
    if (blank > 0 && last / 50 * 50 >= lines) ShowStatus(kStrReadingDatabase, last / 50 * 50);
    lines += blank;
  };
  auto addPieceRecords = [&](Piece& piece) {
    const size_t n = piece.records.size();
    size_t blank = 0;
    for (size_t i = 0; i < n; ++i) {
      if (i + 8 < n) knownPaths_.Prefetch(piece.records[i + 8].keyHash);
      for (; blank < piece.blanks.size() && piece.blanks[blank].before == i; ++blank)
        countLines(piece.blanks[blank].lines);
      if (lines % 50 == 0) ShowStatus(kStrReadingDatabase, lines);
      CommitRecord(piece.records[i]);
      ++lines;
    }
    for (; blank < piece.blanks.size(); ++blank) countLines(piece.blanks[blank].lines);
  };
  // Room for the whole file at once, as growing a million entries step by step would copy them
  // and hold two arrays (for a 20-million-line file, gigabytes): from the entries the first round
  // made, over the bytes it covered. Counting entries rather than lines, a start of blank or
  // repeated lines (which make none) asks for no room that the rest never fills.
  auto reserveFor = [&](std::span<Piece> pieces) {
    reserved = true;
    int64_t bytes = 0;
    for (const Piece& piece : pieces) bytes += std::min(piece.end, fileSize) - piece.begin;
    if (bytes <= 0 || bytes >= fileSize) return;
    const size_t count = entries_.size();
    const double perByte = static_cast<double>(count) / static_cast<double>(bytes);
    const auto estimate = static_cast<size_t>(perByte * static_cast<double>(fileSize));
    // A line that makes an entry takes two bytes at least.
    const size_t room = std::min(estimate + estimate / 16 + 16, static_cast<size_t>(fileSize) / 2 + 16);
    if (room <= entries_.capacity()) return;
    entries_.reserve(room);
    AdviseHugePages(entries_.data(), entries_.capacity() * sizeof(ImageEntry));
    knownPaths_.Reserve(room);
  };
  // The adding thread's own window and piece for the rest of a piece that stopped at its most
  // records.
  std::vector<char> restText;
  Piece rest;
  auto addPiece = [&](Piece& piece) {
    addPieceRecords(piece);
    int64_t resumeAt = piece.resumeAt;
    bool failed = piece.failed;
    while (!failed && resumeAt >= 0) {
      rest.begin = resumeAt;
      rest.end = piece.end;
      ReadPiece(fd, fileSize, restText, rest);
      addPieceRecords(rest);
      resumeAt = rest.resumeAt;
      failed = rest.failed;
    }
    if (failed) stopped = true;
  };
  auto addRound = [&](std::span<Piece> pieces) {
    if (!reserved) {
      // The first round's own records, at most a few megabytes of entries, without growing.
      size_t parsed = 0;
      for (const Piece& piece : pieces) parsed += piece.records.size();
      entries_.reserve(entries_.size() + parsed);
      knownPaths_.Reserve(entries_.size() + parsed);
    }
    for (Piece& piece : pieces) {
      addPiece(piece);
      if (stopped) return;
    }
    if (!reserved) reserveFor(pieces);
  };

  try {
    if (pieceCount == 1) {
      Piece piece;
      piece.end = kToTheEnd;
      std::vector<char> text;
      ReadPiece(fd, fileSize, text, piece);
      addRound(std::span<Piece>(&piece, 1));
    } else {
      // Round k + 1 is read and parsed while the records of round k are added, by workers that
      // live through the whole load, each keeping the heap it prepared.
      const int64_t workerCount = std::min(perRound, pieceCount);
      Rounds rounds(pieceCount, workerCount);
      Workers workers{rounds, {}};
      for (int64_t i = 0; i < workerCount; ++i)
        workers.threads.emplace_back(&Rounds::Work, &rounds, static_cast<size_t>(i), fd, fileSize);
      for (int64_t round = 0; round < rounds.count() && !stopped; ++round) {
        addRound(rounds.WaitForRound(round));
        rounds.Added(round, stopped);
      }
    }
  } catch (const std::bad_alloc&) {
    // No memory for more entries: the catalogue holds what was read, as after a read error.
    stopped = true;
  }
  if (stopped) loadedWhole_ = false;
  lastLoadLines_ = static_cast<int>(std::min<int64_t>(lines, INT32_MAX));
  ShowStatus(std::string());
}

}  // namespace pixmere
