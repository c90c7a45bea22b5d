#pragma once

// Drags driven the way a user drags: a press on the source, a move past the drag distance (which
// starts the drag loop), then moves and the release over the target, sent from a timer while the
// loop runs. On a platform with a drag loop of its own (xcb) that loop runs; the offscreen
// platform has none and ends every drag at once, so there a stand-in loop runs instead, which
// delivers the drag events as Qt's own windows do: enter, move and leave on the widget under the
// pointer that takes drops, the drop on the last one that accepted, nothing to a window a modal
// dialog blocks.

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <memory>
#include <optional>

#include "frame/drag_loop.h"

namespace pixmere::test {

class StandInDragLoop : public QObject {
 public:
  Qt::DropAction Run(QDrag* drag, Qt::DropActions supported, Qt::DropAction defaultAction) {
    drag_ = drag;
    supported_ = supported;
    action_ = supported & defaultAction ? defaultAction : Qt::CopyAction;
    target_ = nullptr;
    accepted_ = false;
    result_ = Qt::IgnoreAction;
    ++drags_;
    qApp->installEventFilter(this);
    // Bounded: a drag whose release never comes ends unheard, as an abandoned one would.
    QTimer::singleShot(5000, &loop_, [this] { loop_.quit(); });
    loop_.exec();
    qApp->removeEventFilter(this);
    return result_;
  }

  int drags() const { return drags_; }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseMove:
        Move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        return true;
      case QEvent::MouseButtonRelease:
        Drop(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        loop_.quit();
        return true;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
        return true;
      default:
        return false;
    }
  }

 private:
  static bool BlockedByModal(QWidget* window) {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return false;
    for (QWidget* w = window; w; w = w->parentWidget()) {
      if (w == modal) return false;
    }
    return true;
  }

  // The widget under the pointer that takes drops, as Qt's windows find it.
  static QWidget* DropTargetAt(const QPoint& global) {
    QWidget* widget = QApplication::widgetAt(global);
    while (widget && !widget->isWindow() && !widget->acceptDrops()) widget = widget->parentWidget();
    if (!widget || !widget->acceptDrops() || BlockedByModal(widget->window())) return nullptr;
    return widget;
  }

  void Move(const QPoint& global) {
    QWidget* under = DropTargetAt(global);
    if (under != target_) {
      if (target_) {
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(target_, &leave);
      }
      target_ = under;
      accepted_ = false;
      if (target_) {
        QDragEnterEvent enter(target_->mapFromGlobal(global), supported_, drag_->mimeData(), Qt::LeftButton,
                              Qt::NoModifier);
        enter.setDropAction(action_);
        QCoreApplication::sendEvent(target_, &enter);
        accepted_ = enter.isAccepted();
        if (accepted_) action_ = enter.dropAction();
      }
    }
    if (!target_) return;
    QDragMoveEvent move(target_->mapFromGlobal(global), supported_, drag_->mimeData(), Qt::LeftButton,
                        Qt::NoModifier);
    move.setDropAction(action_);
    move.setAccepted(accepted_);
    QCoreApplication::sendEvent(target_, &move);
    accepted_ = move.isAccepted();
    if (accepted_) action_ = move.dropAction();
  }

  void Drop(const QPoint& global) {
    Move(global);
    if (!target_ || !accepted_) {
      if (target_) {
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(target_, &leave);
      }
      return;
    }
    QDropEvent drop(QPointF(target_->mapFromGlobal(global)), supported_, drag_->mimeData(), Qt::LeftButton,
                    Qt::NoModifier);
    drop.setDropAction(action_);
    QCoreApplication::sendEvent(target_, &drop);
    if (drop.isAccepted()) result_ = drop.dropAction();
  }

  QEventLoop loop_;
  QDrag* drag_ = nullptr;
  Qt::DropActions supported_;
  Qt::DropAction action_ = Qt::IgnoreAction;
  QPointer<QWidget> target_;
  bool accepted_ = false;
  Qt::DropAction result_ = Qt::IgnoreAction;
  int drags_ = 0;
};

// Gives the offscreen platform a drag loop for as long as it lives; elsewhere the platform's runs.
class DragPlatform {
 public:
  DragPlatform() {
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
      scoped_.emplace([this](QDrag* drag, Qt::DropActions supported, Qt::DropAction defaultAction) {
        return loop_.Run(drag, supported, defaultAction);
      });
  }

 private:
  StandInDragLoop loop_;
  std::optional<ScopedDragLoop> scoped_;
};

// The user presses on from at fromPos, drags to to at toPos and lets go there.
inline void DragAndDrop(QWidget* from, const QPoint& fromPos, QWidget* to, const QPoint& toPos) {
  QPointer<QWidget> target(to);
  QTimer::singleShot(0, to, [target, toPos] {
    if (!target) return;
    QTest::mouseMove(target, toPos + QPoint(-3, 0));
    QTest::mouseMove(target, toPos);
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, toPos);
  });
  QTest::mousePress(from, Qt::LeftButton, Qt::NoModifier, fromPos);
  // Past the drag distance: the source starts its drag here, and the timer above drives it.
  QTest::mouseMove(from, fromPos + QPoint(QApplication::startDragDistance() + 2, 0));
  // Whatever posted work the drop left (toolbar edits run once the drag has unwound).
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

}  // namespace pixmere::test
