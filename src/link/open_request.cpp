/*
 * Checks that a path leads to a readable picture and leaves behind the records from which the
 * browser shows it. PrepareOpenRequest makes the path absolute, has PictureFileProblem look at the
 * file, and searches the two catalogue files through CatalogueFileNames. When neither names the
 * picture it appends a record to add.txt, and view.txt is written last. A failing check or write
 * puts its reason in message and returns with ok still false.
 */
#include "link/open_request.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "base/ascii_case.h"
#include "base/file_helpers.h"
#include "catalogue/image_entry.h"
#include "catalogue/line_format.h"
#include "catalogue/locked_file.h"
#include "link/add_file_appender.h"
#include "link/link_file_writer.h"
#include "pictures/picture.h"

namespace pixmere {
namespace {

// The first bytes every file of the kind starts with.
bool StartsAsItsKind(PictureType type, const unsigned char* head, size_t size) {
  // Each size test comes before the bytes it covers, so a file shorter than its signature is
  // refused and nothing past the bytes read is compared.
  switch (type) {
    case PictureType::Jpeg:
      return size >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
    case PictureType::Gif:
      return size >= 6 && std::memcmp(head, "GIF8", 4) == 0 && (head[4] == '7' || head[4] == '9') &&
             head[5] == 'a';
    case PictureType::Bmp:
      return size >= 2 && head[0] == 'B' && head[1] == 'M';
    case PictureType::Png:
      return size >= 8 && std::memcmp(head, "\x89PNG\r\n\x1a\n", 8) == 0;
    // Bytes 4 to 7 hold the RIFF length, which differs from file to file, so they are left out of
    // the comparison.
    case PictureType::Webp:
      return size >= 12 && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WEBP", 4) == 0;
    case PictureType::Avif:
      return size >= 12 && std::memcmp(head + 4, "ftyp", 4) == 0;
    case PictureType::Jxl:  // a bare codestream, or the container's signature box
      return (size >= 2 && head[0] == 0xFF && head[1] == 0x0A) ||
             (size >= 12 && std::memcmp(head, "\0\0\0\x0cJXL \r\n\x87\n", 12) == 0);
    case PictureType::None:
      break;
  }
  return false;
}

// An empty result means the file was written, and the callers test for just that. The error number
// is only looked at for kFailed.
std::string WriteProblem(const std::string& file, const LinkWriteResult& result) {
  switch (result.status) {
    case LinkWrite::kWritten:
      return {};
    case LinkWrite::kLocked:
      return file + ": held by another program";
    case LinkWrite::kFailed:
      break;
  }
  return file + ": " + std::strerror(result.error);
}

}  // namespace

std::string PictureFileProblem(const std::string& path) {
  // Opened without blocking, and looked at before reading: a FIFO named .jpg must not hang us.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return std::strerror(errno);
  struct stat info {};
  // Asked of the descriptor, not the path, so the file examined is the one read below. A directory
  // opens without error for reading and is turned away here.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return "not a file";
  }
  const PictureType type = PictureTypeOf(path);
  unsigned char head[12] = {};
  ssize_t got = 0;
  if (type != PictureType::None) {
    // A signal can interrupt the read before any byte arrives; only then is it tried again.
    while ((got = ::read(fd, head, sizeof head)) < 0 && errno == EINTR) {
    }
  }
  // Saved because close may overwrite errno before the message is made.
  const int readError = errno;
  ::close(fd);
  if (type == PictureType::None) return "not named as a picture of a kind the browser reads";
  if (got < 0) return std::strerror(readError);
  // An empty file gives got == 0 and fails the size test of every kind.
  if (!StartsAsItsKind(type, head, static_cast<size_t>(got))) return "not the picture its name says";
  return {};
}

bool CatalogueFileNames(const std::string& file, std::string_view path) {
  // With O_NOFOLLOW a symbolic link in place of the catalogue file does not open, and so names
  // nothing.
  LockedFile catalogue = LockedFile::Open(file, O_RDONLY | O_NOFOLLOW);
  if (!catalogue.isOpen()) return false;
  LineReader reader(catalogue.fd());
  std::string_view line;
  std::string field;
  while (reader.Next(line)) {
    ParseField(line, field);
    if (EqualsNoCase(field, path)) return true;
  }
  return false;
}

OpenRequest PrepareOpenRequest(std::string_view file, const std::string& programDirectory, int64_t now) {
  OpenRequest request;
  request.path = AbsoluteNormalPath(file);
  if (request.path.empty()) {
    request.message = "the current directory cannot be had";
    return request;
  }
  if (std::string problem = PictureFileProblem(request.path); !problem.empty()) {
    request.message = std::move(problem);
    return request;
  }
  // add.txt is searched only when images.txt lacks the path. A picture still waiting there is not
  // announced a second time.
  if (!CatalogueFileNames(programDirectory + "images.txt", request.path) &&
      !CatalogueFileNames(programDirectory + "add.txt", request.path)) {
    struct stat info {};
    ::stat(request.path.c_str(), &info);
    ImageEntry entry;
    entry.path = request.path;
    entry.subject = request.path;
    entry.newsgroup = "from file";
    // The record holds 32 bits: a file of 3000000000 bytes is entered as 2147483647 instead of
    // wrapping to a negative size.
    entry.size = static_cast<int32_t>(std::min<int64_t>(info.st_size, std::numeric_limits<int32_t>::max()));
    entry.decodeTime = static_cast<int32_t>(
        std::clamp<int64_t>(now, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    AddFileAppender appender(programDirectory + "add.txt");
    request.message = WriteProblem(appender.path(), appender.Append(entry));
    // Stopping here keeps view.txt from naming a picture whose announcement failed.
    if (!request.message.empty()) return request;
    request.announced = true;
  }
  const std::string viewFile = programDirectory + "view.txt";
  request.message = WriteProblem(viewFile, WriteOneLineFile(viewFile, request.path));
  request.ok = request.message.empty();
  return request;
}

}  // namespace pixmere
