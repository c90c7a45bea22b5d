#pragma once

#include <QPixmap>
#include <QStyledItemDelegate>

// How a list item is drawn and edited: in the grid the label on up to two lines under the
// thumbnail (LabelLines) and the item marks (the tag dot, the protect shield, both) over the
// thumbnail's corner (the details view shows them as the row's icon); and a signal when a label
// starts to be edited, so that the window's keys can make way for the typing. GUI thread only.

namespace pixmere {

class ListItemDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  explicit ListItemDelegate(QObject* parent);

  // The mark drawn for the ItemMark bits 1 to 3; null for 0.
  static const QPixmap& MarkImage(int marks);

  void setGrid(bool grid) { grid_ = grid; }
  // The grid's cells: every item is as wide as its cell and has room for two lines of label.
  void setCellWidth(int width) { cellWidth_ = width; }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;

 signals:
  void editingStarted() const;

 private:
  void PaintGridItem(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;

  bool grid_ = false;
  int cellWidth_ = 0;
};

}  // namespace pixmere
