#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace pixmere {

// The catalogue's known-path map: ASCII-lower-cased path -> 1 while the path has a live entry,
// 0 once its file was deleted through the program. Callers pass keys already lower-cased.
//
// A catalogue of a million lines asks this map a million times while loading, so it is an
// open-addressing table of (hash, key, value) slots with the key bytes in large shared blocks:
// one hash and usually one cache miss per line, and no allocation per key. Lookups take a
// string_view, so a directory scan allocates nothing per name. Owned by a Catalogue and used on
// its thread.
class KnownPaths {
 public:
  KnownPaths() = default;
  ~KnownPaths();
  KnownPaths(const KnownPaths&) = delete;
  KnownPaths& operator=(const KnownPaths&) = delete;

  void Clear();
  void Reserve(size_t count);
  size_t Size() const { return size_; }

  // The value stored for key, if any.
  std::optional<int32_t> Find(std::string_view key) const;
  bool IsLive(std::string_view key) const {
    const auto value = Find(key);
    return value && *value != 0;
  }
  void Set(std::string_view key, int32_t value);
  void Erase(std::string_view key);
  // The key had no live value and now has 1: true; it was live already: false, nothing changed.
  bool InsertIfNotLive(std::string_view key) { return InsertIfNotLive(key, HashOf(key)); }
  bool InsertIfNotLive(std::string_view key, uint64_t hash);

  // The hash the map uses; computed ahead (on another thread, say) and passed in.
  static uint64_t HashOf(std::string_view key);
  // Brings the slot a key of this hash starts at into the cache, ahead of its insertion.
  void Prefetch(uint64_t hash) const {
    if (capacity_ != 0) __builtin_prefetch(&slots_[static_cast<size_t>(hash) & (capacity_ - 1)]);
  }

 private:
  struct Slot {
    uint64_t hash = 0;
    const char* key = nullptr;  // null: empty; kErased: a removed key (probing goes on past it)
    uint32_t length = 0;
    int32_t value = 0;
  };
  static const char kErasedMark;

  // The slot holding key, or the slot where it would go (the first erased one met, else the
  // empty one that ended the probe).
  size_t Probe(std::string_view key, uint64_t hash) const;
  bool Holds(const Slot& slot, std::string_view key, uint64_t hash) const;
  void Place(size_t at, std::string_view key, uint64_t hash, int32_t value);
  const char* StoreKey(std::string_view key);
  void Grow(size_t minimumSlots);

  // Slots live in memory of their own that may use huge pages: a million-key table is tens of
  // megabytes probed at random, which with small pages costs a TLB miss per probe.
  static Slot* AllocateSlots(size_t count);
  static void FreeSlots(Slot* slots, size_t count);

  Slot* slots_ = nullptr;
  size_t capacity_ = 0;
  size_t size_ = 0;  // keys held
  size_t used_ = 0;  // slots not empty (keys and erased marks)
  std::vector<std::unique_ptr<char[]>> blocks_;
  size_t blockLeft_ = 0;
  char* blockNext_ = nullptr;
};

}  // namespace pixmere
