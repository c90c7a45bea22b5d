#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/replacement_file.h"

// Files shared with the newsreader are opened "without sharing": an exclusive advisory lock
// (flock LOCK_EX|LOCK_NB) is held for as long as they are open, and a lock already held by
// someone else counts as a sharing conflict. The newsreader does the same. The classes here are
// used by one thread at a time.

namespace pixmere {

// Which file a path named at some moment, to tell later whether it is still the same one: a file
// replaced by rename has another inode, one written in place another size or modification time.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = -1;  // -1: no file
  int64_t modifiedNs = 0;

  static FileIdentity Of(const struct stat& st);
  bool operator==(const FileIdentity&) const = default;
};

// An open file descriptor holding that lock; closed (and so unlocked) by the destructor. Only
// regular files are opened: a FIFO, a device or a directory (or a link to one) is refused without
// being opened, so that nothing can make a reader wait forever or read without end.
class LockedFile {
 public:
  enum class Error { kNone, kMissing, kConflict, kNotRegular, kOther };

  LockedFile() = default;
  LockedFile(const LockedFile&) = delete;
  LockedFile& operator=(const LockedFile&) = delete;
  LockedFile(LockedFile&& other) noexcept
      : fd_(other.fd_), error_(other.error_), errorNumber_(other.errorNumber_) {
    other.fd_ = -1;
  }
  LockedFile& operator=(LockedFile&& other) noexcept;
  ~LockedFile() { Close(); }

  // Opens the regular file at path with the open(2) flags given (O_RDONLY, O_RDWR, O_NOFOLLOW;
  // not O_CREAT) and takes the exclusive lock without waiting.
  static LockedFile Open(const std::string& path, int flags);

  bool isOpen() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  Error error() const { return error_; }
  int errorNumber() const { return errorNumber_; }  // errno of the failed open or lock
  // The open file's identity; no file when closed.
  FileIdentity identity() const;
  void Close();

 private:
  int fd_ = -1;
  Error error_ = Error::kNone;
  int errorNumber_ = 0;
};

// The name path (a final link not followed) still leads to the open file fd, not to one put in
// its place or to nothing: what makes deleting a file by its name safe.
bool NameLeadsTo(const std::string& path, int fd);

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
  // The last line handed out ended with LF (it was not the unended rest of the file).
  bool lastLineEnded() const { return lastLineEnded_; }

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
  bool lastLineEnded_ = false;
};

// The write(2) the writer below uses; tests replace it to act out a full disk.
using WriteFunction = std::function<ssize_t(int fd, const void* data, size_t size)>;

// Replaces a file atomically (ReplacementFile): a crash or a full disk leaves the old file as it
// was, and the new file is flushed to disk before it takes the old one's place. The target is
// held "without sharing" (when it exists) for the whole replacement, and the new file keeps the
// old file's permissions. A symbolic link at the target is replaced itself, never written
// through. Temporaries that killed processes left in the target's directory are removed first.
class FileReplacer {
 public:
  explicit FileReplacer(std::string target, WriteFunction write = {});
  FileReplacer(const FileReplacer&) = delete;
  FileReplacer& operator=(const FileReplacer&) = delete;
  ~FileReplacer();  // an uncommitted replacement drops its new file

  // False when the target is locked by someone else, is not a regular file, cannot be opened,
  // or the new file cannot be made.
  bool Begin();
  // The target as it was locked by Begin (no file when there was none), and its descriptor, open
  // for reading (-1 when there was none).
  const FileIdentity& targetIdentity() const { return targetIdentity_; }
  int targetFd() const { return targetLock_.fd(); }

  bool Write(std::string_view data);
  // Flushes, renames over the target and flushes the directory; false if any step failed. A large
  // file renamed over is closed on a short-lived thread of its own, as freeing its blocks can
  // take the kernel tens of milliseconds (its lock goes with it, after the rename).
  bool Commit();
  // What the target is after a successful Commit.
  const FileIdentity& committedIdentity() const { return committedIdentity_; }

 private:
  std::string target_;
  WriteFunction write_;
  LockedFile targetLock_;
  FileIdentity targetIdentity_;
  FileIdentity committedIdentity_;
  std::unique_ptr<ReplacementFile> file_;
  bool failed_ = false;
  uint64_t written_ = 0;
  uint64_t startedBack_ = 0;  // bytes whose write-back was started
};

}  // namespace pixmere
