/*
 * Looks up a file type's theme icon, first the type's own and then the generic one, and turns it
 * into a Picture that later calls share.
 */
#include "list/mime_icons.h"

#include <QFile>
#include <QIcon>
#include <QMimeDatabase>

#include "list/picture_image.h"

namespace pixmere {

std::shared_ptr<const Picture> MimeIcons::IconFor(const std::string& path, int size) {
  static const QMimeDatabase database;
  // By the name only: the file may be large, or still being written.
  const QMimeType type = database.mimeTypeForFile(QFile::decodeName(QByteArray::fromStdString(path)),
                                                  QMimeDatabase::MatchExtension);
  // A text file at size 48 has the key "text/plain@48", so each size is an icon of its own.
  const std::string key = type.name().toStdString() + "@" + std::to_string(size);
  if (const auto it = icons_.find(key); it != icons_.end()) return it->second;

  QIcon icon = QIcon::fromTheme(type.iconName());
  if (icon.isNull()) icon = QIcon::fromTheme(type.genericIconName());
  std::shared_ptr<const Picture> picture;
  if (!icon.isNull()) {
    const QImage image = icon.pixmap(size, size).toImage();
    if (!image.isNull())
      picture = std::make_shared<const Picture>(PictureOfImage(image, Picture::Format::Bmp));
  }
  // A null picture is kept too, so that the theme is searched only once for a type without an
  // icon.
  icons_.emplace(key, picture);
  return picture;
}

}  // namespace pixmere
