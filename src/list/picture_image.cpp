/*
 * Converts between Picture and QImage by way of BGR888, the byte order of a 24-bit picture's rows.
 */
#include "list/picture_image.h"

#include <QPainter>
#include <cstring>

namespace pixmere {

QImage ImageOfPicture(const Picture& picture) {
  if (picture.bitsPerPixel() != 24 || picture.isEmpty()) return {};
  // This image only borrows the picture's memory; the conversion below makes the copy that may
  // outlive it.
  const QImage wrapped(picture.bits(), picture.width(), picture.height(),
                       static_cast<qsizetype>(picture.stride()), QImage::Format_BGR888);
  return wrapped.convertToFormat(QImage::Format_RGB32);
}

Picture PictureOfImage(const QImage& image, Picture::Format format) {
  QImage opaque(image.size(), QImage::Format_BGR888);
  opaque.fill(Qt::white);
  {
    QPainter painter(&opaque);
    painter.drawImage(0, 0, image);
  }
  Picture picture(format, opaque.width(), opaque.height(), 24);
  const size_t rowBytes = static_cast<size_t>(opaque.width()) * 3;
  // Copied row by row, as the two may pad their rows differently.
  for (int y = 0; y < opaque.height(); ++y) std::memcpy(picture.row(y), opaque.constScanLine(y), rowBytes);
  return picture;
}

}  // namespace pixmere
