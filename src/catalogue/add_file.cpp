#include "catalogue/add_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "base/file_helpers.h"
#include "catalogue/catalogue.h"
#include "catalogue/locked_file.h"

namespace pixmere {

namespace {

// More than this after the saved lines (a newsreader that announced for hours meanwhile) is not
// moved to the front: the file is left whole, and its saved lines come back as refused duplicates.
constexpr uint64_t kMostMoved = uint64_t{64} << 20;

enum class Attempt { kDone, kMissing, kFailed, kRefused };

// After this much of a large add.txt, room is made for the entries of the rest.
constexpr uint64_t kReserveAfter = uint64_t{4} << 20;

// FNV-1a: the ranges are a few kilobytes, read once per command.
uint64_t Hash(uint64_t hash, const char* bytes, size_t size) {
  for (size_t i = 0; i < size; ++i) hash = (hash ^ static_cast<unsigned char>(bytes[i])) * 0x100000001b3ULL;
  return hash;
}

bool ReadAt(int fd, char* to, size_t size, uint64_t at) {
  while (size > 0) {
    const ssize_t n = ::pread(fd, to, size, static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    to += n;
    size -= static_cast<size_t>(n);
    at += static_cast<uint64_t>(n);
  }
  return true;
}

// Goes on with hash over bytes [from, to) of the file; false on a read error or a shorter file.
bool HashRange(int fd, uint64_t from, uint64_t to, uint64_t& hash) {
  char buffer[16 << 10];
  while (from < to) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(sizeof buffer, to - from));
    if (!ReadAt(fd, buffer, n, from)) return false;
    hash = Hash(hash, buffer, n);
    from += n;
  }
  return true;
}

bool WriteAt(int fd, const char* from, size_t size, uint64_t at) {
  while (size > 0) {
    const ssize_t n = ::pwrite(fd, from, size, static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    from += n;
    size -= static_cast<size_t>(n);
    at += static_cast<uint64_t>(n);
  }
  return true;
}

Attempt ReadAddFileAttempt(Catalogue& catalogue, AddFileResult& result) {
  // Never through a link put in its place: a link counts as no regular file.
  LockedFile file = LockedFile::Open(catalogue.addFilePath(), O_RDONLY | O_NOFOLLOW);
  if (!file.isOpen()) {
    if (file.error() == LockedFile::Error::kMissing) return Attempt::kMissing;
    return file.error() == LockedFile::Error::kNotRegular ? Attempt::kRefused : Attempt::kFailed;
  }
  const int fd = file.fd();
  AddFileProgress& progress = catalogue.addFileProgress();
  uint64_t start = 0;
  uint64_t hash = AddFileProgress::kEmptyHash;
  if (progress.taken > 0) {
    struct stat st;
    if (::fstat(fd, &st) != 0) return Attempt::kFailed;
    uint64_t held = AddFileProgress::kEmptyHash;
    if (static_cast<uint64_t>(st.st_size) >= progress.taken) {
      if (!HashRange(fd, 0, progress.taken, held)) return Attempt::kFailed;
    }
    if (static_cast<uint64_t>(st.st_size) >= progress.taken && held == progress.takenHash) {
      start = progress.taken;
      hash = held;
    } else {
      // Emptied or rewritten by someone else (a second copy of the program, say): every line is
      // taken again; those the catalogue holds come back as refused duplicates.
      progress = AddFileProgress{};
    }
  }
  if (::lseek(fd, static_cast<off_t>(start), SEEK_SET) < 0) return Attempt::kFailed;

  struct stat st;
  const uint64_t fileSize = ::fstat(fd, &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
  bool reserved = fileSize - std::min(fileSize, start) < kReserveAfter * 2;
  size_t added = 0;

  LineReader reader(fd);
  std::string_view line;
  size_t lastLength = 0;
  while (reader.Next(line)) {
    lastLength = line.size();
    if (!reserved && reader.consumed() >= kReserveAfter) {
      // Room for the rest at once, from the entries the first megabytes made (lines refused as
      // known make none), so that a large file does not grow the entries step by step.
      reserved = true;
      const uint64_t rest = fileSize - std::min(fileSize, start + reader.consumed());
      const auto estimate = static_cast<size_t>(
          static_cast<double>(added) / static_cast<double>(reader.consumed()) * static_cast<double>(rest));
      catalogue.ReserveMoreEntries(std::min<size_t>(estimate + estimate / 16 + 16, rest / 2 + 16));
    }
    if (line.empty()) continue;  // a blank line names no picture
    const int index = catalogue.AddRecordLine(line);
    if (index != -1) {
      ++added;
      catalogue.SetDirty();
      result.newEntries =
          EntryRange(result.newEntries.empty() ? index : result.newEntries.front(), index + 1);
    } else if (const int filled = catalogue.FillInScannedEntry(line); filled != -1) {
      result.filledEntries.push_back(filled);
    }
  }
  if (reader.failed()) return Attempt::kFailed;
  // A last line without its line end may still be on its way: it is read, but not counted as
  // held, so that it is read again (whole, or refused as a duplicate) next time.
  uint64_t end = start + reader.consumed();
  if (reader.consumed() > 0 && !reader.lastLineEnded()) end -= lastLength;
  if (!HashRange(fd, start, end, hash)) return Attempt::kFailed;
  progress.taken = end;
  progress.takenHash = hash;
  return Attempt::kDone;
}

}  // namespace

AddFileResult ReadAddFileOnce(Catalogue& catalogue) {
  AddFileResult result;
  if (!FileExists(catalogue.addFilePath())) return result;
  if (catalogue.addFileProgress().saved > 0) CutSavedLines(catalogue);
  result.attempts = 1;
  switch (ReadAddFileAttempt(catalogue, result)) {
    case Attempt::kDone:
      result.status = kAddFileTaken;
      break;
    case Attempt::kMissing:  // the newsreader removed it meanwhile: nothing to take
      result.status = kAddFileMissing;
      break;
    case Attempt::kRefused:  // no waiting makes a FIFO a file
      result.notRegularFile = true;
      result.status = kAddFileFailed;
      break;
    case Attempt::kFailed:
      result.status = kAddFileFailed;
      break;
  }
  return result;
}

AddFileResult ReadAddFile(Catalogue& catalogue) {
  AddFileResult result;
  for (int attempt = 1; attempt <= kAddFileAttempts; ++attempt) {
    AddFileResult once = ReadAddFileOnce(catalogue);
    if (once.attempts == 0) {  // no file (any more): nothing to take, also after a failed attempt
      result.status = kAddFileMissing;
      result.notRegularFile = false;
      return result;
    }
    result.status = once.status;
    result.notRegularFile = once.notRegularFile;
    result.attempts = attempt;
    // Nothing else adds entries between the attempts: the ranges follow one another.
    if (result.newEntries.empty())
      result.newEntries = once.newEntries;
    else if (!once.newEntries.empty())
      result.newEntries = EntryRange(result.newEntries.front(), once.newEntries.back() + 1);
    result.filledEntries.insert(result.filledEntries.end(), once.filledEntries.begin(),
                                once.filledEntries.end());
    if (once.status != kAddFileFailed || once.notRegularFile) break;
    // Each failure is followed by its wait, the last one included, as the newsreader expects.
    if (catalogue.waitBeforeRetry)
      catalogue.waitBeforeRetry();
    else
      std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  return result;
}

bool CutSavedLines(Catalogue& catalogue) {
  AddFileProgress& progress = catalogue.addFileProgress();
  if (progress.saved == 0) return true;
  // Never through a link: only add.txt itself is cut.
  LockedFile file = LockedFile::Open(catalogue.addFilePath(), O_RDWR | O_NOFOLLOW);
  if (!file.isOpen()) {
    if (file.error() != LockedFile::Error::kMissing) return false;
    progress = AddFileProgress{};
    return true;
  }
  const int fd = file.fd();
  struct stat st;
  if (::fstat(fd, &st) != 0) return false;
  const auto size = static_cast<uint64_t>(st.st_size);
  uint64_t held = AddFileProgress::kEmptyHash;
  if (size >= progress.saved && !HashRange(fd, 0, progress.saved, held)) return false;
  if (size < progress.saved || held != progress.savedHash) {
    // Not the lines that were saved (emptied or rewritten by someone else): nothing here is ours
    // to cut, and what it holds is taken again from its start.
    progress = AddFileProgress{};
    return true;
  }

  // What follows the saved lines: lines taken since the save, and what the newsreader appended.
  const uint64_t restSize = size - progress.saved;
  std::string rest;
  if (restSize > kMostMoved) return false;
  rest.resize(static_cast<size_t>(restSize));
  if (!ReadAt(fd, rest.data(), rest.size(), progress.saved)) return false;
  const uint64_t takenAfter = progress.taken - progress.saved;
  const bool takenStill = takenAfter <= restSize &&
                          Hash(held, rest.data(), static_cast<size_t>(takenAfter)) == progress.takenHash;
  if (restSize == 0) {
    if (::ftruncate(fd, 0) != 0) return false;
  } else {
    // The rest goes to the front with blank lines after it up to the old length, in one write,
    // flushed before the file is cut to the rest: at every moment the file holds the rest whole,
    // and besides it only saved lines or blank ones (which make no record). Only a write torn by
    // a kill or a crash (it spans pages) could leave the end of a saved line behind it.
    std::string front = rest;
    front.append(static_cast<size_t>(progress.saved), '\n');
    if (!WriteAt(fd, front.data(), front.size(), 0) || ::fdatasync(fd) != 0 ||
        ::ftruncate(fd, static_cast<off_t>(restSize)) != 0)
      return false;
  }
  progress.taken = takenStill ? takenAfter : 0;
  progress.takenHash = takenStill
                           ? Hash(AddFileProgress::kEmptyHash, rest.data(), static_cast<size_t>(takenAfter))
                           : AddFileProgress::kEmptyHash;
  progress.saved = 0;
  progress.savedHash = AddFileProgress::kEmptyHash;
  return true;
}

}  // namespace pixmere
