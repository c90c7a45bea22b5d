#pragma once

#include <functional>
#include <memory>
#include <string>

#include "pictures/picture.h"
#include "pictures/thumbnail_files.h"

// Thumbnails of the configured box size and their ".thu" files beside the pictures: a picture
// is decoded once, drawn into a white box and kept as a small JPEG, which later requests read
// back instead of decoding the picture again.
//
// Owned by whoever makes thumbnails (the picture list, pixmere-thumbs). Keeps no state between
// calls, so one object may serve several threads at once as long as the icon provider can.

namespace pixmere {

// The settings a thumbnail depends on, read by the caller for every thumbnail.
struct ThumbnailOptions {
  int boxWidth = 64;           // General/"Thumb Width"
  int boxHeight = 64;          // General/"Thumb Height"
  bool saveThumbnails = true;  // General/"Save Thumbnails"; when off a ".thu" file is deleted after use
  // Where the ".thu" file cannot be written (read-only media), hand back the thumbnail as drawn
  // in memory rather than nothing: the picture list shows it all the same.
  bool keepUnsaved = false;
  bool applyOrientation = true;  // General/"Apply Orientation": a photo is drawn upright
};

enum class ThumbnailOutcome {
  Reused,   // the ".thu" file was of the box size, newer than its picture, and decoded
  Made,     // the ".thu" file was written anew and read back
  Unsaved,  // drawn, but its ".thu" file could not be written (only with keepUnsaved)
  Failed,   // no thumbnail
};

class ThumbnailCache {
 public:
  // The picture of a file's icon (the ui hands in the icon theme's icon of the file's type);
  // nothing when it has none.
  using IconProvider = std::function<std::unique_ptr<Picture>(const std::string& path)>;

  // Without an icon provider every file that is not a picture gets the built-in document icon.
  // The wait is the one WaitUntilReadable uses (the thread sleeps without one).
  explicit ThumbnailCache(IconProvider icons = {}, WaitFunction wait = {});

  // The thumbnail of the file, a 24-bit picture of the box size decoded back from the file's
  // ".thu" file, which is made first when missing, damaged, of another size or older than its
  // picture. Nothing when no thumbnail could be made.
  std::unique_ptr<Picture> GetThumbnailBitmap(const std::string& path, const ThumbnailOptions& options,
                                              ThumbnailOutcome* outcome = nullptr) const;

  // Decodes the picture (or takes its icon), draws it into a white box of the given size and
  // writes the box to thumbPath as a JPEG at quality 75. False when nothing was written; with
  // unsaved given, a box that was drawn but could not be written is left there.
  bool RenderThumbnailFile(const std::string& path, const std::string& thumbPath, int boxWidth, int boxHeight,
                           Picture* unsaved = nullptr, bool applyOrientation = true) const;

  // The file's icon as a picture: the provider's, else the built-in one.
  std::unique_ptr<Picture> IconPicture(const std::string& path) const;

 private:
  IconProvider icons_;
  WaitFunction wait_;
};

}  // namespace pixmere
