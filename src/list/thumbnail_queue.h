#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "pictures/picture.h"
#include "pictures/thumbnail_cache.h"

// The picture list's thumbnails, made on a pool of worker threads so that a decode never holds
// up the window: the list hands in the items that can be visible, in list order, and gets each
// finished thumbnail back through the delivery function.
//
// Threads: Replace, Stop and the destructor are called on the owner's thread (the GUI thread);
// the work function runs on the workers, one job at a time each. The pending jobs are shared
// under one lock, never held while a job runs. Jobs of a list build that ended are the owner's
// to drop: every job carries the generation of the build it was made for.

namespace pixmere {

struct ThumbnailJob {
  uint64_t generation = 0;
  int entryIndex = -1;
  std::string path;
  // The icon of the file's type, for a file that is no picture; null: the built-in icon.
  std::shared_ptr<const Picture> icon;
  ThumbnailOptions options;  // the settings of the build the job belongs to
};

struct ThumbnailResult {
  enum class Status {
    Built,   // picture holds the thumbnail
    Failed,  // nothing can be drawn for the file: it shows the failure mark
    Locked,  // the newsreader is still writing the file: ask again later
  };
  uint64_t generation = 0;
  int entryIndex = -1;
  Status status = Status::Failed;
  std::unique_ptr<Picture> picture;
};

class ThumbnailQueue {
 public:
  // Runs one job on a worker thread; the queue is passed for its Pause.
  using Work = std::function<void(ThumbnailJob&& job, ThumbnailQueue& queue)>;

  // threads 0 means one per processor. The threads start with the first jobs.
  ThumbnailQueue(Work work, unsigned threads = 0);
  ~ThumbnailQueue();
  ThumbnailQueue(const ThumbnailQueue&) = delete;
  ThumbnailQueue& operator=(const ThumbnailQueue&) = delete;

  // The jobs to run next, first one first, in place of those still waiting, which are handed
  // back (jobs already running go on).
  std::vector<ThumbnailJob> Replace(std::vector<ThumbnailJob> jobs);
  // Drops the waiting jobs and waits for the running ones to end. Safe twice.
  void Stop();
  bool stopping() const;
  // Waits the given time on a worker, ending early when the queue stops: the wait of a job.
  void Pause(std::chrono::milliseconds duration);

  unsigned threadCount() const { return threads_; }

 private:
  void Run();

  Work work_;
  unsigned threads_;
  mutable std::mutex lock_;  // guards the three members below
  std::condition_variable wake_;
  std::deque<ThumbnailJob> pending_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;  // the owner's thread only
};

// The work of one list thumbnail on a worker thread: Locked for a file the newsreader holds
// locked (nothing is waited for or written), else the thumbnail of the cache, decoded back from
// its ".thu" file or, where that cannot be written, as drawn in memory.
ThumbnailResult RenderListThumbnail(const ThumbnailJob& job, const WaitFunction& wait);

}  // namespace pixmere
