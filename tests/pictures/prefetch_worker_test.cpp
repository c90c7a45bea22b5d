#include "pictures/prefetch_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "pictures/manual_reset_event.h"

namespace pixmere {
namespace {

// Generous bound for waits that a correct worker satisfies at once: a fault fails the test
// instead of hanging it.
constexpr std::chrono::seconds kPatience(20);
// How long a Stop that wrongly returns at once is given to show it: a correct Stop cannot return
// within it, since the decode it waits for is held until the time is up.
constexpr std::chrono::milliseconds kStopGrace(250);

// A decoder the test drives: each job announces itself and then waits until the test lets it
// finish. "fail" gives no picture, "throw" throws; any other path gives a picture whose width is
// the job's number, counted from 1.
class ControlledLoader {
 public:
  std::unique_ptr<Picture> Load(const std::string& path) {
    std::unique_lock lock(mutex_);
    started_.push_back(path);
    const int job = static_cast<int>(started_.size());
    changed_.notify_all();
    changed_.wait(lock, [&] { return allowed_ >= job; });
    finished_ = job;
    finishOrder_ = ++clock_;
    if (path == "throw") throw std::runtime_error("decoder failure");
    if (path == "fail") return nullptr;
    return std::make_unique<Picture>(Picture::Format::Jpeg, job, 1, 24);
  }

  void Allow(int jobs) {
    std::lock_guard lock(mutex_);
    allowed_ += jobs;
    changed_.notify_all();
  }

  bool WaitStarted(int jobs) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kPatience, [&] { return static_cast<int>(started_.size()) >= jobs; });
  }

  std::vector<std::string> started() {
    std::lock_guard lock(mutex_);
    return started_;
  }
  int finished() {
    std::lock_guard lock(mutex_);
    return finished_;
  }
  // A shared sequence number, to tell which of two events came first.
  int Tick() {
    std::lock_guard lock(mutex_);
    return ++clock_;
  }
  int finishOrder() {
    std::lock_guard lock(mutex_);
    return finishOrder_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> started_;
  int allowed_ = 0;
  int finished_ = 0;
  int clock_ = 0;
  int finishOrder_ = 0;
};

// Counts the state notifications and remembers on which thread they came.
class StateLog {
 public:
  void Changed() {
    std::lock_guard lock(mutex_);
    ++count_;
    if (std::this_thread::get_id() == guiThread_) onGuiThread_ = true;
    changed_.notify_all();
  }
  bool WaitCount(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kPatience, [&] { return count_ >= count; });
  }
  int count() {
    std::lock_guard lock(mutex_);
    return count_;
  }
  bool onGuiThread() {
    std::lock_guard lock(mutex_);
    return onGuiThread_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int count_ = 0;
  bool onGuiThread_ = false;
  const std::thread::id guiThread_ = std::this_thread::get_id();
};

class PrefetchWorkerTest : public ::testing::Test {
 protected:
  ControlledLoader loader;
  StateLog state;
  PrefetchWorker worker{[this](const std::string& path, const DecodeRequest&) { return loader.Load(path); },
                        [this] { state.Changed(); }};
};

TEST_F(PrefetchWorkerTest, DecodesARequestAndHandsItOverOnce) {
  worker.Start();
  worker.Request("/pics/a.jpg");
  ASSERT_TRUE(loader.WaitStarted(1));
  ASSERT_TRUE(state.WaitCount(1));
  EXPECT_TRUE(worker.IsBusy());
  std::string path;
  std::unique_ptr<Picture> picture;
  EXPECT_FALSE(worker.TakeResult(path, picture)) << "nothing is waiting while the job runs";

  loader.Allow(1);
  ASSERT_TRUE(state.WaitCount(2));
  EXPECT_FALSE(worker.IsBusy());
  ASSERT_TRUE(worker.TakeResult(path, picture));
  EXPECT_EQ(path, "/pics/a.jpg");
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->width(), 1);
  EXPECT_FALSE(worker.TakeResult(path, picture)) << "a picture is handed over only once";
  EXPECT_FALSE(state.onGuiThread()) << "notifications come from the worker thread";
}

TEST_F(PrefetchWorkerTest, RequestDuringAJobStartsAnotherAndReplacesTheUntakenPicture) {
  worker.Start();
  worker.Request("a");
  ASSERT_TRUE(loader.WaitStarted(1));
  worker.Request("b");
  worker.Request("c");  // the latest request is the one that counts
  loader.Allow(1);
  ASSERT_TRUE(loader.WaitStarted(2));
  loader.Allow(1);
  ASSERT_TRUE(state.WaitCount(4));

  EXPECT_EQ(loader.started(), (std::vector<std::string>{"a", "c"}));
  std::string path;
  std::unique_ptr<Picture> picture;
  ASSERT_TRUE(worker.TakeResult(path, picture));
  EXPECT_EQ(path, "c");
  EXPECT_EQ(picture->width(), 2);
  EXPECT_FALSE(worker.TakeResult(path, picture)) << "a's picture was destroyed when c's job began";
}

