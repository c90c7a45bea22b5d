#include "list/label_lines.h"

#include <QFontMetrics>
#include <QTextLayout>
#include <QTextOption>

namespace pixmere {
namespace {

// A file name has no spaces to break at: cut inside the first line's text rather at the last
// separator of the name's parts in its second half, before a dot (the type goes down whole) or
// after an underscore or a dash, than in the middle of a part.
int NameBreak(const QString& text, int length) {
  if (length >= text.size() || text[length - 1].isSpace() || text[length].isSpace()) return length;
  for (int at = length - 1; at >= std::max(1, length / 2); --at) {
    const QChar c = text[at];
    if (c == u'.') return at;
    if (c == u'_' || c == u'-') return at + 1;
  }
  return length;
}

}  // namespace

QStringList LabelLines(const QString& text, const QFont& font, int width) {
  const QFontMetrics metrics(font);
  width = std::max(width, 1);
  if (metrics.horizontalAdvance(text) <= width) return {text};

  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine first = layout.createLine();
  first.setLineWidth(width);
  // At least one character goes on the first line, however narrow the cell.
  int firstLength = std::max(1, first.textLength());
  layout.endLayout();
  firstLength = NameBreak(text, firstLength);

  const QString head = text.left(firstLength).trimmed();
  const QString rest = text.mid(firstLength).trimmed();
  if (rest.isEmpty()) return {head};
  return {head, metrics.elidedText(rest, Qt::ElideMiddle, width)};
}

}  // namespace pixmere
