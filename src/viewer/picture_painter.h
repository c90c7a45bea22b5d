#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>

#include "viewer/view_geometry.h"

class QPainter;

namespace pixmere {

class Picture;

// Draws a picture scaled to a size, only where a paint asks for it, so that a picture of a
// hundred megapixels at zoom 1 costs what the window shows, not what the picture holds. Halftone
// is smooth scaling (area-averaging when reducing, which is worked out once per size and kept),
// colour-on-colour is nearest neighbour (rows and columns dropped or repeated). The picture's
// pixels are drawn where they lie: nothing is copied but a 4-bit picture (which Qt cannot draw
// as it is) and the reduced copy. Belongs to the window that paints with it; the picture must
// outlive its use here. GUI thread only.
class PicturePainter {
 public:
  // null: nothing to draw. Drops what was kept of the previous picture.
  void SetPicture(const Picture* picture);
  // The halftone flag changed, or the picture's pixels: the kept reduction is out of date.
  void Forget() { reduced_ = QImage(); }

  // Draws the picture scaled to `scaled` with its top-left corner at origin, within exposed.
  // Returns the part of exposed it covered (empty when none), for the caller's background.
  // A picture with transparency is composed over background.
  QRect Draw(QPainter& painter, QPoint origin, PixelSize scaled, bool halftone, const QRect& exposed,
             const QColor& background = Qt::white);

 private:
  QImage image_;
  QImage reduced_;
};

// The picture as a QImage over its own pixels (a converted copy for 4 bits per pixel); a null
// image for a picture Qt cannot show.
QImage WrapPicture(const Picture& picture);

}  // namespace pixmere
