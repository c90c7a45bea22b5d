#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pictures/pixel_allocator.h"

// A decoded picture in memory, as every part of the program draws, scales, copies or saves it.
// Rows are stored top-down (the first row in memory is the top of the picture), each padded to a
// multiple of 4 bytes, so the ui can wrap them in a QImage without copying: 24-bit pixels are
// blue, green, red (QImage::Format_BGR888); 32-bit pixels, made only for a picture that has
// transparency, are blue, green, red and alpha, not premultiplied (QImage::Format_ARGB32 on a
// little-endian machine), and are composed over their background by whoever draws them; 8-bit
// pixels index the colour table (QImage::Format_Indexed8); 1 and 4 bits pack the leftmost pixel
// in the high bits.
// A Picture belongs to one thread at a time.

namespace pixmere {

class PictureFile;

// Decided by the end of a file's name alone.
enum class PictureType { None = 0, Jpeg = 1, Gif = 2, Bmp = 3, Png = 4, Webp = 5, Avif = 6, Jxl = 7 };

PictureType PictureTypeOf(const std::string& name);

struct ColourEntry {  // as a BMP stores it
  uint8_t blue = 0;
  uint8_t green = 0;
  uint8_t red = 0;
  uint8_t reserved = 0;
};

class Picture {
 public:
  // The format SaveToFile writes: the class of decoder that made the picture, or the one it was
  // made as (a thumbnail is a JPEG picture, the wallpaper a BMP picture).
  // Only JPEG and BMP have writers.
  enum class Format { Jpeg, Gif, Bmp, Png, Webp, Avif, Jxl };

  Picture() = default;
  // A blank picture of the given size and depth (rows zeroed, no colour table).
  Picture(Format format, int width, int height, int bitsPerPixel);

  Format format() const { return format_; }
  void setFormat(Format format) { format_ = format; }
  int width() const { return width_; }
  int height() const { return height_; }
  // The picture's size as shown at zoom 1.0 (upright): width() and height() unless it was decoded
  // reduced, when those are the reduced size.
  int fullWidth() const { return fullWidth_ > 0 ? fullWidth_ : width_; }
  int fullHeight() const { return fullHeight_ > 0 ? fullHeight_ : height_; }
  // Set by a decoder that reduced the picture while decoding it.
  void setFullSize(int width, int height) {
    fullWidth_ = width;
    fullHeight_ = height;
  }
  // The EXIF orientation (1 to 8, exif_orientation.h) the file recorded and that is not applied
  // to the rows yet: 1 once the loader has turned the picture upright, or for a file without one.
  int orientation() const { return orientation_; }
  void setOrientation(int orientation) { orientation_ = orientation; }
  int bitsPerPixel() const { return bitsPerPixel_; }
  // 32 bits per pixel: the alpha byte says how much of each pixel covers its background.
  bool hasAlpha() const { return bitsPerPixel_ == 32; }
  bool isEmpty() const { return width_ == 0 || height_ == 0; }

  // Bytes per row, a multiple of 4.
  size_t stride() const { return stride_; }
  static size_t StrideFor(int width, int bitsPerPixel);
  uint8_t* row(int y) { return pixels_.data() + static_cast<size_t>(y) * stride_; }
  const uint8_t* row(int y) const { return pixels_.data() + static_cast<size_t>(y) * stride_; }
  uint8_t* bits() { return pixels_.data(); }
  const uint8_t* bits() const { return pixels_.data(); }

  // For 1, 4 and 8 bits per pixel: up to 2, 16 or 256 entries. Empty for 24 bits.
  std::vector<ColourEntry>& colourTable() { return colourTable_; }
  const std::vector<ColourEntry>& colourTable() const { return colourTable_; }

  // The info header: 40 bytes as a BMP writes it for pictures decoded from JPEG or GIF or made in
  // memory; a BMP file's own info header (12, 40, 108 or 124 bytes) for pictures read from one.
  std::vector<uint8_t>& header() { return header_; }
  const std::vector<uint8_t>& header() const { return header_; }
  // Rewrites header() as a 40-byte info header for the current size and depth.
  void MakeInfoHeader();