TEST_F(PrefetchWorkerTest, RequestBeforeStartIsNotLost) {
  EXPECT_TRUE(worker.IsIdle());
  worker.Request("early");
  // Not begun yet: not busy, but not idle either, so that a waiter for the decode does not stop.
  EXPECT_FALSE(worker.IsBusy());
  EXPECT_FALSE(worker.IsIdle());
  worker.Start();
  loader.Allow(1);
  ASSERT_TRUE(state.WaitCount(2));
  EXPECT_EQ(loader.started(), std::vector<std::string>{"early"});
  EXPECT_TRUE(worker.IsIdle());
}

TEST_F(PrefetchWorkerTest, FailedAndThrowingDecodesGiveNoPictureAndTheWorkerGoesOn) {
  worker.Start();
  loader.Allow(3);
  int notifications = 0;
  for (const char* bad : {"fail", "throw"}) {
    worker.Request(bad);
    notifications += 2;
    ASSERT_TRUE(state.WaitCount(notifications)) << bad;
    std::string path;
    std::unique_ptr<Picture> picture;
    EXPECT_FALSE(worker.TakeResult(path, picture)) << bad;
    EXPECT_FALSE(worker.IsBusy()) << bad;
  }
  worker.Request("good");
  ASSERT_TRUE(state.WaitCount(notifications + 2));
  std::string path;
  std::unique_ptr<Picture> picture;
  ASSERT_TRUE(worker.TakeResult(path, picture));
  EXPECT_EQ(path, "good");
}

TEST_F(PrefetchWorkerTest, StopReturnsOnlyAfterTheRunningDecodeEnded) {
  worker.Start();
  worker.Request("big.jpg");
  ASSERT_TRUE(loader.WaitStarted(1));

  std::mutex mutex;
  std::condition_variable changed;
  bool entered = false;
  bool returned = false;
  std::atomic<int> stopReturnedAt{0};
  std::thread gui([&] {
    {
      std::lock_guard lock(mutex);
      entered = true;
    }
    changed.notify_all();
    worker.Stop();
    stopReturnedAt = loader.Tick();
    {
      std::lock_guard lock(mutex);
      returned = true;
    }
    changed.notify_all();
  });
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, kPatience, [&] { return entered; }));
    // The decode is still held: a Stop that does not wait for it returns within this time.
    EXPECT_FALSE(changed.wait_for(lock, kStopGrace, [&] { return returned; }))
        << "Stop returned while the decode was still running";
  }
  loader.Allow(1);
  gui.join();
  EXPECT_EQ(loader.finished(), 1);
  EXPECT_LT(loader.finishOrder(), stopReturnedAt.load());

  std::string path;
  std::unique_ptr<Picture> picture;
  EXPECT_FALSE(worker.TakeResult(path, picture)) << "Stop destroys a picture never taken";
}

TEST_F(PrefetchWorkerTest, StopWithoutStartTwiceAndRestartAreSafe) {
  worker.Stop();
  worker.Stop();
  worker.Start();
  worker.Stop();
  worker.Stop();
  worker.Start();
  worker.Request("again");
  loader.Allow(1);
  ASSERT_TRUE(state.WaitCount(2));
  EXPECT_EQ(loader.started(), std::vector<std::string>{"again"});
}

TEST(ManualResetEvent, StaysSetUntilResetAndTheFirstSetEventWins) {
  auto channel = std::make_shared<EventChannel>();
  ManualResetEvent quit(channel), request(channel);
  EXPECT_FALSE(request.WaitFor(std::chrono::milliseconds(0)));
  request.Set();
  EXPECT_EQ(ManualResetEvent::WaitForAny({&quit, &request}), 1u);
  EXPECT_EQ(ManualResetEvent::WaitForAny({&quit, &request}), 1u) << "manual reset: still set";
  quit.Set();
  EXPECT_EQ(ManualResetEvent::WaitForAny({&quit, &request}), 0u) << "quit is asked first and wins";
  request.Reset();
  quit.Reset();
  EXPECT_FALSE(request.IsSet());

  std::thread setter([&] { request.Set(); });
  EXPECT_EQ(ManualResetEvent::WaitForAny({&quit, &request}), 1u);
  setter.join();
}

}  // namespace
}  // namespace pixmere
