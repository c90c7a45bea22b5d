#include "pictures/picture_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <utility>

namespace pixmere {
namespace {

// The most of a file held at once: a photo takes a few dozen reads, and a file that is no picture
// costs one.
constexpr size_t kChunkSize = size_t{64} << 10;

}  // namespace

std::unique_ptr<PictureFile> PictureFile::Open(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  return fd < 0 ? nullptr : Adopt(fd);
}

std::unique_ptr<PictureFile> PictureFile::Adopt(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::flock(fd, LOCK_SH | LOCK_NB) != 0) {
    ::close(fd);
    return nullptr;
  }
  const auto size = static_cast<uint64_t>(st.st_size);
  if (size > kChunkSize) ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  // Allocated here, so that reading never allocates: the decoders read from inside C libraries,
  // which an exception must not cross.
  std::unique_ptr<uint8_t[]> chunk(new (std::nothrow) uint8_t[std::clamp<uint64_t>(size, 1, kChunkSize)]);
  std::unique_ptr<PictureFile> file(chunk ? new (std::nothrow) PictureFile(fd, size, std::move(chunk))
                                          : nullptr);
  if (!file) ::close(fd);
  return file;
}

PictureFile::PictureFile(int fd, uint64_t size, std::unique_ptr<uint8_t[]> chunk)
    : fd_(fd), size_(size), chunk_(std::move(chunk)) {}

PictureFile::~PictureFile() {
  ::close(fd_);  // and with it the lock
}

std::span<const uint8_t> PictureFile::Next() {
  if (!chunkGiven_) {
    chunkGiven_ = true;
    return {chunk_.get(), chunkLength_};
  }
  chunkStart_ += chunkLength_;
  chunkLength_ = 0;
  // Never more than the size the file had when opened: a file that grows meanwhile is read as it was.
  const size_t want =
      static_cast<size_t>(std::min<uint64_t>(kChunkSize, size_ - std::min(size_, chunkStart_)));
  if (want == 0 || failed_) return {};
  ssize_t n;
  do {
    n = ::read(fd_, chunk_.get(), want);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    failed_ = true;
    return {};
  }
  chunkLength_ = static_cast<size_t>(n);
  return {chunk_.get(), chunkLength_};
}

void PictureFile::Skip(uint64_t n) {
  // From the end of the chunk given last, or from its start when it waits to be given again.
  const uint64_t target = (chunkGiven_ ? chunkStart_ + chunkLength_ : chunkStart_) + n;
  chunkStart_ = std::min(target, size_);
  chunkLength_ = 0;
  chunkGiven_ = true;
  if (::lseek(fd_, static_cast<off_t>(chunkStart_), SEEK_SET) < 0) failed_ = true;
}

bool PictureFile::Rewind() {
  if (chunkStart_ == 0) {
    // Nothing read yet, or the file's first chunk still held: a decoder starts from it without a
    // read, the second one after a fallback too.
    chunkGiven_ = chunkLength_ == 0;
    return true;
  }
  chunkStart_ = 0;
  chunkLength_ = 0;
  chunkGiven_ = true;
  return ::lseek(fd_, 0, SEEK_SET) == 0;
}

}  // namespace pixmere
