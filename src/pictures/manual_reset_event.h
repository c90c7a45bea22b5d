#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <mutex>

// A manual-reset event: once set it stays set, releasing every waiter, until it is reset.
// Events that one thread waits for together share a channel (one mutex and condition variable),
// so that WaitForAny needs no polling. Any thread may set, reset or wait.

namespace pixmere {

struct EventChannel {
  std::mutex mutex;
  std::condition_variable changed;
};

class ManualResetEvent {
 public:
  explicit ManualResetEvent(std::shared_ptr<EventChannel> channel = std::make_shared<EventChannel>());
  ManualResetEvent(const ManualResetEvent&) = delete;
  ManualResetEvent& operator=(const ManualResetEvent&) = delete;

  const std::shared_ptr<EventChannel>& channel() const { return channel_; }

  void Set();
  void Reset();
  bool IsSet() const;
  void Wait() const;
  // False when the time ran out before the event was set.
  bool WaitFor(std::chrono::milliseconds timeout) const;

  // Blocks until one of the events is set and returns the position, in the list, of the first
  // one that is. Every event must be on the same channel.
  static size_t WaitForAny(std::initializer_list<const ManualResetEvent*> events);

 private:
  std::shared_ptr<EventChannel> channel_;
  bool set_ = false;  // guarded by channel_->mutex
};

}  // namespace pixmere
