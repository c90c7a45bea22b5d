#include "link/link_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "base/file_helpers.h"
#include "catalogue/line_format.h"
#include "catalogue/locked_file.h"

namespace pixmere {

namespace {

enum class LineRead { kLine, kEmpty, kFailed };

// The first line of the open file without its line end (LF, with a CR before it), reading no
// more than kOneLineFileLimit bytes: a longer line is cut there. kEmpty for a file of no bytes.
LineRead ReadBoundedLine(int fd, std::string& line) {
  line.resize(kOneLineFileLimit);
  size_t length = 0;
  while (length < line.size()) {
    const ssize_t n = ::read(fd, line.data() + length, line.size() - length);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      line.clear();
      return LineRead::kFailed;
    }
    const bool ended = std::memchr(line.data() + length, '\n', static_cast<size_t>(n)) != nullptr;
    length += static_cast<size_t>(n);
    if (ended) break;
  }
  line.resize(length);
  if (length == 0) return LineRead::kEmpty;
  if (const size_t end = line.find('\n'); end != std::string::npos) {
    line.resize(end > 0 && line[end - 1] == '\r' ? end - 1 : end);
  }
  line.shrink_to_fit();
  return LineRead::kLine;
}

}  // namespace

std::string ReadFirstLine(const std::string& path) {
  LockedFile file = LockedFile::Open(path, O_RDONLY | O_NOFOLLOW);
  if (!file.isOpen()) return {};
  std::string line;
  if (ReadBoundedLine(file.fd(), line) != LineRead::kLine) return {};
  return line;
}

std::string ReadOneLineFile(std::string_view name) {
  static const std::string programDirectory = ProgramDirectory();
  return ReadFirstLine(programDirectory + std::string(name));
}

ViewRequest TakeViewRequest(const std::string& path) {
  ViewRequest request;
  LockedFile file = LockedFile::Open(path, O_RDONLY | O_NOFOLLOW);
  if (!file.isOpen()) {
    switch (file.error()) {
      case LockedFile::Error::kMissing:
        request.status = ViewRequest::kMissing;
        break;
      case LockedFile::Error::kNotRegular:
        request.status = ViewRequest::kRefused;
        break;
      default:
        request.status = ViewRequest::kBusy;
        break;
    }
    return request;
  }
  const LineRead read = ReadBoundedLine(file.fd(), request.path);
  if (read != LineRead::kLine) {
    // An empty file asks for nothing yet: a writer may be about to fill it, and deleting it
    // would take its request away unread. It stays, and is written over.
    request.status = read == LineRead::kFailed ? ViewRequest::kBusy : ViewRequest::kMissing;
    return request;
  }
  // Deleted only if the name still leads to the file read (not one put in its place meanwhile).
  if (NameLeadsTo(path, file.fd())) ::unlink(path.c_str());
  request.status = ViewRequest::kTaken;
  return request;
}

QueueCounts QueueCountsOf(std::string_view text) {
  const auto value = static_cast<uint32_t>(ParseLenientInt(text));
  return {static_cast<int>(value & 0xFFFFu), static_cast<int>(value >> 16)};
}

}  // namespace pixmere
