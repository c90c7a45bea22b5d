#include "link/link_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>

#include "base/file_helpers.h"
#include "catalogue/line_format.h"
#include "catalogue/locked_file.h"

namespace pixmere {

std::string ReadFirstLine(const std::string& path) {
  LockedFile file = LockedFile::Open(path, O_RDONLY | O_NOFOLLOW);
  if (!file.isOpen()) return {};
  LineReader reader(file.fd(), 4096);
  std::string_view line;
  if (!reader.Next(line)) return {};
  return std::string(line);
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
  LineReader reader(file.fd(), 4096);
  std::string_view line;
  if (!reader.Next(line)) {
    // An empty file asks for nothing yet: a writer may be about to fill it, and deleting it
    // would take its request away unread. It stays, and is written over.
    request.status = reader.failed() ? ViewRequest::kBusy : ViewRequest::kMissing;
    return request;
  }
  request.path = std::string(line);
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
