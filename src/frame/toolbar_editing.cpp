/*
 * Turns presses, drags and drops on the manager's toolbars into edits of their button lists. Watch
 * puts this object's event filter on each toolbar and its buttons, and eventFilter passes the
 * events on to ToolBarEvent or ButtonEvent. A left press followed by enough movement leads to
 * StartDrag, which records the source entry and then runs the drag. A drop on a toolbar reads that
 * record and queues a move or an insertion; a drag that ends without one has its removal queued by
 * FinishDragOff.
 */
#include "frame/toolbar_editing.h"

#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "commands/command_table.h"
#include "frame/drag_loop.h"
#include "frame/toolbar_manager.h"

namespace pixmere {

QMimeData* MakeButtonMimeData(int id) {
  auto* data = new QMimeData;
  data->setData(QString::fromLatin1(kButtonMimeType), QByteArray::number(id));
  return data;
}

int ButtonOfMimeData(const QMimeData* data) {
  if (!data || !data->hasFormat(QString::fromLatin1(kButtonMimeType))) return 0;
  bool ok = false;
  // The payload may hold any bytes, so a number that does not parse, or one without a button,
  // gives 0 as well.
  const int id = data->data(QString::fromLatin1(kButtonMimeType)).toInt(&ok);
  return ok && HasButton(id) ? id : 0;
}

ToolBarEditing::ToolBarEditing(CToolBarManager& manager, QObject* parent)
    : QObject(parent), manager_(manager) {
  for (QToolBar* bar : manager_.toolBars()) Watch(bar);
  // Buttons are remade whenever a toolbar changes, and toolbars may be added while editing.
  connect(&manager_, &CToolBarManager::toolBarsChanged, this, [this] {
    // Running Watch again on a known toolbar delivers no event twice: Qt keeps a filter object
    // once per target and moves it to the front.
    for (QToolBar* bar : manager_.toolBars()) Watch(bar);
  });
}

ToolBarEditing::~ToolBarEditing() {
  for (QToolBar* bar : manager_.toolBars()) {
    bar->removeEventFilter(this);
    bar->setAcceptDrops(false);
    for (QToolButton* button : bar->findChildren<QToolButton*>()) button->removeEventFilter(this);
  }
}

void ToolBarEditing::Watch(QToolBar* bar) {
  bar->setAcceptDrops(true);
  bar->installEventFilter(this);
  for (QToolButton* button : bar->findChildren<QToolButton*>()) button->installEventFilter(this);
}

int ToolBarEditing::DropIndex(QToolBar* bar, const QPoint& pos) const {
  const QList<QAction*> actions = bar->actions();
  const bool vertical = bar->orientation() == Qt::Vertical;
  for (int i = 0; i < actions.size(); ++i) {
    const QWidget* widget = bar->widgetForAction(actions[i]);
    // A hidden entry is passed over yet still counts in i, so the result fits the manager's button
    // list. With entries centred at x = 15, 45 and 75, a drop at 50 gives 2 and one at 80 gives 3.
    if (!widget || widget->isHidden()) continue;
    const QRect r = widget->geometry();
    // Before the entry when the drop falls on its first half.
    if (vertical ? pos.y() < r.center().y() : pos.x() < r.center().x()) return i;
  }
  return static_cast<int>(actions.size());
}

void ToolBarEditing::FinishDragOff(QToolBar* bar, int index, bool droppedOnToolBar) {
  if (droppedOnToolBar || !bar) return;
  QPointer<QToolBar> target(bar);
  // The toolbar may be gone when the timer fires, hence the QPointer; with this as context, the
  // call is dropped if the editor is destroyed first.
  QTimer::singleShot(0, this, [this, target, index] {
    if (target) manager_.RemoveButton(target, index);
  });
}

bool ToolBarEditing::eventFilter(QObject* watched, QEvent* event) {
  if (auto* bar = qobject_cast<QToolBar*>(watched)) return ToolBarEvent(bar, event);
  if (auto* button = qobject_cast<QToolButton*>(watched)) {
    if (auto* bar = qobject_cast<QToolBar*>(button->parentWidget())) return ButtonEvent(bar, button, event);
  }
  return QObject::eventFilter(watched, event);
}

bool ToolBarEditing::ToolBarEvent(QToolBar* bar, QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* drag = static_cast<QDragMoveEvent*>(event);
      if (ButtonOfMimeData(drag->mimeData()) != 0) {
        drag->acceptProposedAction();
      } else {
        drag->ignore();
      }
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      const int id = ButtonOfMimeData(drop->mimeData());
      if (id == 0) {
        drop->ignore();
        return true;
      }
      int index = DropIndex(bar, drop->position().toPoint());
      drop->acceptProposedAction();
      dropped_ = true;
      QPointer<QToolBar> target(bar);
      // Copied now, since StartDrag clears both members once ExecDrag returns. A drag that began
      // elsewhere leaves source null, and the button is only inserted.
      QPointer<QToolBar> source(dragBar_);
      const int sourceIndex = dragIndex_;
      // Applied once the drag has unwound: the dragged button's widget may be the one replaced.
      QTimer::singleShot(0, this, [this, target, source, sourceIndex, index, id]() mutable {
        if (!target) return;
        if (source && sourceIndex >= 0) {
          // index was counted with the dragged entry still in place: moving entry 0 of four to
          // before entry 3 needs index 2 once the removal has shifted the rest.
          if (source == target && sourceIndex < index) --index;
          manager_.RemoveButton(source, sourceIndex);
        }
        manager_.InsertButton(target, index, id);
      });
      return true;
    }
    default:
      return false;
  }
}

bool ToolBarEditing::ButtonEvent(QToolBar* bar, QWidget* button, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton) {
        pressed_ = button;
        pressAt_ = mouse->position().toPoint();
      }
      return true;  // while editing, a click does not run the command
    }
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (pressed_ == button && (mouse->buttons() & Qt::LeftButton) &&
          (mouse->position().toPoint() - pressAt_).manhattanLength() >= QApplication::startDragDistance()) {
        // Cleared before the drag runs, so that further moves cannot start a second one.
        pressed_ = nullptr;
        StartDrag(bar, button);
      }
      return true;
    }
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
      pressed_ = nullptr;
      return true;
    default:
      return false;
  }
}

void ToolBarEditing::StartDrag(QToolBar* bar, QWidget* button) {
  const QList<QAction*> actions = bar->actions();
  int index = -1;
  for (int i = 0; i < actions.size(); ++i) {
    if (bar->widgetForAction(actions[i]) == button) index = i;
  }
  // The toolbar's extension button is a QToolButton child too, but it belongs to no action and so
  // cannot be dragged.
  if (index < 0) return;
  const int id = actions[index]->data().toInt();
  auto* drag = new QDrag(bar);
  drag->setMimeData(MakeButtonMimeData(id));
  drag->setPixmap(actions[index]->icon().pixmap(24, 24));
  // Set before ExecDrag, as the Drop case reads the source and sets dropped_ while the drag runs.
  dragBar_ = bar;
  dragIndex_ = index;
  dropped_ = false;
  ExecDrag(drag, Qt::MoveAction, Qt::MoveAction);
  const bool dropped = dropped_;
  dragBar_ = nullptr;
  dragIndex_ = -1;
  FinishDragOff(bar, index, dropped);
}

}  // namespace pixmere