  // A 32-bit picture whose every pixel is opaque becomes a 24-bit one, in place: a decoder that
  // delivers alpha calls it, so that only pictures with transparency carry it.
  void DropOpaqueAlpha();
  // A 32-bit picture becomes a 24-bit one composed over the background colour, in place.
  void FlattenOnto(ColourEntry background);

  // Smooth (area-averaging) scaling when drawn, else plain pixel dropping and repeating.
  bool halftone() const { return halftone_; }
  void setHalftone(bool on) { halftone_ = on; }

  // An independent deep copy of other (the halftone flag is the caller's to copy).
  void CopyFrom(const Picture& other);
  // Takes other's pixels, header and colour table without copying; other is left empty.
  // The format stays this picture's own.
  void TakeFrom(Picture& other);

  // Writes the picture in its format: JPEG (baseline JFIF, libjpeg defaults, quality 75, RGB;
  // a colour-table picture expanded first; a 32-bit one is flattened by its owner first, who
  // knows its background) or BMP (14-byte file header, 40-byte info header with
  // image size 0, colour table, rows bottom-up padded to 4 bytes). The file is written through a
  // temporary file in the same directory and renamed over the target, which a failure leaves
  // as it was. The new file has the permissions of mode less the umask. 0 when written; 1 when
  // not (also for a GIF picture or an empty one: there is no GIF writer, nor one
  // for the other formats read). Never throws.
  int SaveToFile(const std::string& path, mode_t mode = 0666) const;

 private:
  Format format_ = Format::Bmp;
  int width_ = 0;
  int height_ = 0;
  int fullWidth_ = 0;  // 0: as width_
  int fullHeight_ = 0;
  int orientation_ = 1;
  int bitsPerPixel_ = 0;
  size_t stride_ = 0;
  std::vector<uint8_t> header_;
  std::vector<ColourEntry> colourTable_;
  std::vector<uint8_t, PixelAllocator<uint8_t>> pixels_;
  bool halftone_ = false;
};

// What the caller will do with a picture, so that a decoder able to reduce while decoding (JPEG's
// scaled inverse DCT) need not make pixels that are thrown away. The box is the one the picture
// will be fitted into, never enlarged; 0 x 0 shows the picture whole at zoom 1.0 and decodes it in
// full. A reduced picture still covers the fitted one, so fitting it afterwards loses nothing.
//
// The box is the one of the picture as shown: with applyOrientation (General/"Apply Orientation")
// the picture is turned upright after decoding, and a decoder that reduces fits the picture as it
// will stand. Without it the rows are shown as stored, whatever the file says.
struct DecodeRequest {
  int boxWidth = 0;
  int boxHeight = 0;
  bool applyOrientation = true;
};

// The single entry point for opening a picture file: the existence test, the type by name, one
// fallback between GIF and JPEG. The file is read a chunk at a time under a shared lock, so a
// huge file costs what its picture needs, and a picture its writer still holds (the newsreader's
// exclusive lock) fails like any unreadable file instead of showing half of it. On failure and
// with errorText given, errorText receives "Error loading the file %s" or "Unknown file type: %s"
// with the path. Safe on any thread. The busy cursor is the ui's business; it wraps this call.
std::unique_ptr<Picture> LoadPicture(const std::string& path, std::string* errorText,
                                     const DecodeRequest& request = {});

// LoadPicture for a file already open, of the type its name gives (the same fallback).
std::unique_ptr<Picture> LoadOpenPicture(PictureFile& file, PictureType type,
                                         const DecodeRequest& request = {});

// Decodes the file as the given type, without fallback.
bool DecodeAs(const std::string& path, PictureType type, std::unique_ptr<Picture>& picture,
              std::string* errorText, const DecodeRequest& request = {});

// The strongest reduction 1/d (d = 1, 2, 4 ... up to largest) of a width x height picture (as
// stored: a reduced side is rounded up) that still covers the picture fitted into the request's
// box, the fitted side truncated as the thumbnails and the view fit it.
int ReductionFor(int width, int height, const DecodeRequest& request, int largest);

}  // namespace pixmere
