/*
 * Fingerprints picture files on several threads and groups those that are the same. Start launches
 * a runner thread whose Run goes through Fingerprints, ContentHashes and the grouping, and sets
 * done_ last. The slots need no lock: Spread gives each index to one thread, and joins its workers
 * before the next stage reads what they wrote. StoreInto reads the slots unguarded too, so it must
 * wait until the run is over.
 */
#include "list/duplicate_search.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <unordered_map>

#include "pictures/picture_hash.h"

namespace pixmere {

DuplicateSearch::DuplicateSearch(std::vector<Input> inputs, const HashCache& cache, int threads,
                                 int maxDistance)
    : inputs_(std::move(inputs)),
      cache_(cache),
      threads_(std::max(1, threads)),
      maxDistance_(maxDistance),
      slots_(inputs_.size()) {}

// The join is needed because destroying a joinable std::thread ends the program. It still waits
// for the files in hand and for the grouping, which does not look at cancelled_.
DuplicateSearch::~DuplicateSearch() {
  cancelled_ = true;
  if (runner_.joinable()) runner_.join();
}

// To be called once at most: assigning to a thread that is still joinable ends the program.
void DuplicateSearch::Start() {
  runner_ = std::thread([this] { Run(); });
}

// Runs work for the indices below count, which the threads draw from one shared counter, so a slow
// file holds up only its own thread. The calling thread takes part: with threads_ at 8, up to 7
// more are started.
template <typename Work>
void DuplicateSearch::Spread(size_t count, Work work) {
  std::atomic<size_t> next{0};
  const auto loop = [&] {
    for (size_t i; !cancelled_ && (i = next++) < count;) work(i);
  };
  std::vector<std::thread> workers;
  const size_t extra = std::min(static_cast<size_t>(threads_ - 1), count);
  for (size_t t = 0; t < extra; ++t) workers.emplace_back(loop);
  loop();
  // The workers use next and work by reference, so they must end before this call returns.
  for (std::thread& worker : workers) worker.join();
}

void DuplicateSearch::Fingerprints() {
  Spread(inputs_.size(), [this](size_t i) {
    Slot& slot = slots_[i];
    const std::string& path = inputs_[i].path;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
      slot.state = Slot::State::kVanished;
    } else {
      // One number in nanoseconds: 2 s and 5 ns become 2000000005.
      const int64_t modified = int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
      if (const HashRecord* cached = cache_.Find(path, st.st_size, modified)) {
        slot.record = *cached;
        slot.fromCache = true;
        slot.state = Slot::State::kHashed;
      } else if (const auto print = FingerprintFile(path)) {
        slot.record.size = st.st_size;
        slot.record.modified = modified;
        slot.record.perceptual = print->perceptual;
        slot.record.width = print->width;
        slot.record.height = print->height;
        slot.state = Slot::State::kHashed;
        slot.hashedNow = true;
      } else {
        // Gone while it was read, or no picture this program can decode.
        slot.state = ::access(path.c_str(), F_OK) == 0 ? Slot::State::kUnreadable : Slot::State::kVanished;
      }
    }
    // Counted whatever the outcome, so it reaches the number of inputs unless the search is
    // cancelled.
    ++looked_;
  });
}

void DuplicateSearch::ContentHashes() {
  // Only a picture whose byte size another one shares can be an exact copy.
  std::unordered_map<int64_t, int> sizes;
  for (const Slot& slot : slots_)
    if (slot.state == Slot::State::kHashed) ++sizes[slot.record.size];
  std::vector<size_t> wanted;
  for (size_t i = 0; i < slots_.size(); ++i)
    if (slots_[i].state == Slot::State::kHashed && !slots_[i].record.content &&
        sizes[slots_[i].record.size] > 1)
      wanted.push_back(i);
  // With sizes 500, 500 and 700 only the first two files are read. A hash that fails stays empty,
  // and the picture can still be matched by its perceptual hash.
  Spread(wanted.size(), [this, &wanted](size_t k) {
    Slot& slot = slots_[wanted[k]];
    slot.record.content = ContentHash(inputs_[wanted[k]].path);
    if (slot.record.content) slot.fromCache = false;  // the cache learns the content hash
  });
}

void DuplicateSearch::Run() {
  Fingerprints();
  if (!cancelled_) ContentHashes();
  for (size_t i = 0; i < slots_.size(); ++i) {
    const Slot& slot = slots_[i];
    switch (slot.state) {
      case Slot::State::kHashed:
        if (slot.hashedNow) ++hashedNow_;
        // Vanished and unreadable files are left out, so the indices in groups_ count within
        // pictures_, not inputs_.
        pictures_.push_back({inputs_[i].entry, slot.record.size, slot.record.width, slot.record.height,
                             slot.record.perceptual, slot.record.content});
        break;
      case Slot::State::kVanished:
        ++vanished_;
        break;
      case Slot::State::kUnreadable:
        ++unreadable_;
        break;
      // Left over from a cancelled search, and counted nowhere.
      case Slot::State::kPending:
        break;
    }
  }
  // Comparing every pair takes a while for tens of thousands: not on the window's thread.
  groups_ = DuplicateGroups(pictures_, maxDistance_);
  done_ = true;
}

// Passes over records the cache already holds unchanged; one that gained a content hash has
// fromCache cleared and is stored again.
void DuplicateSearch::StoreInto(HashCache& cache) const {
  for (size_t i = 0; i < slots_.size(); ++i)
    if (slots_[i].state == Slot::State::kHashed && !slots_[i].fromCache)
      cache.Put(inputs_[i].path, slots_[i].record);
}

}  // namespace pixmere
