#include "catalogue/locked_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <thread>

#include "base/file_helpers.h"

namespace pixmere {

namespace {

constexpr uint64_t kWriteBackStep = uint64_t{8} << 20;
// Replaced files from this size on are let go on a thread of their own.
constexpr off_t kCloseAsideFrom = off_t{16} << 20;

// Closing the last descriptor of a file that was renamed over frees its blocks; on a file system
// mounted with online discard the close also waits for the disk to discard them, tens of
// milliseconds for a catalogue of a couple of hundred megabytes. The new file is in place by
// then, so the caller need not wait for it.
void CloseAside(LockedFile& file) {
  struct stat st;
  if (!file.isOpen() || ::fstat(file.fd(), &st) != 0 || st.st_size < kCloseAsideFrom) {
    file.Close();
    return;
  }
  try {
    std::thread([old = std::move(file)]() mutable { old.Close(); }).detach();
  } catch (const std::system_error&) {
    // No thread: the descriptor went down with the thread's state, or is still here.
    file.Close();
  }
}

}  // namespace

LockedFile& LockedFile::operator=(LockedFile&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    error_ = other.error_;
    errorNumber_ = other.errorNumber_;
    other.fd_ = -1;
  }
  return *this;
}

LockedFile LockedFile::Open(const std::string& path, int flags) {
  LockedFile file;
  // First a handle that opens nothing (O_PATH): what it names is looked at before it is opened,
  // so that a FIFO never blocks the open and a device is never opened at all.
  const int handle = ::open(path.c_str(), O_PATH | O_CLOEXEC | (flags & O_NOFOLLOW));
  if (handle < 0) {
    file.errorNumber_ = errno;
    file.error_ = errno == ENOENT ? Error::kMissing : Error::kOther;
    return file;
  }
  struct stat st;
  if (::fstat(handle, &st) != 0 || !S_ISREG(st.st_mode)) {
    file.errorNumber_ = EINVAL;
    file.error_ = Error::kNotRegular;
    ::close(handle);
    return file;
  }
  // Reopened through the handle, so it is that very file; without /proc, by its path again, and
  // then it must still be that file.
  char self[64];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", handle);
  const int reopen = (flags & ~(O_NOFOLLOW | O_CREAT | O_EXCL | O_TRUNC)) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  file.fd_ = ::open(self, reopen);
  if (file.fd_ < 0 && errno == ENOENT) file.fd_ = ::open(path.c_str(), reopen | (flags & O_NOFOLLOW));
  const int openError = errno;
  ::close(handle);
  struct stat opened;
  if (file.fd_ < 0) {
    file.errorNumber_ = openError;
    file.error_ = openError == ENOENT ? Error::kMissing : Error::kOther;
    return file;
  }
  if (::fstat(file.fd_, &opened) != 0 || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino) {
    file.errorNumber_ = EAGAIN;  // replaced between the two opens
    file.error_ = Error::kOther;
    file.Close();
    return file;
  }
  ::fcntl(file.fd_, F_SETFL, ::fcntl(file.fd_, F_GETFL) & ~O_NONBLOCK);
  if (::flock(file.fd_, LOCK_EX | LOCK_NB) != 0) {
    file.errorNumber_ = errno;
    file.error_ = errno == EWOULDBLOCK ? Error::kConflict : Error::kOther;
    file.Close();
  }
  return file;
}

FileIdentity FileIdentity::Of(const struct stat& st) {
  FileIdentity identity;
  identity.device = st.st_dev;
  identity.inode = st.st_ino;
  identity.size = st.st_size;
  identity.modifiedNs = int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
  return identity;
}

FileIdentity LockedFile::identity() const {
  struct stat st;
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return {};
  return FileIdentity::Of(st);
}

void LockedFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

LineReader::LineReader(int fd, size_t blockSize) : fd_(fd), blockSize_(blockSize), buffer_(blockSize) {}

