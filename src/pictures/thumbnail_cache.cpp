#include "pictures/thumbnail_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <utility>

#include "base/file_helpers.h"
#include "pictures/generic_icon.h"
#include "pictures/picture_file.h"
#include "pictures/thumbnail_geometry.h"

namespace pixmere {
namespace {

// Larger boxes than this are no thumbnails; a damaged setting must not allocate gigabytes.
constexpr int kLargestBox = 4096;

bool IsUsableBox(int width, int height) {
  return width > 0 && height > 0 && width <= kLargestBox && height <= kLargestBox;
}

std::optional<struct stat> StatOf(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return st;
}

// The file, or what a link names, exists; a link to nothing is a picture that is gone.
bool PictureIsThere(const std::string& path) {
  return StatOf(path).has_value();
}

bool Earlier(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// A thumbnail older than its picture shows a picture that was replaced under the same name.
bool IsOlderThanPicture(const std::string& thumbPath, const struct stat& picture) {
  const auto thumb = StatOf(thumbPath);
  return thumb && Earlier(thumb->st_mtim, picture.st_mtim);
}

// The file's permissions give more than those of the picture allow a thumbnail (one made by an
// earlier version, or a picture made private since).
bool IsMoreReadableThanPicture(const struct stat& thumb, const struct stat& picture) {
  const mode_t allowed = ThumbnailModeFor(picture.st_mode, picture.st_gid, thumb.st_gid);
  return (thumb.st_mode & 0777 & ~allowed) != 0;
}

std::unique_ptr<Picture> LoadIfBoxSized(const std::string& thumbPath, const ThumbnailOptions& options) {
  auto thumb = LoadPicture(thumbPath, nullptr);
  if (thumb && thumb->width() == options.boxWidth && thumb->height() == options.boxHeight) return thumb;
  return nullptr;
}

}  // namespace

ThumbnailCache::ThumbnailCache(IconProvider icons, WaitFunction wait)
    : icons_(std::move(icons)), wait_(std::move(wait)) {}

std::unique_ptr<Picture> ThumbnailCache::GetThumbnailBitmap(const std::string& path,
                                                            const ThumbnailOptions& options,
                                                            ThumbnailOutcome* outcome) const {
  const std::string thumbPath = ThumbnailPathOf(path);
  const auto picture = StatOf(path);
  if (!picture) {
    // A file that is gone (or a link to nothing) has no thumbnail, not even one left beside it
    // from earlier.
    if (outcome) *outcome = ThumbnailOutcome::Failed;
    return nullptr;
  }
  // A thumbnail others may read while its picture is kept from them shows them the picture:
  // it goes, and is made again as private as the picture.
  if (const auto thumbStat = StatOf(thumbPath); thumbStat && IsMoreReadableThanPicture(*thumbStat, *picture))
    ::unlink(thumbPath.c_str());
  ThumbnailOutcome how = ThumbnailOutcome::Reused;
  std::unique_ptr<Picture> thumb;
  if (!IsOlderThanPicture(thumbPath, *picture)) thumb = LoadIfBoxSized(thumbPath, options);
  if (!thumb) {
    how = ThumbnailOutcome::Made;
    auto unsaved = options.keepUnsaved ? std::make_unique<Picture>() : nullptr;
    if (RenderThumbnailFile(path, thumbPath, options.boxWidth, options.boxHeight, unsaved.get(),
                            options.applyOrientation))
      thumb = LoadPicture(thumbPath, nullptr);
    if (!thumb && unsaved && !unsaved->isEmpty()) {
      thumb = std::move(unsaved);
      how = ThumbnailOutcome::Unsaved;
    }
    if (!thumb) how = ThumbnailOutcome::Failed;
  }
  // With thumbnails not kept, the file has served its purpose, and one left from earlier goes too.
  if (!options.saveThumbnails) ::unlink(thumbPath.c_str());
  if (outcome) *outcome = how;
  return thumb;
}

bool ThumbnailCache::RenderThumbnailFile(const std::string& path, const std::string& thumbPath, int boxWidth,
                                         int boxHeight, Picture* unsaved, bool applyOrientation) const {
  // Nothing to wait for, and a ".thu" of the generic icon beside nothing would only be litter.
  if (!IsUsableBox(boxWidth, boxHeight) || !PictureIsThere(path)) return false;
  try {
    // A picture its writer still holds after the wait is not there yet, and cannot be read
    // (LoadPicture wants the lock too): its icon now would be kept as the finished picture's
    // thumbnail.
    if (!WaitUntilReadable(path, wait_) && IsBeingWritten(path)) return false;
    // Taken before decoding: if the picture changes while it is decoded, the thumbnail must
    // still count as older than it.
    const auto pictureStat = StatOf(path);
    // The file decoded is the one opened here, and its permissions those of the thumbnail, so that
    // no name changed in between can lend a private picture a readable thumbnail.
    const gid_t thumbGroup = NewFileGroupIn(DirectoryOf(thumbPath, true));
    const PictureType type = PictureTypeOf(path);
    bool refusedLink = false;
    const int fd = OpenFollowingTrustedLinks(path, &refusedLink);
    if (refusedLink) return false;
    struct stat opened {};
    const bool isOpen = fd >= 0 && ::fstat(fd, &opened) == 0;
    mode_t mode = 0666;
    if (pictureStat) mode &= ThumbnailModeFor(pictureStat->st_mode, pictureStat->st_gid, thumbGroup);
    if (isOpen) mode &= ThumbnailModeFor(opened.st_mode, opened.st_gid, thumbGroup);

    std::unique_ptr<Picture> source;
    // Only regular files are read: a pipe or a device in a download directory would block.
    DecodeRequest request;
    request.applyOrientation = applyOrientation;
    if (isOpen && S_ISREG(opened.st_mode) && type != PictureType::None) {
      if (const auto file = PictureFile::Adopt(fd)) source = LoadOpenPicture(*file, type, request);
    } else if (fd >= 0) {
      ::close(fd);
    }
    if (!source || source->isEmpty()) source = IconPicture(path);
    if (!source || source->isEmpty()) return false;

    Picture box = WhitePicture(Picture::Format::Jpeg, boxWidth, boxHeight);
    DrawNearest(*source, box, PlaceInBox(source->width(), source->height(), boxWidth, boxHeight));
    source.reset();
    if (box.SaveToFile(thumbPath, mode) != 0) {
      if (unsaved) *unsaved = std::move(box);
      return false;
    }

    // A picture dated in the future would otherwise make its thumbnail look stale every time.
    if (pictureStat) {
      const auto thumbStat = StatOf(thumbPath);
      if (thumbStat && Earlier(thumbStat->st_mtim, pictureStat->st_mtim)) {
        const timespec times[2] = {{0, UTIME_OMIT}, pictureStat->st_mtim};
        ::utimensat(AT_FDCWD, thumbPath.c_str(), times, 0);
      }
    }
    return true;
  } catch (...) {
    // Out of memory for a huge picture, or any other failure: no thumbnail, nothing reported.
    return false;
  }
}

std::unique_ptr<Picture> ThumbnailCache::IconPicture(const std::string& path) const {
  if (icons_) {
    try {
      if (auto icon = icons_(path); icon && !icon->isEmpty()) return icon;
    } catch (...) {
      // An icon theme that fails gives way to the built-in icon.
    }
  }
  return GenericIconPicture();
}

}  // namespace pixmere
