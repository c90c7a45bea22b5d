#include "list/list_delegate.h"

#include <QApplication>
#include <QPainter>

#include "list/list_model.h"
#include "resources/resources_init.h"

namespace pixmere {
namespace {

constexpr int kMarkWidth = 11;

std::vector<QPixmap> LoadMarks() {
  InitResources();
  const QPixmap strip(QStringLiteral(":/pixmere/item_marks.png"));
  std::vector<QPixmap> marks(4);
  for (int i = 1; i <= 3; ++i)
    marks[static_cast<size_t>(i)] = strip.copy((i - 1) * kMarkWidth, 0, kMarkWidth, strip.height());
  return marks;
}

}  // namespace

ListItemDelegate::ListItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

const QPixmap& ListItemDelegate::MarkImage(int marks) {
  static const std::vector<QPixmap> images = LoadMarks();
  return images[static_cast<size_t>(marks & 3)];
}

void ListItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
  QStyledItemDelegate::paint(painter, option, index);
  if (!grid_ || index.column() != 0) return;
  const int marks = index.data(PictureListModel::kMarksRole).toInt() & 3;
  if (marks == 0) return;
  QStyleOptionViewItem item = option;
  initStyleOption(&item, index);
  const QWidget* widget = option.widget;
  const QStyle* style = widget ? widget->style() : QApplication::style();
  const QRect icon = style->subElementRect(QStyle::SE_ItemViewItemDecoration, &item, widget);
  const QPixmap& mark = MarkImage(marks);
  painter->drawPixmap(icon.left() + 1, icon.bottom() - mark.height() + 1, mark);
}

QWidget* ListItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
  emit editingStarted();
  return QStyledItemDelegate::createEditor(parent, option, index);
}

}  // namespace pixmere
