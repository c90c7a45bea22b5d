/*
 * Asks on a worker thread whether the newsreader's socket answers, and sends it lines, so that the
 * caller never waits for a connection. Ask and SendFabrivex leave requests under mutex_ and wake
 * Work; the result returns as a queued call on the object's own thread, which alone changes
 * asking_, answeredAt_ and running_.
 */
#include "link/newsreader_probe.h"

#include "link/link_socket_path.h"

namespace pixmere {

NewsreaderProbe::NewsreaderProbe(std::string socketPath, QObject* parent)
    : QObject(parent), socketPath_(std::move(socketPath)), thread_([this] { Work(); }) {}

NewsreaderProbe::~NewsreaderProbe() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  // Work tests quit_ before anything else, so sends still pending are dropped; join waits out a
  // pass under way.
  wake_.notify_one();
  thread_.join();
}

std::string NewsreaderProbe::SocketPath() const {
  if (!socketPath_.empty()) return socketPath_;
  const std::string directory = SocketDirectory(false);
  return directory.empty() ? std::string() : directory + kNewsreaderSocketName;
}

void NewsreaderProbe::Ask() {
  // An answer this fresh still holds: the menu, the keys and the toolbar timer all ask.
  if (asking_ || (answeredAt_ && Clock::now() - *answeredAt_ < kFreshFor)) return;
  asking_ = true;
  {
    std::lock_guard lock(mutex_);
    askPending_ = true;
  }
  wake_.notify_one();
}

void NewsreaderProbe::SendFabrivex() {
  {
    std::lock_guard lock(mutex_);
    ++sendsPending_;
  }
  wake_.notify_one();
}

void NewsreaderProbe::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return quit_ || askPending_ || sendsPending_ > 0; });
    if (quit_) return;
    const bool ask = askPending_;
    const bool send = sendsPending_ > 0;
    askPending_ = false;
    // Asks merge into one flag, but sends are counted and go out one per pass.
    if (send) --sendsPending_;
    // Unlocked during the socket calls, which may take up to kTimeoutMs, so that callers are not
    // held up.
    lock.unlock();
    const std::string path = SocketPath();
    if (send && !path.empty()) SendSocketLine(path, kFabrivexLine, kTimeoutMs);
    if (ask) {
      const bool running = !path.empty() && IsSocketListening(path, kTimeoutMs);
      // Dropped by Qt if the probe is gone by then.
      QMetaObject::invokeMethod(
          this,
          [this, running] {
            asking_ = false;
            answeredAt_ = Clock::now();
            running_ = running;
            emit answered(running);
          },
          Qt::QueuedConnection);
    }
    lock.lock();
  }
}

}  // namespace pixmere
