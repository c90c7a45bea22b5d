#include "catalogue/locked_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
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

LockedFile LockedFile::Open(const std::string& path, int flags, mode_t mode) {
  LockedFile file;
  file.fd_ = ::open(path.c_str(), flags | O_CLOEXEC, mode);
  if (file.fd_ < 0) {
    file.errorNumber_ = errno;
    file.error_ = errno == ENOENT ? Error::kMissing : Error::kOther;
    return file;
  }
  if (::flock(file.fd_, LOCK_EX | LOCK_NB) != 0) {
    file.errorNumber_ = errno;
    file.error_ = errno == EWOULDBLOCK ? Error::kConflict : Error::kOther;
    file.Close();
  }
  return file;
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
      return true;
    }
    scanned_ = end_ - begin_;
    if (eof_) {
      if (begin_ == end_) return false;
      line = std::string_view(base + begin_, end_ - begin_);
      consumed_ += end_ - begin_;
      begin_ = end_;
      scanned_ = 0;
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

FileReplacer::~FileReplacer() {
  Abandon();
}

bool FileReplacer::Begin() {
  // A catalogue kept elsewhere through a symbolic link is replaced where it lives; renaming over
  // the link would cut it off.
  struct stat link;
  if (::lstat(target_.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    if (char* real = ::realpath(target_.c_str(), nullptr)) {
      target_ = real;
      std::free(real);
    }
  }
  targetLock_ = LockedFile::Open(target_, O_RDONLY);
  if (targetLock_.error() == LockedFile::Error::kConflict) return false;

  static std::atomic<unsigned> counter{0};
  const std::string directory = DirectoryOf(target_, true);
  const std::string name = FileNameOf(target_);
  for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
    temporary_ = directory + "." + name + "." + std::to_string(::getpid()) + "." + std::to_string(counter++);
    // 0666 lets the umask decide, as for any new file; an existing target's mode is kept below.
    fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) {
    temporary_.clear();
    return false;
  }
  struct stat st;
  if (targetLock_.isOpen() && ::fstat(targetLock_.fd(), &st) == 0 && S_ISREG(st.st_mode))
    ::fchmod(fd_, st.st_mode & 07777);
  // Held until the new file is closed, so that nobody reads it half written under its new name.
  ::flock(fd_, LOCK_EX | LOCK_NB);
  return true;
}

bool FileReplacer::Write(std::string_view data) {
  if (fd_ < 0 || failed_) return false;
  while (!data.empty()) {
    const ssize_t n = write_(fd_, data.data(), data.size());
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
    ::sync_file_range(fd_, static_cast<off_t>(startedBack_), static_cast<off_t>(written_ - startedBack_),
                      SYNC_FILE_RANGE_WRITE);
    startedBack_ = written_;
  }
  return true;
}

bool FileReplacer::Commit() {
  if (fd_ < 0 || failed_ || ::fsync(fd_) != 0 || ::rename(temporary_.c_str(), target_.c_str()) != 0) {
    Abandon();
    return false;
  }
  temporary_.clear();
  const std::string directory = DirectoryOf(target_, true);
  const int dirFd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);  // makes the rename itself survive a crash
    ::close(dirFd);
  }
  ::close(fd_);
  fd_ = -1;
  CloseAside(targetLock_);
  return true;
}

void FileReplacer::Abandon() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
  targetLock_.Close();
}

}  // namespace pixmere
