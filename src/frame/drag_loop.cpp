/*
 * Runs drags through one replaceable function, or through QDrag::exec while that is empty.
 */
#include "frame/drag_loop.h"

#include <QDrag>

namespace pixmere {
namespace {

DragLoop& CurrentLoop() {
  static DragLoop loop;
  return loop;
}

}  // namespace

Qt::DropAction ExecDrag(QDrag* drag, Qt::DropActions supported, Qt::DropAction defaultAction) {
  if (!CurrentLoop()) return drag->exec(supported, defaultAction);
  const Qt::DropAction action = CurrentLoop()(drag, supported, defaultAction);
  // QDrag::exec sees to this itself on the other path.
  drag->deleteLater();
  return action;
}

ScopedDragLoop::ScopedDragLoop(DragLoop loop) : previous_(std::move(CurrentLoop())) {
  CurrentLoop() = std::move(loop);
}

// Nested scopes must end in reverse order, or an ended loop is put back.
ScopedDragLoop::~ScopedDragLoop() {
  CurrentLoop() = std::move(previous_);
}

}  // namespace pixmere
