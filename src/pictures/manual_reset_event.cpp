/*
 * Keeps a flag under its channel's mutex; the waits test it before sleeping, so an earlier Set is
 * not missed.
 */
#include "pictures/manual_reset_event.h"

#include <cassert>
#include <utility>

namespace pixmere {

ManualResetEvent::ManualResetEvent(std::shared_ptr<EventChannel> channel) : channel_(std::move(channel)) {}

void ManualResetEvent::Set() {
  {
    std::lock_guard lock(channel_->mutex);
    set_ = true;
  }
  // Every waiter of the channel wakes and looks at its own events.
  channel_->changed.notify_all();
}

// No notify, as nobody waits for a cleared flag. A waiter woken by Set that has not yet retaken
// the mutex sees false and sleeps on.
void ManualResetEvent::Reset() {
  std::lock_guard lock(channel_->mutex);
  set_ = false;
}

bool ManualResetEvent::IsSet() const {
  std::lock_guard lock(channel_->mutex);
  return set_;
}

void ManualResetEvent::Wait() const {
  std::unique_lock lock(channel_->mutex);
  channel_->changed.wait(lock, [this] { return set_; });
}

bool ManualResetEvent::WaitFor(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(channel_->mutex);
  return channel_->changed.wait_for(lock, timeout, [this] { return set_; });
}

size_t ManualResetEvent::WaitForAny(std::initializer_list<const ManualResetEvent*> events) {
  assert(events.size() > 0);
  // The first event's channel serves the whole wait, so the list must not be empty.
  EventChannel& channel = *(*events.begin())->channel_;
  std::unique_lock lock(channel.mutex);
  size_t found = 0;
  channel.changed.wait(lock, [&] {
    // Counted afresh at each wake-up: with only the third event set, two are passed and 2 is
    // returned.
    found = 0;
    for (const ManualResetEvent* event : events) {
      assert(event->channel_.get() == &channel);
      if (event->set_) return true;
      ++found;
    }
    return false;
  });
  return found;
}

}  // namespace pixmere
