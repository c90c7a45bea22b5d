#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/image_entry.h"

namespace pixmere {

// The catalogue's known-path map: path -> 1 while the path has a live entry, 0 once its file was
// deleted through the program. Paths compare ignoring ASCII case.
//
// A catalogue of a million lines asks this map a million times while loading, so it is an
// open-addressing table of 8-byte (hash, key, value) slots: one hash and usually one cache miss
// per line. Most keys are no copies but the paths of the catalogue's own entries, named by their
// index (entries are only appended, and their paths keep their key, until the map is cleared);
// the few others (a path a picture was moved to, keys set by hand) are copies kept here. Lookups
// take a string_view, so a directory scan allocates nothing per name. Owned by a Catalogue and
// used on its thread.
class KnownPaths {
 public:
  // Keys inserted with an entry index are read from (*entries)[index].path.
  explicit KnownPaths(const std::vector<ImageEntry>* entries = nullptr) : entries_(entries) {}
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
  // The index of the entry whose own path is the key's text (see the constructor), if the key is
  // such a reference; nothing for a key held as a copy, or not held.
  std::optional<uint32_t> EntryIndexOf(std::string_view key) const;
  void Set(std::string_view key, int32_t value);
  void Erase(std::string_view key);
  // The key had no live value and now has 1: true; it was live already: false, nothing changed.
  bool InsertIfNotLive(std::string_view key) { return InsertIfNotLive(key, HashOf(key)); }
  bool InsertIfNotLive(std::string_view key, uint64_t hash);
  // The same for the path of the entry the caller appends at entryIndex right after: a new key
  // is that entry's path from then on, and no copy.
  bool InsertIfNotLive(std::string_view key, uint64_t hash, uint32_t entryIndex);
  // A picture was moved: oldKey goes and newKey is live, whether or not the entry that held
  // oldKey has been given its new path yet.
  void Rename(std::string_view oldKey, std::string_view newKey);

  // The hash the map uses, of the key with ASCII letters lower-cased; computed ahead (on
  // another thread, say) and passed in.
  static uint64_t HashOf(std::string_view key);
  // Brings the slot a key of this hash starts at into the cache, ahead of its insertion.
  void Prefetch(uint64_t hash) const {
    if (capacity_ != 0) __builtin_prefetch(&slots_[Home(hash)]);
  }

 private:
  // Eight bytes, so that twenty million keys take 214 MB: the low 32 bits of the key's hash
  // (which also place it, see Home) and a word holding the key reference
  // (kEmpty, kErased, which probing goes on past, or a reference, see KeyOf) above its value
  // bit. Values are 0 and 1; any non-zero value is stored as 1.
  struct Slot {
    uint32_t hash = 0;
    uint32_t word = 0;
    uint32_t key() const { return word >> 1; }
    int32_t value() const { return static_cast<int32_t>(word & 1); }
    void Set(uint32_t key, int32_t value) { word = key << 1 | (value != 0 ? 1u : 0u); }
    void SetValue(int32_t value) { Set(key(), value); }
  };
  static constexpr uint32_t kEmpty = 0;
  static constexpr uint32_t kErased = 1;
  // Key references take 31 bits: a billion entries and copies.
  static uint32_t EntryKey(uint32_t index) { return 2 + 2 * index; }
  static uint32_t CopyKey(size_t index) { return 3 + 2 * static_cast<uint32_t>(index); }

  // The text of a key reference; empty for an entry index out of range, which nothing matches
  // but the empty key.
  std::string_view KeyOf(uint32_t key) const;
  bool Holds(const Slot& slot, std::string_view key, uint64_t hash) const;
  static uint32_t Stored(uint64_t hash) { return static_cast<uint32_t>(hash); }
  // Where a key of this hash starts its probe: its 32 stored bits scaled to the capacity, which
  // need not be a power of two (a table for twenty million keys would be 34 million slots).
  size_t Home(uint64_t hash) const {
    return static_cast<size_t>((static_cast<uint64_t>(Stored(hash)) * capacity_) >> 32);
  }
  size_t Next(size_t at) const { return at + 1 == capacity_ ? 0 : at + 1; }
  bool Crowded(size_t used) const;
  // The slot holding key, or the slot where it would go (the first erased one met, else the
  // empty one that ended the probe).
  size_t Probe(std::string_view key, uint64_t hash) const;
  void Place(size_t at, uint64_t hash, uint32_t key, int32_t value);
  uint32_t CopyOf(std::string_view key);
  bool InsertAt(std::string_view key, uint64_t hash, uint32_t keyIfNew);
  void Grow(size_t minimumSlots);

  // Slots live in memory of their own that may use huge pages: a million-key table is tens of
  // megabytes probed at random, which with small pages costs a TLB miss per probe.
  static Slot* AllocateSlots(size_t count);
  static void FreeSlots(Slot* slots, size_t count);

  const std::vector<ImageEntry>* entries_;
  Slot* slots_ = nullptr;
  size_t capacity_ = 0;
  size_t size_ = 0;  // keys held
  size_t used_ = 0;  // slots not empty (keys and erased marks)
  std::vector<std::string> copies_;
};

}  // namespace pixmere
