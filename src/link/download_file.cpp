#include "link/download_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "catalogue/locked_file.h"
#include "link/link_file_writer.h"

namespace pixmere {
namespace {

constexpr int kNameAttempts = 1000;

// "photo.jpg", then "photo-1.jpg", "photo-2.jpg", ...; a name without an extension (or a dot
// file) gets the number at its end.
std::string CandidatePath(const std::string& directory, const std::string& name, int attempt) {
  if (attempt == 0) return directory + name;
  const size_t dot = name.rfind('.');
  const bool hasExtension = dot != std::string::npos && dot > 0;
  const std::string stem = hasExtension ? name.substr(0, dot) : name;
  const std::string extension = hasExtension ? name.substr(dot) : std::string();
  return directory + stem + "-" + std::to_string(attempt) + extension;
}

bool LockExclusive(int fd) {
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

}  // namespace

DownloadFile::DownloadFile(DownloadFile&& other) noexcept
    : fd_(other.fd_), path_(std::move(other.path_)), size_(other.size_), error_(other.error_) {
  other.fd_ = -1;
}

DownloadFile& DownloadFile::operator=(DownloadFile&& other) noexcept {
  if (this != &other) {
    Remove();
    path_ = std::move(other.path_);
    size_ = other.size_;
    error_ = other.error_;
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

DownloadFile DownloadFile::Create(const std::string& directory, const std::string& name) {
  DownloadFile download;
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
    download.error_ = EINVAL;
    return download;
  }
  if (!download.LinkInto(directory, name) && download.error_ != EEXIST)
    download.CreateExclusive(directory, name);
  return download;
}

// An unnamed file, locked, then given its name: nobody can find it unlocked.
bool DownloadFile::LinkInto(const std::string& directory, const std::string& name) {
  const int fd = ::open(directory.empty() ? "." : directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0 || !LockExclusive(fd)) {
    error_ = errno;
    if (fd >= 0) ::close(fd);
    return false;
  }
  const std::string handle = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::string path = CandidatePath(directory, name, attempt);
    if (::linkat(AT_FDCWD, handle.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      fd_ = fd;
      path_ = std::move(path);
      error_ = 0;
      return true;
    }
    if (errno != EEXIST) break;
  }
  error_ = errno;
  ::close(fd);
  return false;
}

// Where unnamed files are not to be had: created under its name and locked at once. A browser
// that looks at it in between sees an empty picture and looks again later; the lock waits for
// its own shared one to go.
bool DownloadFile::CreateExclusive(const std::string& directory, const std::string& name) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::string path = CandidatePath(directory, name, attempt);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      error_ = errno;
      return false;
    }
    if (!LockExclusive(fd)) {
      error_ = errno;
      ::unlink(path.c_str());
      ::close(fd);
      return false;
    }
    fd_ = fd;
    path_ = std::move(path);
    error_ = 0;
    return true;
  }
  error_ = EEXIST;
  return false;
}

bool DownloadFile::Write(std::string_view bytes) {
  if (fd_ < 0) return false;
  if (!WriteFully(fd_, bytes, {})) {
    error_ = errno;
    return false;
  }
  size_ += static_cast<int64_t>(bytes.size());
  return true;
}

bool DownloadFile::Finish() {
  if (fd_ < 0) return false;
  const int fd = std::exchange(fd_, -1);
  // close(2) reports what a delayed write could not store: the picture is not complete then.
  // An interrupted close has closed all the same (Linux), with nothing to report.
  if (::close(fd) != 0 && errno != EINTR) {
    error_ = errno;
    ::unlink(path_.c_str());
    return false;
  }
  return true;
}

void DownloadFile::Remove() {
  if (fd_ < 0) return;
  if (NameLeadsTo(path_, fd_)) ::unlink(path_.c_str());
  ::close(std::exchange(fd_, -1));
}

}  // namespace pixmere
