/*
 * Gathers the files of one directory and then has a pool of threads ask one shared cache for each
 * file's thumbnail. The threads draw indices from an atomic counter and add their outcomes to
 * atomic tallies, while the calling thread sleeps on a condition variable and wakes at intervals
 * to report progress. The threads use the call's local variables by reference, so all of them are
 * joined before it returns.
 */
#include "pictures/thumbnail_batch.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "base/directory_entries.h"
#include "base/file_helpers.h"
#include "base/replacement_file.h"

namespace pixmere {
namespace {

class DirectoryHandle {
 public:
  explicit DirectoryHandle(const std::string& path) : dir_(::opendir(path.c_str())) {}
  ~DirectoryHandle() {
    if (dir_) ::closedir(dir_);
  }
  DirectoryHandle(const DirectoryHandle&) = delete;
  DirectoryHandle& operator=(const DirectoryHandle&) = delete;
  DIR* get() const { return dir_; }

 private:
  DIR* dir_;
};

// The counts the workers add to, read by the calling thread for its progress line.
struct SharedTally {
  std::atomic<size_t> made{0};
  std::atomic<size_t> reused{0};
  std::atomic<size_t> failed{0};

  // The three loads are separate, so a snapshot taken while workers run may mix slightly different
  // moments; the one taken after the join is exact.
  ThumbnailTally Snapshot() const { return {made.load(), reused.load(), failed.load()}; }
};

}  // namespace

std::optional<std::vector<std::string>> ListThumbnailFiles(const std::string& directory, std::string* error) {
  DirectoryHandle dir(directory);
  if (!dir.get()) {
    if (error) *error = std::strerror(errno);
    return std::nullopt;
  }
  const std::string prefix = directory.ends_with('/') ? directory : directory + "/";
  std::vector<std::string> files;
  const bool whole = ForEachDirectoryEntry(dir.get(), [&](const dirent& entry) {
    const std::string_view name = entry.d_name;
    // The suffix is tested without a dot, so "bathu" is left out as well as "a.THU".
    if (EndsWithNoCase(name, "thu")) return;
    // Our own temporary files are no pictures; one a killed run left goes.
    if (IsTemporaryName(name)) {
      RemoveStaleTemporary(::dirfd(dir.get()), entry.d_name);
      return;
    }
    std::string path = prefix + std::string(name);
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) files.push_back(std::move(path));
  });
  // A listing cut short (EIO on a failing mount) is no listing: the run says so.
  if (!whole) {
    if (error) *error = std::strerror(errno);
    return std::nullopt;
  }
  std::sort(files.begin(), files.end());
  return files;
}

ThumbnailTally BuildThumbnails(const std::vector<std::string>& files, const ThumbnailCache& cache,
                               const ThumbnailOptions& options, unsigned threads,
                               const std::function<void(const ThumbnailTally&)>& progress,
                               std::chrono::milliseconds interval) {
  // Eight threads for three files become three. An empty list still gets one thread, which finds
  // no index and ends; the inner max also keeps the upper bound from falling below the lower,
  // which clamp requires.
  threads = std::clamp<unsigned>(threads, 1, static_cast<unsigned>(std::max<size_t>(files.size(), 1)));
  std::atomic<size_t> next{0};
  SharedTally tally;
  std::mutex mutex;
  std::condition_variable finished;
  unsigned running = threads;

  const auto work = [&] {
    for (size_t i = next++; i < files.size(); i = next++) {
      ThumbnailOutcome outcome = ThumbnailOutcome::Failed;
      cache.GetThumbnailBitmap(files[i], options, &outcome);
      switch (outcome) {
        case ThumbnailOutcome::Made:
          ++tally.made;
          break;
        case ThumbnailOutcome::Reused:
          ++tally.reused;
          break;
        case ThumbnailOutcome::Unsaved:  // no file was made
        case ThumbnailOutcome::Failed:
          ++tally.failed;
          break;
      }
    }
    // Counting down under the mutex keeps the last worker's wake-up from falling between the
    // caller's test of running and its sleep.
    std::lock_guard lock(mutex);
    if (--running == 0) finished.notify_all();
  };

  std::vector<std::thread> pool;
  pool.reserve(threads);
  for (unsigned i = 0; i < threads; ++i) pool.emplace_back(work);
  {
    std::unique_lock lock(mutex);
    while (!finished.wait_for(lock, interval, [&] { return running == 0; })) {
      if (progress) {
        // Released during the callback, so that a slow one does not hold up workers that are
        // finishing.
        lock.unlock();
        progress(tally.Snapshot());
        lock.lock();
      }
    }
  }
  for (std::thread& thread : pool) thread.join();
  return tally.Snapshot();
}

}  // namespace pixmere
