#include "pictures/prefetch_worker.h"

#include <utility>

namespace pixmere {
namespace {

std::unique_ptr<Picture> LoadWithoutErrorText(const std::string& path, const DecodeRequest& request) {
  return LoadPicture(path, nullptr, request);
}

}  // namespace

PrefetchWorker::PrefetchWorker(LoadFunction load, StateCallback stateChanged)
    : load_(load ? std::move(load) : LoadFunction(LoadWithoutErrorText)),
      stateChanged_(std::move(stateChanged)) {}

PrefetchWorker::~PrefetchWorker() {
  Stop();
}

void PrefetchWorker::Start() {
  if (thread_.joinable()) return;
  // A worker stopped before starts afresh.
  quitSignal_.Reset();
  stoppedSignal_.Reset();
  thread_ = std::thread(&PrefetchWorker::Run, this);
}

void PrefetchWorker::Stop() {
  if (thread_.joinable()) {
    quitSignal_.Set();
    stoppedSignal_.Wait();
    thread_.join();
  }
  std::unique_ptr<Picture> untaken;
  {
    std::lock_guard lock(lock_);
    untaken = std::move(result_);
    resultPath_.clear();
  }
}

void PrefetchWorker::Request(const std::string& path, const DecodeRequest& request) {
  std::lock_guard lock(lock_);
  requestedPath_ = path;
  request_ = request;
  // Set under the lock so that the worker's taking of a request (clear, copy, busy) sees either
  // the whole request or none of it.
  requestSignal_.Set();
}

bool PrefetchWorker::TakeResult(std::string& path, std::unique_ptr<Picture>& picture) {
  std::lock_guard lock(lock_);
  if (!result_) return false;
  path = std::move(resultPath_);
  resultPath_.clear();
  picture = std::move(result_);
  return true;
}

bool PrefetchWorker::IsBusy() const {
  std::lock_guard lock(lock_);
  return busy_;
}

bool PrefetchWorker::IsIdle() const {
  std::lock_guard lock(lock_);
  return !busy_ && !requestSignal_.IsSet();
}

void PrefetchWorker::Notify() const {
  if (stateChanged_) stateChanged_();
}

void PrefetchWorker::Run() {
  for (;;) {
    // Quit is listed first, so it wins when both are set.
    if (ManualResetEvent::WaitForAny({&quitSignal_, &requestSignal_}) == 0) break;

    std::string path;
    DecodeRequest request;
    std::unique_ptr<Picture> untaken;
    {
      std::lock_guard lock(lock_);
      requestSignal_.Reset();
      path = requestedPath_;
      request = request_;
      busy_ = true;
      untaken = std::move(result_);
      resultPath_.clear();
    }
    untaken.reset();
    Notify();

    std::unique_ptr<Picture> picture;
    try {
      picture = load_(path, request);
    } catch (...) {
      // A job that throws simply has no picture; the GUI decodes it itself and reports.
      picture.reset();
    }

    {
      std::lock_guard lock(lock_);
      result_ = std::move(picture);
      resultPath_ = result_ ? std::move(path) : std::string();
      busy_ = false;
    }
    Notify();
  }
  stoppedSignal_.Set();
}

}  // namespace pixmere
