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
#include <cstring>
#include <thread>
#include <vector>

#include "catalogue/catalogue.h"
#include "catalogue/huge_pages.h"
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
  std::vector<char> text;
  std::vector<ParsedRecord> records;
  bool atEnd = false;   // the end of the file was met
  bool failed = false;  // a read error: records holds the whole lines before it
};

// Appends up to want bytes of the file, from file offset `from + size` on, to piece.text.
// A regular file is read by position, so that pieces can be read at once; anything else (a pipe)
// is read in order by a single piece.
void ReadMore(int fd, bool positional, int64_t from, size_t want, Piece& piece, size_t& size) {
  if (piece.text.size() < size + want) piece.text.resize(size + want);
  while (want > 0) {
    char* to = piece.text.data() + size;
    const ssize_t n =
        positional ? ::pread(fd, to, want, from + static_cast<int64_t>(size)) : ::read(fd, to, want);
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

void ParseLine(const char* line, size_t length, Piece& piece, std::string& scratch) {
  piece.records.emplace_back();
  ParseRecord(std::string_view(line, length), piece.records.back(), scratch);
}

void ReadPiece(int fd, bool positional, int64_t fileSize, Piece& piece) {
  piece.records.clear();
  piece.atEnd = false;
  piece.failed = false;
  // The byte before the range tells whether a line starts right at its beginning.
  const int64_t from = piece.begin > 0 ? piece.begin - 1 : 0;
  // The last piece asks for one byte past the size the file had, to meet its end at once.
  const size_t range = static_cast<size_t>(piece.end == kToTheEnd ? std::max<int64_t>(fileSize - from, 0) + 1
                                                                  : piece.end - from);
  // The entries' strings take a little more than their text; the room beyond that keeps the next
  // round's part of this thread's heap ready too.
  if (range >= static_cast<size_t>(kParallelFrom / 2))
    PrepareThreadHeap(range + range / 4 + (size_t{4} << 20));
  piece.records.reserve(range / 128 + 16);

  size_t size = 0;
  ReadMore(fd, positional, from, range, piece, size);
  size_t at = 0;  // where the next line of this piece starts in text
  if (piece.begin > 0) {
    const size_t limit = std::min(size, static_cast<size_t>(piece.end - from));
    const void* lf = std::memchr(piece.text.data(), '\n', limit);
    if (!lf) return;  // inside a line that started before the range and goes on past it
    at = static_cast<size_t>(static_cast<const char*>(lf) - piece.text.data()) + 1;
  }
  std::string scratch;
  size_t scanned = at;  // text from at to here holds no LF
  while (from + static_cast<int64_t>(at) < piece.end) {
    const char* text = piece.text.data();
    const void* found = std::memchr(text + scanned, '\n', size - scanned);
    if (!found) {
      if (!piece.atEnd && !piece.failed) {
        scanned = size;
        ReadMore(fd, positional, from, std::max(kReadOn, size - at), piece, size);
        continue;
      }
      // At the end of the file the last line needs no line end; after a read error an
      // unfinished line is not a line.
      if (!piece.failed && at < size) ParseLine(text + at, size - at, piece, scratch);
      return;
    }
    const auto lf = static_cast<size_t>(static_cast<const char*>(found) - text);
    size_t length = lf - at;
    if (length > 0 && text[lf - 1] == '\r') --length;  // CR LF, or LF alone
    ParseLine(text + at, length, piece, scratch);
    at = lf + 1;
    scanned = at;
  }
}

// Joins the workers of a round, also when leaving early.
struct Workers {
  std::vector<std::thread> threads;
  void JoinAll() {
    for (std::thread& thread : threads) thread.join();
    threads.clear();
  }
  ~Workers() { JoinAll(); }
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
  std::vector<Piece> rounds[2];
  auto prepareRound = [&](int64_t round) {
    std::vector<Piece>& pieces = rounds[round % 2];
    const int64_t first = round * perRound;
    pieces.resize(static_cast<size_t>(std::min(perRound, pieceCount - first)));
    for (size_t i = 0; i < pieces.size(); ++i) {
      const int64_t index = first + static_cast<int64_t>(i);
      pieces[i].begin = index * kPieceBytes;
      pieces[i].end = index + 1 == pieceCount ? kToTheEnd : (index + 1) * kPieceBytes;
    }
    return &pieces;
  };

  int lines = 0;
  bool stopped = false;  // a read error: nothing after it is read
  auto addRecords = [&](std::vector<Piece>& pieces) {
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
    std::vector<Piece>& pieces = *prepareRound(0);
    pieces.resize(1);
    ReadPiece(fd, positional, fileSize, pieces[0]);
    addRecords(pieces);
  } else {
    // Round k + 1 is read and parsed while the records of round k are added.
    const int64_t roundCount = (pieceCount + perRound - 1) / perRound;
    Workers workers;
    auto startRound = [&](int64_t round) {
      for (Piece& piece : *prepareRound(round))
        workers.threads.emplace_back(ReadPiece, fd, positional, fileSize, std::ref(piece));
    };
    startRound(0);
    for (int64_t round = 0; round < roundCount && !stopped; ++round) {
      workers.JoinAll();
      std::vector<Piece>& ready = rounds[round % 2];
      const bool failed = std::any_of(ready.begin(), ready.end(), [](const Piece& p) { return p.failed; });
      if (!failed && round + 1 < roundCount) startRound(round + 1);
      addRecords(ready);
    }
  }
  if (stopped) loadedWhole_ = false;
  lastLoadLines_ = lines;
  ShowStatus(std::string());
}

}  // namespace pixmere
