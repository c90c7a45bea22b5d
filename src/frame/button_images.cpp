#include "frame/button_images.h"

#include <QPixmap>

#include "commands/command_table.h"

namespace pixmere {

QIcon ButtonIcon(int id) {
  const int index = ButtonImageIndex(id);
  if (index < 0) return {};
  static const QPixmap strip(QStringLiteral(":/pixmere/buttons.png"));
  if (strip.isNull()) return {};
  QIcon icon(strip.copy(index * kButtonImageSize, 0, kButtonImageSize, kButtonImageSize));
  return icon;
}

}  // namespace pixmere
