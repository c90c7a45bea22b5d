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

// The lines of images.txt that start in [begin, end) of the file; a line starts at 0 and after
// each LF, and a piece reads on past end to finish its last line.
struct Piece {
  int64_t begin = 0;
  int64_t end = 0;
  // Kept from round to round: fresh room each time would be fresh pages to fault in.
  std::vector<ParsedRecord> records;
  bool atEnd = false;   // the end of the file was met
  bool failed = false;  // a read error: records holds the whole lines before it
};

// A window on the file that a piece reads through: bytes [base, base + size) in text, which the
// reading thread keeps from piece to piece. A few hundred kilobytes at a time stay in the cache
// between the copy out of the page cache and the parsing.
struct Window {
  std::vector<char>& text;
  int64_t base = 0;
  size_t size = 0;

  // Drops the first n bytes.
  void Drop(size_t n) {
    if (n != 0 && n < size) std::memmove(text.data(), text.data() + n, size - n);
    n = std::min(n, size);
    base += static_cast<int64_t>(n);
    size -= n;
  }
  // Appends up to want bytes of what follows. A regular file is read by position, so that pieces
  // can be read at once; anything else (a pipe) is read in order by a single piece.
  void ReadMore(int fd, bool positional, size_t want, Piece& piece) {
    if (text.size() < size + want) text.resize(size + want);
    while (want > 0) {
      char* to = text.data() + size;
      const ssize_t n =
          positional ? ::pread(fd, to, want, base + static_cast<int64_t>(size)) : ::read(fd, to, want);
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

void ParseLine(const char* line, size_t length, Piece& piece, std::string& scratch) {
  piece.records.emplace_back();
  ParseRecord(std::string_view(line, length), piece.records.back(), scratch);
}

void ReadPiece(int fd, bool positional, std::vector<char>& text, Piece& piece) {
  piece.records.clear();
  piece.atEnd = false;
  piece.failed = false;
  if (piece.end != kToTheEnd) piece.records.reserve(static_cast<size_t>(piece.end - piece.begin) / 128 + 16);
  // The byte before the range tells whether a line starts right at its beginning.
  Window window{text, piece.begin > 0 ? piece.begin - 1 : 0};
  auto readOn = [&] {
    const int64_t inRange = piece.end - (window.base + static_cast<int64_t>(window.size));
    // Past the range only the last line is wanted: small steps, growing with a long line.
    const size_t want = inRange > 0 ? static_cast<size_t>(std::min<int64_t>(inRange, kWindowBytes))
                                    : std::max(kReadOn, window.size);
    window.ReadMore(fd, positional, want, piece);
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
  void Work(size_t worker, int fd, bool positional, int64_t fileSize) {
    std::vector<char> text;
    int64_t readSoFar = 0;
    int64_t preparedFor = 0;
    for (int64_t round = 0; round < count() && static_cast<int64_t>(worker) < PiecesIn(round); ++round) {
      if (!WaitToRead(round)) return;
      Piece& piece = sets_[round % 2][worker];
      const int64_t index = round * perRound_ + static_cast<int64_t>(worker);
      piece.begin = index * kPieceBytes;
      piece.end = index + 1 == pieceCount_ ? kToTheEnd : (index + 1) * kPieceBytes;
      if (readSoFar + kPieceBytes > preparedFor) {
        // The entries' strings take a little more than their text: room for the rest of this
        // worker's share, in one go where it can.
        const int64_t share = (pieceCount_ - index + perRound_ - 1) / perRound_ * kPieceBytes;
        const auto room = static_cast<size_t>(share + share / 4 + (int64_t{4} << 20));
        preparedFor = readSoFar + static_cast<int64_t>(PrepareThreadHeap(room) / 5 * 4);
      }
      ReadPiece(fd, positional, text, piece);
      readSoFar += std::min(piece.end, fileSize) - piece.begin;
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
  const bool statted = ::fstat(file.fd(), &st) == 0;
  const bool positional = statted && S_ISREG(st.st_mode);
  const int64_t fileSize = statted ? st.st_size : 0;
  const int fd = file.fd();

  // Pieces of kPieceBytes, the last one to the end of the file whatever its size then; a round
  // is one piece per worker.
  const int64_t pieceCount =
      positional && fileSize >= kParallelFrom ? (fileSize + kPieceBytes - 1) / kPieceBytes : 1;
  const auto perRound = static_cast<int64_t>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));

  int lines = 0;
  bool stopped = false;  // a read error: nothing after it is read
  auto addRecords = [&](std::span<Piece> pieces) {
    if (lines == 0) {
      // The first round tells the average line length: room for the whole file is made at once,
      // as growing a million entries step by step would copy them and hold two arrays.
      size_t count = 0;
      int64_t bytes = 0;
      for (const Piece& piece : pieces) {
        count += piece.records.size();
        bytes += std::min(piece.end, fileSize) - piece.begin;
      }
      const auto estimate =
          static_cast<size_t>(static_cast<double>(fileSize) /
                              static_cast<double>(std::max<int64_t>(bytes, 1)) * static_cast<double>(count));
      const size_t room = std::max(estimate, count) + estimate / 16 + 16;
      entries_.reserve(room);
      AdviseHugePages(entries_.data(), entries_.capacity() * sizeof(ImageEntry));
      knownPaths_.Reserve(room);
    }
    for (Piece& piece : pieces) {
      const size_t n = piece.records.size();
      for (size_t i = 0; i < n; ++i) {
        if (i + 8 < n) knownPaths_.Prefetch(piece.records[i + 8].keyHash);
        if (lines % 50 == 0) ShowStatus(kStrReadingDatabase, lines);
        ParsedRecord& record = piece.records[i];
        CommitRecord(record);
        ++lines;
      }
      if (piece.failed) {
        stopped = true;
        return;
      }
    }
  };

  if (pieceCount == 1) {
    Piece piece;
    piece.end = kToTheEnd;
    std::vector<char> text;
    ReadPiece(fd, positional, text, piece);
    addRecords(std::span<Piece>(&piece, 1));
  } else {
    // Round k + 1 is read and parsed while the records of round k are added, by workers that
    // live through the whole load, each keeping the heap it prepared.
    const int64_t workerCount = std::min(perRound, pieceCount);
    Rounds rounds(pieceCount, workerCount);
    Workers workers{rounds, {}};
    for (int64_t i = 0; i < workerCount; ++i)
      workers.threads.emplace_back(&Rounds::Work, &rounds, static_cast<size_t>(i), fd, positional, fileSize);
    for (int64_t round = 0; round < rounds.count() && !stopped; ++round) {
      addRecords(rounds.WaitForRound(round));
      rounds.Added(round, stopped);
    }
  }
  if (stopped) loadedWhole_ = false;
  lastLoadLines_ = lines;
  ShowStatus(std::string());
}

}  // namespace pixmere
