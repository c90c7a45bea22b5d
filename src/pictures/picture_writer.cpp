#include "pictures/picture_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

#include "base/file_helpers.h"

namespace pixmere {
namespace {

constexpr size_t kBufferSize = 1 << 16;

// Short, so that it fits beside any name; the process id and a counter keep concurrent saves
// (thumbnails on several threads, a second process) apart, and O_EXCL settles any clash.
std::string TemporaryName(const std::string& directory, unsigned attempt) {
  static std::atomic<unsigned> counter{0};
  char name[64];
  std::snprintf(name, sizeof name, ".pixmere-%ld-%u-%u.tmp", static_cast<long>(::getpid()),
                counter.fetch_add(1, std::memory_order_relaxed), attempt);
  return directory + name;
}

bool FullWrite(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

ReplacingFile::ReplacingFile(const std::string& target) : target_(target) {
  const std::string directory = DirectoryOf(target, true);
  for (unsigned attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
    temporary_ = TemporaryName(directory, attempt);
    fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) temporary_.clear();
  buffer_.reserve(kBufferSize);
}

ReplacingFile::~ReplacingFile() {
  Abandon();
}

void ReplacingFile::Abandon() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
  failed_ = true;
}

bool ReplacingFile::Flush() {
  if (!buffer_.empty() && !FullWrite(fd_, buffer_.data(), buffer_.size())) failed_ = true;
  buffer_.clear();
  return !failed_;
}

bool ReplacingFile::Write(const void* data, size_t size) {
  if (fd_ < 0 || failed_) return false;
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (buffer_.size() + size > kBufferSize) {
    if (!Flush()) return false;
    if (size >= kBufferSize) {
      failed_ = !FullWrite(fd_, bytes, size);
      return !failed_;
    }
  }
  buffer_.insert(buffer_.end(), bytes, bytes + size);
  return true;
}

bool ReplacingFile::Commit() {
  if (fd_ < 0 || failed_ || !Flush()) {
    Abandon();
    return false;
  }
  const int fd = fd_;
  fd_ = -1;
  // close reports delayed write errors (a full disk over NFS, for one).
  if (::close(fd) != 0 || ::rename(temporary_.c_str(), target_.c_str()) != 0) {
    Abandon();
    return false;
  }
  temporary_.clear();
  return true;
}

ColourEntry IndexedColour(const Picture& picture, const uint8_t* row, int x) {
  unsigned index = 0;
  switch (picture.bitsPerPixel()) {
    case 1:
      index = (row[x / 8] >> (7 - x % 8)) & 1u;
      break;
    case 4:
      index = (row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 15u;
      break;
    default:
      index = row[x];
      break;
  }
  const std::vector<ColourEntry>& table = picture.colourTable();
  return index < table.size() ? table[index] : ColourEntry{};
}

int Picture::SaveToFile(const std::string& path) const {
  if (isEmpty()) return 1;
  try {
    ReplacingFile file(path);
    if (!file.isOpen()) return 1;
    bool written = false;
    switch (format_) {
      case Format::Jpeg:
        written = WriteJpeg(*this, file);
        break;
      case Format::Bmp:
        written = WriteBmp(*this, file);
        break;
      case Format::Gif:
        written = false;
        break;  // no GIF writer: nothing saves a GIF picture
    }
    return written && file.Commit() ? 0 : 1;
  } catch (const std::exception&) {
    return 1;
  }
}

}  // namespace pixmere
