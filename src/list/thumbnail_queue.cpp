/*
 * Each Replace swaps the waiting list under the lock and wakes the workers, which take jobs from
 * its front and run them unlocked through the work function. Stop is final: stopping_ is never
 * reset, so later jobs are refused. RenderListThumbnail turns one job into a result carrying the
 * same generation and entry index.
 */
#include "list/thumbnail_queue.h"

#include <sys/stat.h>

namespace pixmere {

ThumbnailQueue::ThumbnailQueue(Work work, unsigned threads)
    : work_(std::move(work)),
      threads_(threads != 0 ? threads : std::max(1u, std::thread::hardware_concurrency())) {}

ThumbnailQueue::~ThumbnailQueue() {
  Stop();
}

std::vector<ThumbnailJob> ThumbnailQueue::Replace(std::vector<ThumbnailJob> jobs) {
  std::vector<ThumbnailJob> replaced;
  const bool anyJobs = !jobs.empty();
  {
    std::lock_guard lock(lock_);
    // After Stop the new jobs themselves come back, since no worker will run them.
    if (stopping_) return jobs;
    replaced.assign(std::make_move_iterator(pending_.begin()), std::make_move_iterator(pending_.end()));
    pending_.assign(std::make_move_iterator(jobs.begin()), std::make_move_iterator(jobs.end()));
  }
  // The whole pool starts at once: with threads_ at 4, a first list of one job starts four
  // workers.
  if (workers_.empty() && anyJobs) {
    workers_.reserve(threads_);
    for (unsigned i = 0; i < threads_; ++i) workers_.emplace_back([this] { Run(); });
  }
  wake_.notify_all();
  return replaced;
}

void ThumbnailQueue::Stop() {
  {
    std::lock_guard lock(lock_);
    stopping_ = true;
    pending_.clear();
  }
  wake_.notify_all();
  // Joined without the lock, which a worker needs to see stopping_ and return.
  for (std::thread& worker : workers_) worker.join();
  workers_.clear();
}

bool ThumbnailQueue::stopping() const {
  std::lock_guard lock(lock_);
  return stopping_;
}

void ThumbnailQueue::Pause(std::chrono::milliseconds duration) {
  std::unique_lock lock(lock_);
  // Replace notifies wake_ too; the predicate keeps new jobs from cutting the pause short.
  wake_.wait_for(lock, duration, [this] { return stopping_; });
}

void ThumbnailQueue::Run() {
  for (;;) {
    ThumbnailJob job;
    {
      std::unique_lock lock(lock_);
      wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
      if (stopping_) return;
      job = std::move(pending_.front());
      pending_.pop_front();
    }
    work_(std::move(job), *this);
  }
}

ThumbnailResult RenderListThumbnail(const ThumbnailJob& job, const WaitFunction& wait) {
  ThumbnailResult result;
  result.generation = job.generation;
  result.entryIndex = job.entryIndex;
  struct stat st;
  // A missing path or a directory is not Locked; it goes on to the cache.
  if (::stat(job.path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && !IsReadableNow(job.path)) {
    result.status = ThumbnailResult::Status::Locked;
    return result;
  }
  std::shared_ptr<const Picture> icon = job.icon;
  const ThumbnailCache cache(
      [icon](const std::string&) -> std::unique_ptr<Picture> {
        if (!icon) return nullptr;
        // The icon is shared and const, so each call hands out its own copy.
        auto copy = std::make_unique<Picture>();
        copy->CopyFrom(*icon);
        return copy;
      },
      wait);
  ThumbnailOptions kept = job.options;
  kept.keepUnsaved = true;
  result.picture = cache.GetThumbnailBitmap(job.path, kept);
  result.status = result.picture ? ThumbnailResult::Status::Built : ThumbnailResult::Status::Failed;
  return result;
}

}  // namespace pixmere
