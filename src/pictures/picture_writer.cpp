/*
 * Collects the bytes of a new picture file in a buffer and lets the file take the target's name
 * only if every step succeeded. SaveToFile opens a ReplacingFile, hands it to the writer for the
 * picture's format, which calls Write repeatedly, and commits only when that writer reports
 * success. A failure is remembered in failed_, which is never reset, so later writes and the
 * commit are refused.
 */
#include "pictures/picture_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>

namespace pixmere {
namespace {

constexpr size_t kBufferSize = 1 << 16;

// One write may take only part of the data: if 4096 of 65536 bytes go out, the loop continues with
// the other 61440. A result of 0 counts as failure, so the loop cannot spin.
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

ReplacingFile::ReplacingFile(const std::string& target, mode_t mode) : file_(target, mode) {
  buffer_.reserve(kBufferSize);
}

// Runs after a successful Commit too, so abandoning file_ must leave a committed file alone.
ReplacingFile::~ReplacingFile() {
  Abandon();
}

void ReplacingFile::Abandon() {
  file_.Abandon();
  failed_ = true;
}

bool ReplacingFile::Flush() {
  if (!buffer_.empty() && !FullWrite(file_.fd(), buffer_.data(), buffer_.size())) failed_ = true;
  // The bytes are dropped even when writing them failed; failed_ then keeps the incomplete file
  // from being committed.
  buffer_.clear();
  return !failed_;
}

bool ReplacingFile::Write(const void* data, size_t size) {
  if (!file_.isOpen() || failed_) return false;
  const auto* bytes = static_cast<const uint8_t*>(data);
  // With 60000 bytes held, 10000 more would pass 65536, so the held ones go out first and the new
  // ones are buffered. Flushing first also keeps the order when a large block bypasses the buffer.
  if (buffer_.size() + size > kBufferSize) {
    if (!Flush()) return false;
    if (size >= kBufferSize) {
      failed_ = !FullWrite(file_.fd(), bytes, size);
      return !failed_;
    }
  }
  buffer_.insert(buffer_.end(), bytes, bytes + size);
  return true;
}

bool ReplacingFile::Commit() {
  // Thumbnails and saved pictures are not flushed to disk: a power cut may cost one, which is
  // made again, but never leaves a half-written file under the target's name.
  if (!file_.isOpen() || failed_ || !Flush() || !file_.Commit(false)) {
    Abandon();
    return false;
  }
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
    // Every other depth is read as one byte per pixel, so callers must not pass 24-bit or 32-bit
    // rows.
    default:
      index = row[x];
      break;
  }
  const std::vector<ColourEntry>& table = picture.colourTable();
  return index < table.size() ? table[index] : ColourEntry{};
}

int Picture::SaveToFile(const std::string& path, mode_t mode) const {
  if (isEmpty()) return 1;
  // Allocations here or in a writer can throw; unwinding destroys file, which discards the
  // unfinished output before 1 is returned.
  try {
    ReplacingFile file(path, mode);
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
      case Format::Png:
      case Format::Webp:
      case Format::Avif:
      case Format::Jxl:
        written = false;
        break;  // no writer: nothing saves such a picture
    }
    return written && file.Commit() ? 0 : 1;
  } catch (const std::exception&) {
    return 1;
  }
}

}  // namespace pixmere
