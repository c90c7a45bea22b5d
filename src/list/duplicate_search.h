#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "list/duplicate_groups.h"
#include "pictures/hash_cache.h"

// One duplicate search: the fingerprints of the pictures named, taken from the cache while a
// file's size and time are unchanged and else made anew on worker threads, then the content hash
// of each picture whose byte size another shares. Made and asked on the GUI thread; Start runs
// the work on threads of its own, which read the cache (nobody writes it meanwhile) and the
// named files only. Pictures that are gone or cannot be decoded are left out and counted.
// Cancel stops at the next picture; the destructor cancels and waits.

namespace pixmere {

class DuplicateSearch {
 public:
  struct Input {
    int entry = -1;
    std::string path;
  };

  // maxDistance: the groups are made on the search's thread too, at that distance.
  DuplicateSearch(std::vector<Input> inputs, const HashCache& cache, int threads, int maxDistance);
  ~DuplicateSearch();
  DuplicateSearch(const DuplicateSearch&) = delete;
  DuplicateSearch& operator=(const DuplicateSearch&) = delete;

  void Start();
  void Cancel() { cancelled_ = true; }

  // Progress, safe to ask at any time.
  int total() const { return static_cast<int>(inputs_.size()); }
  int looked() const { return looked_.load(); }
  bool done() const { return done_.load(); }

  // Once done():
  bool cancelled() const { return cancelled_.load(); }
  const std::vector<HashedPicture>& pictures() const { return pictures_; }
  // DuplicateGroups of pictures() at the distance given.
  const std::vector<std::vector<int>>& groups() const { return groups_; }
  int maxDistance() const { return maxDistance_; }
  // Pictures hashed now, not found in the cache.
  int hashedNow() const { return hashedNow_; }
  // Pictures whose file was gone when it was looked at.
  int vanished() const { return vanished_; }
  // Pictures that could not be decoded.
  int unreadable() const { return unreadable_; }
  // Puts what was hashed now into the cache (GUI thread, after done()).
  void StoreInto(HashCache& cache) const;

 private:
  struct Slot {
    enum class State { kPending, kHashed, kVanished, kUnreadable } state = State::kPending;
    bool fromCache = false;  // the cache holds this record as it is
    bool hashedNow = false;  // its fingerprint was made by this search
    HashRecord record;
  };
  void Run();
  void Fingerprints();
  void ContentHashes();
  // Runs work(i) for every index below count on the worker threads, until cancelled.
  template <typename Work>
  void Spread(size_t count, Work work);

  std::vector<Input> inputs_;
  const HashCache& cache_;
  int threads_;
  int maxDistance_;
  std::vector<Slot> slots_;
  std::thread runner_;
  std::atomic<bool> cancelled_{false};
  std::atomic<bool> done_{false};
  std::atomic<int> looked_{0};
  std::vector<HashedPicture> pictures_;
  std::vector<std::vector<int>> groups_;
  int hashedNow_ = 0;
  int vanished_ = 0;
  int unreadable_ = 0;
};

}  // namespace pixmere