bool LineReader::Next(std::string_view& line) {
  for (;;) {
    const char* const base = buffer_.data();
    const void* lf = std::memchr(base + begin_ + scanned_, '\n', end_ - begin_ - scanned_);
    if (lf) {
      const size_t at = static_cast<size_t>(static_cast<const char*>(lf) - base);
      size_t length = at - begin_;
      if (length > 0 && base[at - 1] == '\r') --length;
      line = std::string_view(base + begin_, length);
      consumed_ += at + 1 - begin_;
      begin_ = at + 1;
      scanned_ = 0;
      lastLineEnded_ = true;
      return true;
    }
    scanned_ = end_ - begin_;
    if (eof_) {
      if (begin_ == end_) return false;
      line = std::string_view(base + begin_, end_ - begin_);
      consumed_ += end_ - begin_;
      begin_ = end_;
      scanned_ = 0;
      lastLineEnded_ = false;
      return true;
    }
    if (!Fill() && failed_) return false;
  }
}

bool LineReader::Fill() {
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  // A line longer than the buffer makes it grow; otherwise the buffer keeps its size.
  if (buffer_.size() - end_ < blockSize_ / 2) buffer_.resize(end_ + blockSize_);
  for (;;) {
    const ssize_t n = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
    if (n > 0) {
      end_ += static_cast<size_t>(n);
      return true;
    }
    if (n == 0) {
      eof_ = true;
      return false;
    }
    if (errno != EINTR) {
      failed_ = true;
      return false;
    }
  }
}

FileReplacer::FileReplacer(std::string target, WriteFunction write)
    : target_(std::move(target)), write_(write ? std::move(write) : WriteFunction(::write)) {}

FileReplacer::~FileReplacer() = default;

bool FileReplacer::Begin() {
  SweepStaleTemporaries(DirectoryOf(target_, true));
  // The lock is taken on what the path names now (through a link too: a newsreader reading the
  // catalogue through it holds that file); the path must still name it once the lock is held,
  // or a replacement that came in between would be written over unseen.
  for (int attempt = 0;; ++attempt) {
    targetLock_ = LockedFile::Open(target_, O_RDONLY);
    if (targetLock_.error() == LockedFile::Error::kMissing) break;
    if (!targetLock_.isOpen()) return false;
    struct stat named;
    const FileIdentity held = targetLock_.identity();
    if (::stat(target_.c_str(), &named) == 0 && named.st_dev == held.device && named.st_ino == held.inode)
      break;
    if (attempt == 10) return false;
  }
  targetIdentity_ = targetLock_.identity();

  file_ = std::make_unique<ReplacementFile>(target_);
  if (!file_->isOpen()) return false;
  struct stat st;
  if (targetLock_.isOpen() && ::fstat(targetLock_.fd(), &st) == 0) ::fchmod(file_->fd(), st.st_mode & 07777);
  return true;
}

bool FileReplacer::Write(std::string_view data) {
  if (!file_ || !file_->isOpen() || failed_) return false;
  const int fd = file_->fd();
  while (!data.empty()) {
    const ssize_t n = write_(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed_ = true;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
    written_ += static_cast<uint64_t>(n);
  }
  // Start writing back what is complete, so that the flush at the end waits for little more
  // than the last block rather than for the whole file.
  if (written_ - startedBack_ >= kWriteBackStep) {
    ::sync_file_range(fd, static_cast<off_t>(startedBack_), static_cast<off_t>(written_ - startedBack_),
                      SYNC_FILE_RANGE_WRITE);
    startedBack_ = written_;
  }
  return true;
}

bool FileReplacer::Commit() {
  if (!file_ || !file_->isOpen() || failed_) return false;
  struct stat st;
  if (::fstat(file_->fd(), &st) != 0) return false;
  if (!file_->Commit(true)) return false;
  committedIdentity_ = FileIdentity::Of(st);
  CloseAside(targetLock_);
  return true;
}

bool NameLeadsTo(const std::string& path, int fd) {
  struct stat named {
  }, held{};
  return fd >= 0 && ::lstat(path.c_str(), &named) == 0 && ::fstat(fd, &held) == 0 &&
         named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}

}  // namespace pixmere
