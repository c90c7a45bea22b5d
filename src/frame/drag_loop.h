#pragma once

#include <Qt>
#include <functional>

class QDrag;

// Runs a drag the user has started, as QDrag::exec does: the platform's drag loop follows the
// pointer and ends at the drop. Every drag of the window's widgets goes through here so that a
// platform without a drag loop of its own (the offscreen one ends every drag at once, unheard)
// can be given one. GUI thread only.

namespace pixmere {

// The action the drop took, or Qt::IgnoreAction when nothing took it. The drag is deleted later,
// as QDrag::exec does.
Qt::DropAction ExecDrag(QDrag* drag, Qt::DropActions supported, Qt::DropAction defaultAction);

using DragLoop =
    std::function<Qt::DropAction(QDrag* drag, Qt::DropActions supported, Qt::DropAction defaultAction)>;

// Replaces the platform's drag loop for as long as it lives.
class ScopedDragLoop {
 public:
  explicit ScopedDragLoop(DragLoop loop);
  ~ScopedDragLoop();
  ScopedDragLoop(const ScopedDragLoop&) = delete;
  ScopedDragLoop& operator=(const ScopedDragLoop&) = delete;

 private:
  DragLoop previous_;
};

}  // namespace pixmere
