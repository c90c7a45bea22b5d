#include "pictures/decode_ahead.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <utility>

namespace pixmere {
namespace {

std::unique_ptr<Picture> LoadWithErrorText(const std::string& path, const DecodeRequest& request,
                                           std::string* error) {
  return LoadPicture(path, error, request);
}

size_t BytesOf(const Picture* picture) {
  if (!picture) return 0;
  return picture->stride() * static_cast<size_t>(picture->height()) +
         picture->colourTable().size() * sizeof(ColourEntry);
}

// The cores this process may run on (taskset limits them), not the machine's.
int DefaultThreads() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  int cores = ::sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 0;
  if (cores <= 0) cores = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(cores - 1, 1, 3);
}

}  // namespace

DecodeAhead::DecodeAhead(LoadFunction load, StateCallback stateChanged, Options options)
    : load_(load ? std::move(load) : LoadFunction(LoadWithErrorText)),
      stateChanged_(std::move(stateChanged)),
      options_(options) {
  if (options_.threads <= 0) options_.threads = DefaultThreads();
  if (options_.memoryBudget == 0) options_.memoryBudget = kDefaultBudget;
}

DecodeAhead::~DecodeAhead() {
  Stop();
}

void DecodeAhead::Start() {
  if (!threads_.empty()) return;
  {
    std::lock_guard lock(lock_);
    quit_ = false;
  }
  threads_.emplace_back(&DecodeAhead::Run, this, true);
  for (int i = 0; i < options_.threads; ++i) threads_.emplace_back(&DecodeAhead::Run, this, false);
}

void DecodeAhead::Stop() {
  {
    std::lock_guard lock(lock_);
    quit_ = true;
  }
  wake_.notify_all();
  for (std::thread& thread : threads_) thread.join();
  threads_.clear();
  Entries gone;
  {
    std::lock_guard lock(lock_);
    gone.swap(entries_);
  }
}

bool DecodeAhead::Serves(const DecodeRequest& had, const DecodeRequest& wanted) {
  if (had.applyOrientation != wanted.applyOrientation) return false;
  const bool whole = had.boxWidth <= 0 || had.boxHeight <= 0;
  return whole || (had.boxWidth == wanted.boxWidth && had.boxHeight == wanted.boxHeight);
}

void DecodeAhead::Want(std::vector<Job> jobs) {
  Entries gone;
  {
    std::lock_guard lock(lock_);
    Entries next;
    for (Job& job : jobs) {
      // One entry a path: the first (most wanted) request for it counts.
      const bool named =
          std::any_of(next.begin(), next.end(), [&](const Entry& e) { return e.job.path == job.path; });
      if (named) continue;
      auto old = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return e.wanted && e.job.path == job.path &&
               (e.state == State::kQueued ? true : Serves(e.job.request, job.request));
      });
      if (old != entries_.end()) {
        if (old->state == State::kQueued) old->job.request = job.request;
        next.splice(next.end(), entries_, old);
      } else {
        Entry entry;
        entry.job = std::move(job);
        next.push_back(std::move(entry));
      }
    }
    // What is left is no longer wanted: decodes under way finish unwanted, the rest goes.
    for (auto it = entries_.begin(); it != entries_.end();) {
      auto here = it++;
      if (here->state == State::kDecoding) {
        here->wanted = false;
        next.splice(next.end(), entries_, here);
      }
    }
    gone.swap(entries_);
    entries_.swap(next);
  }
  wake_.notify_all();
}

std::optional<DecodeAhead::Result> DecodeAhead::Take(const std::string& path, const DecodeRequest& request) {
  std::optional<Result> taken;
  {
    std::lock_guard lock(lock_);
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
      return e.wanted && e.state == State::kDone && e.job.path == path && Serves(e.job.request, request);
    });
    if (it == entries_.end()) return std::nullopt;
    taken = std::move(it->result);
    taken->request = it->job.request;
    entries_.erase(it);
  }
  // Room for one more ahead.
  wake_.notify_all();
  return taken;
}

bool DecodeAhead::IsBusy() const {
  std::lock_guard lock(lock_);
  return decoding_ > 0;
}

