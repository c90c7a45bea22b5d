#pragma once

#include <QImage>

#include "pictures/picture.h"

// Our pictures as Qt images and back, at the ui boundary. A QImage may be made on any thread;
// only the GUI thread turns one into a QPixmap.

namespace pixmere {

// A copy of a 24-bit picture as an RGB32 image (the form a pixmap is made from fastest); a
// null image for any other depth.
QImage ImageOfPicture(const Picture& picture);

// A 24-bit picture of the image, laid over white where the image is transparent.
Picture PictureOfImage(const QImage& image, Picture::Format format);

}  // namespace pixmere
