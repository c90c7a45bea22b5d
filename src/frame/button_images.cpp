#include "frame/button_images.h"

#include <QPixmap>

#include "commands/command_table.h"

namespace pixmere {

QIcon ButtonIcon(int id) {
  const int index = ButtonImageIndex(id);
  if (index < 0) return {};
  static const QPixmap strip(QStringLiteral(":/pixmere/buttons.png"));
  static const QPixmap strip2x(QStringLiteral(":/pixmere/buttons@2x.png"));
  if (strip.isNull()) return {};
  QIcon icon(strip.copy(index * kButtonImageSize, 0, kButtonImageSize, kButtonImageSize));
  // The same art on twice the pixels: a screen of pixel ratio 2 draws it sharp.
  if (!strip2x.isNull()) {
    QPixmap large = strip2x.copy(index * 2 * kButtonImageSize, 0, 2 * kButtonImageSize, 2 * kButtonImageSize);
    large.setDevicePixelRatio(2);
    icon.addPixmap(large);
  }
  return icon;
}

}  // namespace pixmere
