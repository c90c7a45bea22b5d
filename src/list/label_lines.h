#pragma once

#include <QFont>
#include <QStringList>

// A thumbnail's label in the grid: on up to two lines of the cell's width, broken where a word
// ends when one does within the line, else where the line is full; only a name longer than two
// lines loses its middle, on the second line, so that its beginning and its end (the number of a
// series and the type) still show. GUI thread only (text layout).

namespace pixmere {

QStringList LabelLines(const QString& text, const QFont& font, int width);

}  // namespace pixmere
