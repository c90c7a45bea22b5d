#include "link/socket_commands.h"

#include <QApplication>
#include <QWidget>
#include <chrono>

#include "commands/command_ids.h"
#include "link/link_socket.h"

namespace pixmere {

bool OpensDialog(int id) {
  switch (id) {
    case cmd::kOptions:
    case cmd::kCustomizeToolbar:
    case cmd::kChooseDirectory:
    case cmd::kMove:
    case cmd::kMoveButton:
    case cmd::kDelete:
    case cmd::kDeletePermanently:
    case cmd::kProperties:
    case cmd::kAbout:
      return true;
    default:
      return false;
  }
}

SocketCommandQueue::SocketCommandQueue(LinkListener* listener, Run run, QObject* parent)
    : QObject(parent), listener_(listener), run_(std::move(run)) {
  connect(listener_, &LinkListener::commandReceived, this, &SocketCommandQueue::Push);
}

void SocketCommandQueue::Push(int id) {
  pending_.push_back(id);
  ScheduleDrain();
  if (pending_.size() >= kCapacity && !holdingBack_) {
    holdingBack_ = true;
    listener_->Pause();
  }
}

void SocketCommandQueue::ScheduleDrain() {
  if (drainPosted_) return;
  drainPosted_ = true;
  QMetaObject::invokeMethod(this, &SocketCommandQueue::Drain, Qt::QueuedConnection);
}

void SocketCommandQueue::Hold() {
  ++holds_;
}

void SocketCommandQueue::Release() {
  if (holds_ == 0) return;
  if (--holds_ == 0 && !pending_.empty()) ScheduleDrain();
}

bool SocketCommandQueue::MayStartNow() const {
  if (holds_ > 0) return false;
  if (running_.empty()) return true;
  if (running_.size() > 1) return false;
  // Inside the running command: only when it waits in a dialog of its own, not in whatever else
  // turns the event loop for it.
  QWidget* modal = QApplication::activeModalWidget();
  return modal && modal != running_.back().data();
}

void SocketCommandQueue::Drain() {
  drainPosted_ = false;
  // Commands run one after another for a short while, then the event loop has its turn (input,
  // painting, the socket) before the rest.
  const auto until = std::chrono::steady_clock::now() + kSlice;
  while (!pending_.empty() && std::chrono::steady_clock::now() < until) {
    // The command running now drains again when it returns, a holder when it lets go.
    if (!MayStartNow()) return;
    const int id = pending_.front();
    pending_.pop_front();
    if (holdingBack_ && pending_.size() <= kCapacity / 2) {
      holdingBack_ = false;
      listener_->Resume();
    }
    if (OpensDialog(id) && QApplication::activeModalWidget()) continue;  // dropped

    running_.push_back(QApplication::activeModalWidget());
    // Asked again from inside the dialog the command may open, so that what follows goes on.
    ScheduleDrain();
    run_(id);
    running_.pop_back();
  }
  if (!pending_.empty()) ScheduleDrain();
}

}  // namespace pixmere
