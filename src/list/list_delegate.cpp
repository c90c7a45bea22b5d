/*
 * Paints the grid's items in three steps: the style draws the thumbnail without its text, then the
 * label lines go below it, then the mark goes over its lower left corner. Outside the grid, and in
 * columns other than the first, Qt's own painting is used. The size hint has to agree with the
 * painting, since it reserves the height of the second label line.
 */
#include "list/list_delegate.h"

#include <QApplication>
#include <QPainter>
#include <algorithm>

#include "list/label_lines.h"
#include "list/list_model.h"
#include "resources/resources_init.h"

namespace pixmere {
namespace {

// The width of one mark in the strip at normal size; the marks stand side by side.
constexpr int kMarkWidth = 11;

// On a screen of pixel ratio 2 (or more) the marks drawn at twice the size, at that ratio: the
// same size in the window, sharp on the screen.
std::vector<QPixmap> LoadMarks() {
  // Comes first because the strips are then read from resource paths.
  InitResources();
  const bool large = qApp->devicePixelRatio() > 1.5;
  QPixmap strip(large ? QStringLiteral(":/pixmere/item_marks@2x.png")
                      : QStringLiteral(":/pixmere/item_marks.png"));
  // When the large strip cannot be loaded, the scale goes back to 1 along with the normal strip;
  // cutting that one at scale 2 would take two marks at a time.
  const int scale = large && !strip.isNull() ? 2 : 1;
  if (strip.isNull()) strip = QPixmap(QStringLiteral(":/pixmere/item_marks.png"));
  // Place 0 stays a null pixmap, so that the mark bits can serve as the index directly.
  std::vector<QPixmap> marks(4);
  for (int i = 1; i <= 3; ++i) {
    marks[static_cast<size_t>(i)] =
        strip.copy((i - 1) * kMarkWidth * scale, 0, kMarkWidth * scale, strip.height());
    // With ratio 2 a piece 22 pixels wide measures 11 in the window. Mark 3 is cut from pixel 44
    // on, (3 - 1) * 11 * 2.
    marks[static_cast<size_t>(i)].setDevicePixelRatio(scale);
  }
  return marks;
}

}  // namespace

ListItemDelegate::ListItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

const QPixmap& ListItemDelegate::MarkImage(int marks) {
  // Loaded at the first call, because pixmaps need the running application. The choice of strip
  // then stands until the program ends, also if the window moves to another screen.
  static const std::vector<QPixmap> images = LoadMarks();
  return images[static_cast<size_t>(marks & 3)];
}

void ListItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
  if (grid_ && index.column() == 0) {
    PaintGridItem(painter, option, index);
    return;
  }
  QStyledItemDelegate::paint(painter, option, index);
}

void ListItemDelegate::PaintGridItem(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
  QStyleOptionViewItem item = option;
  initStyleOption(&item, index);
  const QString label = item.text;
  // The style draws the thumbnail, its selected look and the focus; the label is drawn here.
  item.text.clear();
  // Without this flag the style lays the item out as one that has no text.
  item.features &= ~QStyleOptionViewItem::HasDisplay;
  const QWidget* widget = option.widget;
  const QStyle* style = widget ? widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
  // Asked with the same changed item the style has just drawn, so that the rectangle is where the
  // thumbnail really is; label and mark are both placed from it.
  const QRect icon = style->subElementRect(QStyle::SE_ItemViewItemDecoration, &item, widget);

  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
  const int width = option.rect.width() - 2 * margin;
  const QStringList lines = LabelLines(label, item.font, width);
  const QFontMetrics metrics(item.font);
  const bool selected = option.state & QStyle::State_Selected;
  const QPalette::ColorGroup group =
      option.state & QStyle::State_Enabled
          ? (option.state & QStyle::State_Active ? QPalette::Normal : QPalette::Inactive)
          : QPalette::Disabled;
  painter->save();
  painter->setFont(item.font);
  int top = icon.bottom() + 1 + margin;
  for (const QString& line : lines) {
    const QRect lineRect(option.rect.left() + margin, top, width, metrics.height());
    if (selected) {
      // The highlight hugs the text, with a margin on either side, but is no wider than the label:
      // at width 100 and margin 3, a text of 40 gets 46 and one of 98 gets 100.
      const int lineWidth = std::min(width, metrics.horizontalAdvance(line) + 2 * margin);
      painter->fillRect(QRect(lineRect.center().x() - lineWidth / 2, top, lineWidth, metrics.height()),
                        option.palette.brush(group, QPalette::Highlight));
    }
    painter->setPen(option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(lineRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, line);
    top += metrics.height();
  }
  painter->restore();

  const int marks = index.data(PictureListModel::kMarksRole).toInt() & 3;
  if (marks == 0) return;
  const QPixmap& mark = MarkImage(marks);
  // In window units, not image pixels, so that a mark of double size is placed like a normal one.
  const int markHeight = static_cast<int>(mark.deviceIndependentSize().height());
  // QRect::bottom() is the last row inside the rectangle, hence the + 1: with bottom 99 and a mark
  // 10 high, the mark covers rows 90 to 99.
  painter->drawPixmap(icon.left() + 1, icon.bottom() - markHeight + 1, mark);
}

QSize ListItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QSize hint = QStyledItemDelegate::sizeHint(option, index);
  if (!grid_) return hint;
  // One line of label more than the style counts, and the whole cell's width.
  hint.rheight() += QFontMetrics(option.font).height();
  // A cell width of 0 means none was set, and the style's width stays.
  if (cellWidth_ > 0) hint.setWidth(cellWidth_);
  return hint;
}

QWidget* ListItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
  // Sent before the editor is made, so listeners have acted by the time it can take keys.
  emit editingStarted();
  return QStyledItemDelegate::createEditor(parent, option, index);
}

}  // namespace pixmere
