#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "pictures/picture.h"

// Decodes on worker threads the pictures the image view will show: the one it needs now first,
// then the ones ahead in the walking direction, as many as the memory bound lets it hold. Each
// decoded picture waits until the view takes it or stops wanting it. One per process, owned by
// the application, started once the main window is shown and stopped first thing at shutdown.
//
// Threads: every public function but the constructor's callbacks is called on the GUI thread;
// the decodes run on the worker threads. The wanted list, the pictures held and the counts are
// shared under one lock, held only while they are looked at or assigned, never while decoding.
// The state callback is called on a worker thread when a decode starts and when it ends; the ui
// turns it into a queued call on its own thread (it must not touch widgets directly).

namespace pixmere {

struct DecodeAheadOptions {
  // Threads that decode ahead (0: one less than the machine's cores, 1 to 3). One more thread
  // decodes only the picture needed now, so that a jump never waits for the decodes ahead.
  int threads = 0;
  size_t memoryBudget = 0;  // bytes of decoded pictures held and under way; 0: the default
};

class DecodeAhead {
 public:
  // Decodes the file; on failure null, with the error text for the user in *error.
  using LoadFunction = std::function<std::unique_ptr<Picture>(
      const std::string& path, const DecodeRequest& request, std::string* error)>;
  using StateCallback = std::function<void()>;

  using Options = DecodeAheadOptions;
  static constexpr size_t kDefaultBudget = size_t{128} << 20;

  struct Job {
    std::string path;
    DecodeRequest request;
  };
  struct Result {
    std::unique_ptr<Picture> picture;  // null when the file could not be decoded
    std::string error;
    DecodeRequest request;  // what it was decoded for
  };

  // Without a load function the pictures are decoded with LoadPicture.
  explicit DecodeAhead(LoadFunction load = {}, StateCallback stateChanged = {}, Options options = {});
  ~DecodeAhead();
  DecodeAhead(const DecodeAhead&) = delete;
  DecodeAhead& operator=(const DecodeAhead&) = delete;

  // Starts the worker threads; again while they run does nothing.
  void Start();
  // Ends the workers, waiting without a time limit for the decodes under way, and lets every
  // picture held go. Safe without Start and twice.
  void Stop();

  // The pictures wanted from now on, most wanted first: the first is needed now and is decoded
  // whatever the bound, the others only while the pictures held and under way stay within it.
  // A job no longer named is dropped (a decode of it under way is finished, then let go), and so
  // is a picture held for it; one named again keeps its place or its picture.
  void Want(std::vector<Job> jobs);
  // The decoded picture (or the failure) for the path, decoded for a request this one can use:
  // the same box, or the whole picture. Nothing while it is not decoded yet.
  std::optional<Result> Take(const std::string& path, const DecodeRequest& request);
  // A decode is under way.
  bool IsBusy() const;
  // No decode under way, none that could start, and every end told to the state callback.
  bool IsIdle() const;
  // Bytes of the decoded pictures held now.
  size_t HeldBytes() const;

  // Whether a picture decoded for request `had` serves request `wanted`.
  static bool Serves(const DecodeRequest& had, const DecodeRequest& wanted);

 private:
  enum class State { kQueued, kDecoding, kDone };
  struct Entry {
    Job job;
    State state = State::kQueued;
    bool wanted = true;  // false: dropped while its decode ran
    Result result;
    size_t bytes = 0;
  };
  using Entries = std::list<Entry>;

  void Run(bool needNowOnly);
  // The next entry a worker may start, or end() (under the lock).
  Entries::iterator NextJob(bool needNowOnly);
  size_t EstimateFor(const DecodeRequest& request) const;
  void Notify() const;

  LoadFunction load_;
  StateCallback stateChanged_;
  Options options_;

  mutable std::mutex lock_;  // guards everything below but the threads
  std::condition_variable wake_;
  Entries entries_;            // in the order of the last Want, then the dropped ones still decoding
  size_t largestFull_ = 0;     // the largest picture decoded whole so far, for estimates
  size_t largestReduced_ = 0;  // the largest decoded into a box
  int decoding_ = 0;
  int notifying_ = 0;         // decodes ended whose state callback has not returned yet
  bool needNowBusy_ = false;  // the thread for the picture needed now is decoding
  bool quit_ = false;

  std::vector<std::thread> threads_;  // GUI thread only
};

}  // namespace pixmere
