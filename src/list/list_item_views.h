#pragma once

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QTimer>
#include <QTreeView>

class QMimeData;

// The two arrangements of the picture list, a details table and a thumbnail grid, as the item
// views of Qt with what the list adds to both: Enter opens the selection, a right click asks for
// the context menu, a drag takes the selected files out, files of other programs can be dropped
// in, and a slow second click on the one selected item (or F2) edits its name, as in a file
// manager. They hand each of these to their host, the picture list. GUI thread only.

namespace pixmere {

class ListViewHost {
 public:
  virtual ~ListViewHost() = default;
  virtual void OpenSelection() = 0;
  virtual void ShowContextMenu(const QPoint& globalPosition) = 0;
  virtual void StartDragOut() = 0;
  // The dragged data holds files the list could take.
  virtual bool CanTakeDrop(const QMimeData* data) const = 0;
  // Takes the dropped files; false when there was nothing to take.
  virtual bool TakeDrop(const QMimeData* data) = 0;
  // Other items may be in sight now.
  virtual void ViewMoved() = 0;
};

template <class Base>
class HostedItemView : public Base {
 public:
  HostedItemView(ListViewHost& host, QWidget* parent) : Base(parent), host_(host) {
    this->setEditTriggers(QAbstractItemView::EditKeyPressed);
    slowClick_.setSingleShot(true);
    QObject::connect(&slowClick_, &QTimer::timeout, this, [this] {
      if (editable_.isValid() && editable_ == this->currentIndex()) this->edit(editable_);
    });
    this->setDragEnabled(true);
    this->setAcceptDrops(true);
    this->setDragDropMode(QAbstractItemView::DragDrop);
    this->setDropIndicatorShown(false);
    this->setDefaultDropAction(Qt::MoveAction);
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (enter && modifiers == Qt::NoModifier && this->state() != QAbstractItemView::EditingState) {
      host_.OpenSelection();
      event->accept();
      return;
    }
    Base::keyPressEvent(event);
  }

  // Qt's own "selected clicked" trigger would keep a selection of several items when one of
  // them is clicked; the list wants the click to select that item alone.
  void mousePressEvent(QMouseEvent* event) override {
    const QModelIndex index = this->indexAt(event->position().toPoint());
    const QItemSelection selection = this->selectionModel()->selection();
    const bool soleSelected = index.isValid() && selection.size() == 1 &&
                              selection.front().top() == index.row() &&
                              selection.front().bottom() == index.row();
    slowClick_.stop();
    editable_ = QPersistentModelIndex();
    Base::mousePressEvent(event);
    if (soleSelected && event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier)
      editable_ = index;
  }

  void mouseReleaseEvent(QMouseEvent* event) override {
    Base::mouseReleaseEvent(event);
    if (editable_.isValid() && this->indexAt(event->position().toPoint()) == editable_)
      slowClick_.start(QApplication::doubleClickInterval());
  }

  void mouseDoubleClickEvent(QMouseEvent* event) override {
    slowClick_.stop();
    editable_ = QPersistentModelIndex();
    Base::mouseDoubleClickEvent(event);
  }

  void contextMenuEvent(QContextMenuEvent* event) override {
    host_.ShowContextMenu(event->globalPos());
    event->accept();
  }

  // The list makes the drag itself: Qt's own would remove the rows of a moved drag at once.
  void startDrag(Qt::DropActions) override { host_.StartDragOut(); }

  void dragEnterEvent(QDragEnterEvent* event) override {
    if (!host_.CanTakeDrop(event->mimeData())) {
      event->ignore();
      return;
    }
    event->accept();
    ChooseEffect(event);
  }

  void dragMoveEvent(QDragMoveEvent* event) override {
    if (!host_.CanTakeDrop(event->mimeData())) {
      event->ignore();
      return;
    }
    ChooseEffect(event);
  }

  void dropEvent(QDropEvent* event) override {
    // Files are only ever moved in: a drop that could not be a move (Ctrl held asks for a copy)
    // is refused.
    const bool move =
        (event->possibleActions() & Qt::MoveAction) && !(event->modifiers() & Qt::ControlModifier);
    if (!move || !host_.TakeDrop(event->mimeData())) {
      event->ignore();
      return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
  }

  void scrollContentsBy(int dx, int dy) override {
    Base::scrollContentsBy(dx, dy);
    host_.ViewMoved();
  }

  void resizeEvent(QResizeEvent* event) override {
    Base::resizeEvent(event);
    host_.ViewMoved();
  }

 private:
  static void ChooseEffect(QDragMoveEvent* event) {
    if ((event->modifiers() & Qt::ControlModifier) || !(event->possibleActions() & Qt::MoveAction)) {
      event->setDropAction(Qt::IgnoreAction);
      event->ignore();
      return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
  }

  ListViewHost& host_;
  QTimer slowClick_;
  QPersistentModelIndex editable_;
};

using DetailsView = HostedItemView<QTreeView>;
using ThumbnailView = HostedItemView<QListView>;

}  // namespace pixmere
