#include <exception>
#include <memory>

#include "base/file_helpers.h"
#include "pictures/decoders.h"
#include "pictures/orientation.h"
#include "pictures/picture.h"
#include "pictures/picture_file.h"
#include "resources/string_table.h"

namespace pixmere {
namespace {

// The string-table text with the path in place of its %s (no printf: a path may hold '%').
std::string TextWithPath(int id, const std::string& path) {
  std::string text = LoadString(id);
  if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, path);
  return text;
}

// Decodes the open file as one type. A read that failed on the way fails the decode: the picture
// would show what the disk did not give.
bool DecodeFile(PictureFile& file, PictureType type, const DecodeRequest& request,
                std::unique_ptr<Picture>& picture) {
  try {
    picture = std::make_unique<Picture>();
    bool done = false;
    switch (type) {
      case PictureType::Jpeg:
        done = DecodeJpeg(file, *picture, request);
        picture->setFormat(Picture::Format::Jpeg);
        break;
      case PictureType::Gif:
        done = DecodeGif(file, *picture);
        picture->setFormat(Picture::Format::Gif);
        break;
      case PictureType::Bmp:
        done = DecodeBmp(file, *picture);
        picture->setFormat(Picture::Format::Bmp);
        break;
      case PictureType::Png:
        done = DecodePng(file, *picture);
        picture->setFormat(Picture::Format::Png);
        break;
      case PictureType::Webp:
        done = DecodeWebp(file, *picture);
        picture->setFormat(Picture::Format::Webp);
        break;
      case PictureType::Avif:
        done = DecodeAvif(file, *picture);
        picture->setFormat(Picture::Format::Avif);
        break;
      case PictureType::Jxl:
        done = DecodeJxl(file, *picture);
        picture->setFormat(Picture::Format::Jxl);
        break;
      case PictureType::None:
        break;
    }
    if (done && !file.failed() && !picture->isEmpty()) {
      // Every decoder only reports what its file recorded; the turn is made here, for all of them.
      if (request.applyOrientation) TurnUpright(*picture);
      return true;
    }
  } catch (const std::exception&) {
    // Out of memory or any other decoder failure is a failed load, nothing more.
  }
  picture.reset();
  return false;
}

}  // namespace

bool DecodeAs(const std::string& path, PictureType type, std::unique_ptr<Picture>& picture,
              std::string* errorText, const DecodeRequest& request) {
  picture.reset();
  if (type == PictureType::None) {
    if (errorText) *errorText = TextWithPath(kStrUnknownFileType, path);
    return false;
  }
  const std::unique_ptr<PictureFile> file = PictureFile::Open(path);
  return file && DecodeFile(*file, type, request, picture);
}

std::unique_ptr<Picture> LoadOpenPicture(PictureFile& file, PictureType type, const DecodeRequest& request) {
  // The file is opened once; the one fallback between GIF and JPEG reads it again from the
  // start, mostly from the chunk the first decoder gave up in.
  std::unique_ptr<Picture> picture;
  if (!DecodeFile(file, type, request, picture)) {
    if (type == PictureType::Gif) DecodeFile(file, PictureType::Jpeg, request, picture);
    if (type == PictureType::Jpeg) DecodeFile(file, PictureType::Gif, request, picture);
  }
  return picture;
}

std::unique_ptr<Picture> LoadPicture(const std::string& path, std::string* errorText,
                                     const DecodeRequest& request) {
  std::unique_ptr<Picture> picture;
  std::string decodeText;
  if (FileExists(path)) {
    const PictureType type = PictureTypeOf(path);
    if (type == PictureType::None) {
      DecodeAs(path, type, picture, &decodeText);
    } else if (const std::unique_ptr<PictureFile> file = PictureFile::Open(path)) {
      picture = LoadOpenPicture(*file, type, request);
    }
  }
  if (picture) return picture;
  if (errorText) *errorText = decodeText.empty() ? TextWithPath(kStrErrorLoading, path) : decodeText;
  return nullptr;
}

}  // namespace pixmere
