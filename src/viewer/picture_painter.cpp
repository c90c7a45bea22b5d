#include "viewer/picture_painter.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "pictures/picture.h"

namespace pixmere {
namespace {

// Qt reads any index a pixel holds: the table is filled up with black to the depth's size.
QList<QRgb> ColourTableOf(const Picture& picture, int size) {
  QList<QRgb> table;
  table.reserve(size);
  for (const ColourEntry& c : picture.colourTable()) {
    if (table.size() == size) break;
    table.append(qRgb(c.red, c.green, c.blue));
  }
  while (table.size() < size) table.append(qRgb(0, 0, 0));
  return table;
}

// The pixels of a picture's rectangle of this size placed at origin, clipped to exposed, in
// 64 bits: a zoomed picture may reach beyond what an int rectangle holds.
QRect VisiblePart(QPoint origin, PixelSize scaled, const QRect& exposed) {
  const int64_t left = std::max<int64_t>(origin.x(), exposed.left());
  const int64_t top = std::max<int64_t>(origin.y(), exposed.top());
  const int64_t right =
      std::min<int64_t>(static_cast<int64_t>(origin.x()) + scaled.width, exposed.right() + 1);
  const int64_t bottom =
      std::min<int64_t>(static_cast<int64_t>(origin.y()) + scaled.height, exposed.bottom() + 1);
  if (right <= left || bottom <= top) return {};
  return QRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
               static_cast<int>(bottom - top));
}

}  // namespace

QImage WrapPicture(const Picture& picture) {
  if (picture.isEmpty()) return {};
  const auto stride = static_cast<qsizetype>(picture.stride());
  // Never written through: painting only reads. Over writable bits, giving the image its colour
  // table does not make Qt copy the pixels first.
  uchar* bits = const_cast<uchar*>(picture.bits());
  switch (picture.bitsPerPixel()) {
    case 24:
      return QImage(bits, picture.width(), picture.height(), stride, QImage::Format_BGR888);
    case 32:  // blue, green, red, alpha in memory: ARGB words on a little-endian machine
      return QImage(bits, picture.width(), picture.height(), stride, QImage::Format_ARGB32);
    case 8: {
      QImage image(bits, picture.width(), picture.height(), stride, QImage::Format_Indexed8);
      image.setColorTable(ColourTableOf(picture, 256));
      return image;
    }
    case 1: {
      QImage image(bits, picture.width(), picture.height(), stride, QImage::Format_Mono);
      image.setColorTable(ColourTableOf(picture, 2));
      return image;
    }
    case 4: {
      QImage image(picture.width(), picture.height(), QImage::Format_Indexed8);
      if (image.isNull()) return {};
      image.setColorTable(ColourTableOf(picture, 16));
      for (int y = 0; y < picture.height(); ++y) {
        const uint8_t* in = picture.row(y);
        uchar* out = image.scanLine(y);
        for (int x = 0; x < picture.width(); ++x) out[x] = (x % 2 == 0) ? in[x / 2] >> 4 : in[x / 2] & 0x0f;
      }
      return image;
    }
    default:
      return {};
  }
}

void PicturePainter::SetPicture(const Picture* picture) {
  image_ = picture ? WrapPicture(*picture) : QImage();
  reduced_ = QImage();
}

QRect PicturePainter::Draw(QPainter& painter, QPoint origin, PixelSize scaled, bool halftone,
                           const QRect& exposed, const QColor& background) {
  if (image_.isNull() || scaled.width <= 0 || scaled.height <= 0) return {};
  const QRect visible = VisiblePart(origin, scaled, exposed);
  if (visible.isEmpty()) return {};
  if (image_.hasAlphaChannel()) painter.fillRect(visible, background);

  // Sizes are the window's (logical) pixels; on a screen of ratio 2 each is two device pixels
  // across, and a picture pixel goes on a device pixel.
  const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  const QSize device(qRound(scaled.width * ratio), qRound(scaled.height * ratio));
  const auto drawWhole = [&](QImage image) {
    image.setDevicePixelRatio(ratio);  // shares the pixels
    const QPoint at = visible.topLeft() - origin;
    painter.drawImage(
        QPointF(visible.topLeft()), image,
        QRectF(at.x() * ratio, at.y() * ratio, visible.width() * ratio, visible.height() * ratio));
  };
  // At its own size the pixels go as they are.
  if (device == image_.size()) {
    drawWhole(image_);
    return visible;
  }
  // Reduced with halftone: the area-averaged picture of this size, made once.
  if (halftone && device.width() <= image_.width() && device.height() <= image_.height()) {
    if (reduced_.size() != device)
      reduced_ = image_.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    drawWhole(reduced_);
    return visible;
  }
  // Otherwise only the source pixels under the visible part are stretched, with two more on each
  // side so that smooth scaling blends across the seams of separate paints.
  const double sx = static_cast<double>(image_.width()) / scaled.width;
  const double sy = static_cast<double>(image_.height()) / scaled.height;
  const int margin = halftone ? 2 : 0;
  const int left = std::max(0, static_cast<int>(std::floor((visible.left() - origin.x()) * sx)) - margin);
  const int top = std::max(0, static_cast<int>(std::floor((visible.top() - origin.y()) * sy)) - margin);
  const int right = std::min(image_.width(),
                             static_cast<int>(std::ceil((visible.right() + 1.0 - origin.x()) * sx)) + margin);
  const int bottom = std::min(
      image_.height(), static_cast<int>(std::ceil((visible.bottom() + 1.0 - origin.y()) * sy)) + margin);
  if (right <= left || bottom <= top) return visible;
  const QRectF target(origin.x() + left / sx, origin.y() + top / sy, (right - left) / sx,
                      (bottom - top) / sy);
  painter.save();
  painter.setClipRect(visible);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, halftone);
  painter.drawImage(target, image_, QRectF(left, top, right - left, bottom - top));
  painter.restore();
  return visible;
}

}  // namespace pixmere
