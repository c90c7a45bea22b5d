#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "pictures/manual_reset_event.h"
#include "pictures/picture.h"

// Decodes, on a thread of its own, the picture the image view expects to show next, and keeps
// at most one decoded picture waiting for it. One per process, owned by the application, started
// once the main window is shown and stopped first thing at shutdown.
//
// Threads: Start, Stop, Request, TakeResult, IsBusy and IsIdle are called on the GUI thread; the decoding
// loop runs on the worker thread. The requested path, the waiting picture with its path and the
// busy flag are shared under one lock, held only while they are assigned, never while decoding.
// The state callback is called on the worker thread when a job starts and when it ends; the ui
// turns it into a queued call on its own thread (it must not touch widgets directly).

namespace pixmere {

class PrefetchWorker {
 public:
  using LoadFunction =
      std::function<std::unique_ptr<Picture>(const std::string& path, const DecodeRequest& request)>;
  using StateCallback = std::function<void()>;

  // Without a load function the worker decodes with LoadPicture, dropping its error text.
  explicit PrefetchWorker(LoadFunction load = {}, StateCallback stateChanged = {});
  ~PrefetchWorker();
  PrefetchWorker(const PrefetchWorker&) = delete;
  PrefetchWorker& operator=(const PrefetchWorker&) = delete;

  // Starts the worker thread; a second Start while it runs does nothing.
  void Start();
  // Asks the worker to end and waits, without a time limit, until it has: a decode under way is
  // finished first. Destroys a picture that was never taken. Safe without Start and twice.
  void Stop();

  // The next picture to decode, as the request asks. A request made while a job runs starts a new
  // job when it ends.
  void Request(const std::string& path, const DecodeRequest& request = {});
  // Hands over the waiting picture and the path its job decoded; false when none is waiting.
  bool TakeResult(std::string& path, std::unique_ptr<Picture>& picture);
  bool IsBusy() const;
  // Neither decoding nor holding a request it has not begun.
  bool IsIdle() const;

 private:
  void Run();
  void Notify() const;

  LoadFunction load_;
  StateCallback stateChanged_;

  std::shared_ptr<EventChannel> channel_ = std::make_shared<EventChannel>();
  ManualResetEvent quitSignal_{channel_};
  ManualResetEvent requestSignal_{channel_};
  ManualResetEvent stoppedSignal_{channel_};

  mutable std::mutex lock_;  // guards the five members below
  std::string requestedPath_;
  DecodeRequest request_;
  std::unique_ptr<Picture> result_;
  std::string resultPath_;
  bool busy_ = false;

  std::thread thread_;  // GUI thread only
};

}  // namespace pixmere
