#include "base/file_helpers.h"
#include "pictures/picture.h"

namespace pixmere {

// The ending alone decides, without a dot: "photojpg" is a JPEG name and every ".thu" thumbnail
// is one too. The rows are tried in this order.
PictureType PictureTypeOf(const std::string& name) {
  struct Ending {
    const char* text;
    PictureType type;
  };
  static constexpr Ending kEndings[] = {
      {"JPG", PictureType::Jpeg},  {"JPEG", PictureType::Jpeg}, {"THU", PictureType::Jpeg},
      {"GIF", PictureType::Gif},   {"BMP", PictureType::Bmp},   {"PNG", PictureType::Png},
      {"WEBP", PictureType::Webp}, {"AVIF", PictureType::Avif}, {"JXL", PictureType::Jxl},
  };
  for (const Ending& ending : kEndings)
    if (EndsWithNoCase(name, ending.text)) return ending.type;
  return PictureType::None;
}

}  // namespace pixmere
