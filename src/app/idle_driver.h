#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

// Idle processing: while the event queue is empty, one idle step per pass of the event loop (a
// zero-interval timer), with a count that starts at 0; it stops when a step says it wants no
// more and starts again, from 0, on the next user input. Owned by the application; GUI thread.

namespace pixmere {

class IdleDriver : public QObject {
  Q_OBJECT

 public:
  // step(count) returns true when it wants to be called again.
  using Step = std::function<bool(int count)>;

  explicit IdleDriver(Step step, QObject* parent = nullptr);

  // Starts the idle passes again from count 0 (as input does).
  void Wake();
  bool running() const { return timer_.isActive(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Pass();

  Step step_;
  QTimer timer_;
  int count_ = 0;
};

}  // namespace pixmere
