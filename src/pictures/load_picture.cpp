#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <optional>
#include <vector>

#include "base/file_helpers.h"
#include "pictures/decoders.h"
#include "pictures/picture.h"
#include "resources/string_table.h"

namespace pixmere {
namespace {

// The string-table text with the path in place of its %s (no printf: a path may hold '%').
std::string TextWithPath(int id, const std::string& path) {
  std::string text = LoadString(id);
  if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, path);
  return text;
}

// The whole file in one buffer, or nothing when it cannot be opened or read. Only regular files
// are read: a FIFO or a device would block or never end.
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  std::optional<std::vector<uint8_t>> bytes;
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    try {
      std::vector<uint8_t> buffer(static_cast<size_t>(st.st_size));
      size_t filled = 0;
      bool failed = false;
      // A file being written may shrink meanwhile: what was read is what the decoder sees.
      while (filled < buffer.size()) {
        const ssize_t n = ::read(fd, buffer.data() + filled, buffer.size() - filled);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failed = true;
        if (n <= 0) break;
        filled += static_cast<size_t>(n);
      }
      if (!failed) {
        buffer.resize(filled);
        bytes = std::move(buffer);
      }
    } catch (const std::bad_alloc&) {
    }
  }
  ::close(fd);
  return bytes;
}

bool DecodeBytes(const std::vector<uint8_t>& bytes, PictureType type, std::unique_ptr<Picture>& picture) {
  try {
    picture = std::make_unique<Picture>();
    bool done = false;
    switch (type) {
      case PictureType::Jpeg:
        done = DecodeJpeg(bytes.data(), bytes.size(), *picture);
        picture->setFormat(Picture::Format::Jpeg);
        break;
      case PictureType::Gif:
        done = DecodeGif(bytes.data(), bytes.size(), *picture);
        picture->setFormat(Picture::Format::Gif);
        break;
      case PictureType::Bmp:
        done = DecodeBmp(bytes.data(), bytes.size(), *picture);
        picture->setFormat(Picture::Format::Bmp);
        break;
      case PictureType::None:
        break;
    }
    if (done && !picture->isEmpty()) return true;
  } catch (const std::exception&) {
    // Out of memory or any other decoder failure is a failed load, nothing more.
  }
  picture.reset();
  return false;
}

bool DecodeFileAs(const std::string& path, PictureType type, std::unique_ptr<Picture>& picture,
                  std::string* errorText, const std::vector<uint8_t>* bytes) {
  picture.reset();
  if (type == PictureType::None) {
    if (errorText) *errorText = TextWithPath(kStrUnknownFileType, path);
    return false;
  }
  if (bytes) return DecodeBytes(*bytes, type, picture);
  const std::optional<std::vector<uint8_t>> read = ReadWholeFile(path);
  return read && DecodeBytes(*read, type, picture);
}

}  // namespace

bool DecodeAs(const std::string& path, PictureType type, std::unique_ptr<Picture>& picture,
              std::string* errorText) {
  return DecodeFileAs(path, type, picture, errorText, nullptr);
}

std::unique_ptr<Picture> LoadPicture(const std::string& path, std::string* errorText) {
  std::unique_ptr<Picture> picture;
  std::string decodeText;
  if (FileExists(path)) {
    const PictureType type = PictureTypeOf(path);
    if (type == PictureType::None) {
      DecodeFileAs(path, type, picture, &decodeText, nullptr);
    } else if (const std::optional<std::vector<uint8_t>> bytes = ReadWholeFile(path)) {
      // The file is read once; the one fallback between GIF and JPEG decodes the same bytes.
      if (!DecodeFileAs(path, type, picture, nullptr, &*bytes)) {
        if (type == PictureType::Gif) DecodeFileAs(path, PictureType::Jpeg, picture, nullptr, &*bytes);
        if (type == PictureType::Jpeg) DecodeFileAs(path, PictureType::Gif, picture, nullptr, &*bytes);
      }
    }
  }
  if (picture) return picture;
  if (errorText) *errorText = decodeText.empty() ? TextWithPath(kStrErrorLoading, path) : decodeText;
  return nullptr;
}

}  // namespace pixmere
