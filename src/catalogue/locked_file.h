#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Files shared with the newsreader are opened "without sharing": an exclusive advisory lock
// (flock LOCK_EX|LOCK_NB) is held for as long as they are open, and a lock already held by
// someone else counts as a sharing conflict. The newsreader does the same. The classes here are
// used by one thread at a time.

namespace pixmere {

// An open file descriptor holding that lock; closed (and so unlocked) by the destructor.
class LockedFile {
 public:
  enum class Error { kNone, kMissing, kConflict, kOther };

  LockedFile() = default;
  LockedFile(const LockedFile&) = delete;
  LockedFile& operator=(const LockedFile&) = delete;
  LockedFile(LockedFile&& other) noexcept
      : fd_(other.fd_), error_(other.error_), errorNumber_(other.errorNumber_) {
    other.fd_ = -1;
  }
  LockedFile& operator=(LockedFile&& other) noexcept;
  ~LockedFile() { Close(); }

  // Opens path with the open(2) flags given and takes the exclusive lock without waiting.
  static LockedFile Open(const std::string& path, int flags, mode_t mode = 0666);

  bool isOpen() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  Error error() const { return error_; }
  int errorNumber() const { return errorNumber_; }  // errno of the failed open or lock
  void Close();

 private:
  int fd_ = -1;
  Error error_ = Error::kNone;
  int errorNumber_ = 0;
};

// Reads a file descriptor in large blocks and hands out its lines without their line end: LF
// ends a line and a CR right before it is dropped; the last line needs no line end. Every other
// byte (NUL, a lone CR, invalid UTF-8) stays in the line. A line of any length is returned whole.
class LineReader {
 public:
  explicit LineReader(int fd, size_t blockSize = size_t{1} << 20);

  // The next line, valid until the next call; false at the end of the file or on a read error.
  bool Next(std::string_view& line);
  bool failed() const { return failed_; }
  // Bytes handed out so far, line ends included.
  size_t consumed() const { return consumed_; }

 private:
  bool Fill();

  int fd_;
  size_t blockSize_;
  std::vector<char> buffer_;
  size_t begin_ = 0;    // first byte not yet handed out
  size_t end_ = 0;      // end of the bytes read
  size_t scanned_ = 0;  // bytes from begin_ known to hold no LF
  size_t consumed_ = 0;
  bool eof_ = false;
  bool failed_ = false;
};

// The write(2) the writer below uses; tests replace it to act out a full disk.
using WriteFunction = std::function<ssize_t(int fd, const void* data, size_t size)>;

// Replaces a file atomically: the new content goes to a temporary file in the same directory,
// which is flushed to disk and renamed over the target only when complete, so a crash or a full
// disk leaves the old file as it was. The target is held "without sharing" (when it exists) for
// the whole replacement, and the new file keeps the old file's permissions.
class FileReplacer {
 public:
  explicit FileReplacer(std::string target, WriteFunction write = {});
  FileReplacer(const FileReplacer&) = delete;
  FileReplacer& operator=(const FileReplacer&) = delete;
  ~FileReplacer();  // an uncommitted replacement removes its temporary file

  // False when the target is locked by someone else or the temporary file cannot be made.
  bool Begin();
  bool Write(std::string_view data);
  // Flushes, renames over the target and flushes the directory; false if any step failed. A large
  // file renamed over is closed on a short-lived thread of its own, as freeing its blocks can
  // take the kernel tens of milliseconds (its lock goes with it, after the rename).
  bool Commit();

 private:
  void Abandon();

  std::string target_;
  std::string temporary_;
  WriteFunction write_;
  LockedFile targetLock_;
  int fd_ = -1;
  bool failed_ = false;
  uint64_t written_ = 0;
  uint64_t startedBack_ = 0;  // bytes whose write-back was started
};

}  // namespace pixmere