bool DecodeAhead::IsIdle() const {
  std::lock_guard lock(lock_);
  if (decoding_ > 0 || notifying_ > 0) return false;
  if (threads_.empty()) return true;
  auto& self = *const_cast<DecodeAhead*>(this);  // NextJob only looks
  return self.NextJob(true) == entries_.end() && self.NextJob(false) == entries_.end();
}

size_t DecodeAhead::HeldBytes() const {
  std::lock_guard lock(lock_);
  size_t held = 0;
  for (const Entry& e : entries_) held += e.bytes;
  return held;
}

size_t DecodeAhead::EstimateFor(const DecodeRequest& request) const {
  const bool whole = request.boxWidth <= 0 || request.boxHeight <= 0;
  return whole ? largestFull_ : largestReduced_;
}

DecodeAhead::Entries::iterator DecodeAhead::NextJob(bool needNowOnly) {
  const auto first = std::find_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.wanted; });
  if (first == entries_.end()) return entries_.end();
  if (needNowOnly) return first->state == State::kQueued ? first : entries_.end();
  // Nothing ahead starts while the picture needed now decodes: it has the processor to itself
  // (a machine of two cores has one for it). Its own thread busy with the one needed before,
  // another thread takes it.
  if (first->state == State::kQueued) return needNowBusy_ ? first : entries_.end();
  if (first->state == State::kDecoding) return entries_.end();
  // The memory held and promised: pictures waiting, and decodes under way at their estimate.
  size_t committed = 0;
  for (const Entry& e : entries_) {
    if (e.state == State::kDone) committed += e.bytes;
    if (e.state == State::kDecoding) committed += EstimateFor(e.job.request);
  }
  for (auto it = std::next(first); it != entries_.end(); ++it) {
    if (!it->wanted) break;  // the dropped ones are at the end
    if (it->state != State::kQueued) continue;
    // The ones ahead, in their order, within the bound.
    if (committed + EstimateFor(it->job.request) <= options_.memoryBudget) return it;
    return entries_.end();
  }
  return entries_.end();
}

void DecodeAhead::Notify() const {
  if (stateChanged_) stateChanged_();
}

void DecodeAhead::Run(bool needNowOnly) {
  // A decode ahead must not take the core from the window that is about to paint, nor from the
  // picture needed now: the batch policy keeps the thread's share of the processor but gives up
  // preempting on wakeup. The thread for the picture needed now stays as it is.
  if (!needNowOnly) {
    sched_param batch{};
    ::pthread_setschedparam(::pthread_self(), SCHED_BATCH, &batch);
  }
  std::unique_lock lock(lock_);
  for (;;) {
    Entries::iterator job;
    wake_.wait(lock, [&] { return quit_ || (job = NextJob(needNowOnly)) != entries_.end(); });
    if (quit_) return;
    job->state = State::kDecoding;
    ++decoding_;
    if (needNowOnly) needNowBusy_ = true;
    const Job work = job->job;
    lock.unlock();
    Notify();

    Result result;
    try {
      result.picture = load_(work.path, work.request, &result.error);
    } catch (...) {
      // A decode that throws has no picture; the view reports the file as it would any other.
      result.picture.reset();
    }
    const size_t bytes = BytesOf(result.picture.get());

    lock.lock();
    --decoding_;
    ++notifying_;  // idle only once the end is told
    if (needNowOnly) needNowBusy_ = false;
    const bool whole = work.request.boxWidth <= 0 || work.request.boxHeight <= 0;
    size_t& largest = whole ? largestFull_ : largestReduced_;
    largest = std::max(largest, bytes);
    // The entry is still in the list (only Want and Take remove entries, and never one decoding).
    if (job->wanted) {
      job->state = State::kDone;
      job->result = std::move(result);
      job->bytes = bytes;
      result = Result{};
    } else {
      entries_.erase(job);
    }
    lock.unlock();
    result.picture.reset();  // an unwanted picture goes outside the lock
    wake_.notify_all();
    Notify();
    lock.lock();
    --notifying_;
  }
}

}  // namespace pixmere
