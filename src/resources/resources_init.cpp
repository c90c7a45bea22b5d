#include "resources/resources_init.h"

#include <QtCore/qglobal.h>

#include <QDir>

// Q_INIT_RESOURCE must be used outside any namespace.
static void InitPixmereResources() {
  Q_INIT_RESOURCE(resources);
}

namespace pixmere {

void InitResources() {
  static const bool done = (InitPixmereResources(), true);
  (void)done;
}

}  // namespace pixmere
