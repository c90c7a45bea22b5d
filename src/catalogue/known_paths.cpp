/*
 * Keeps a hash table from path to a live or deleted flag, with linear probing and a hash that
 * ignores ASCII case. A lookup, insertion or erasure probes from the key's hash, then asks Holds
 * whether the slot it got really has the key. Keys are references into the entry list or into
 * copies_, so the entries must keep their places while the map refers to them.
 */
#include "catalogue/known_paths.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "base/ascii_case.h"
#include "base/huge_pages.h"

namespace pixmere {

namespace {

inline uint64_t Mix(uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ULL;
  h ^= h >> 33;
  return h;
}

// Eight bytes with 'A' to 'Z' lower-cased; bytes above 127 stay as they are. Each byte is
// tested with its top bit cleared, so no sum carries into the next byte.
inline uint64_t LowerAsciiWord(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  constexpr uint64_t kTops = 0x8080808080808080ULL;
  const uint64_t low = word & ~kTops;
  // A byte's top bit comes out set from 'A' up: 0x41 + 0x3F = 0x80. In pastZ it is set from '['
  // up: 0x5A + 0x25 = 0x7F, but 0x5B + 0x25 = 0x80.
  const uint64_t atLeastA = low + (0x80 - 'A') * kOnes;
  const uint64_t pastZ = low + (0x80 - 'Z' - 1) * kOnes;
  const uint64_t upper = atLeastA & ~pastZ & ~word & kTops;
  // The mark 0x80 shifted right by two is 0x20, the bit that turns 'A' (0x41) into 'a' (0x61).
  return word | (upper >> 2);
}

}  // namespace

uint64_t KnownPaths::HashOf(std::string_view key) {
  const char* p = key.data();
  size_t n = key.size();
  uint64_t h = 0x9e3779b97f4a7c15ULL ^ (n * 0x100000001b3ULL);
  while (n >= 8) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    h = (h ^ LowerAsciiWord(word)) * 0x9fb21c651e98df25ULL;
    h ^= h >> 29;
    p += 8;
    n -= 8;
  }
  uint64_t tail = 0;
  std::memcpy(&tail, p, n);
  h = (h ^ LowerAsciiWord(tail)) * 0x9fb21c651e98df25ULL;
  return Mix(h);
}

KnownPaths::Slot* KnownPaths::AllocateSlots(size_t count) {
  return new (MapHugePages(count * sizeof(Slot))) Slot[count];  // zero pages: every slot starts empty
}

void KnownPaths::FreeSlots(Slot* slots, size_t count) {
  UnmapHugePages(slots, count * sizeof(Slot));
}

KnownPaths::~KnownPaths() {
  FreeSlots(slots_, capacity_);
}

void KnownPaths::Clear() {
  FreeSlots(slots_, capacity_);
  slots_ = nullptr;
  capacity_ = 0;
  copies_.clear();
  size_ = 0;
  used_ = 0;
}

void KnownPaths::Reserve(size_t count) {
  // For 300 keys this makes 416 slots, and 300 * 4 = 1200 stays within 416 * 3 = 1248, so without
  // erased marks the table need not grow again on the way there.
  const size_t wanted = count + count / 3 + 16;
  if (wanted > capacity_) Grow(wanted);
}

bool KnownPaths::Crowded(size_t used) const {
  // At most three quarters full keeps the probes within a cache line or two.
  return used * 4 > capacity_ * 3;
}

std::string_view KnownPaths::KeyOf(uint32_t key) const {
  // Even references name entries and odd ones copies: 2 is entry 0, 3 is copy 0, 4 is entry 1.
  // Callers rule out kEmpty and kErased first, as both would wrap below zero here.
  const size_t index = (key - 2) / 2;
  if (key % 2 == 1) return copies_[index];
  if (!entries_ || index >= entries_->size()) return {};
  return (*entries_)[index].path;
}

bool KnownPaths::Holds(const Slot& slot, std::string_view key, uint64_t hash) const {
  return slot.hash == Stored(hash) && slot.key() != kErased && EqualsNoCase(KeyOf(slot.key()), key);
}

size_t KnownPaths::Probe(std::string_view key, uint64_t hash) const {
  size_t at = Home(hash);
  size_t firstErased = SIZE_MAX;
  for (;;) {
    const Slot& slot = slots_[at];
    if (slot.key() == kEmpty) return firstErased != SIZE_MAX ? firstErased : at;
    if (slot.key() == kErased) {
      // The search goes on, since the key may sit further along; an insertion can reuse this slot
      // if it does not.
      if (firstErased == SIZE_MAX) firstErased = at;
    } else if (Holds(slot, key, hash)) {
      return at;
    }
    at = Next(at);
  }
}

std::optional<int32_t> KnownPaths::Find(std::string_view key) const {
  if (size_ == 0) return std::nullopt;
  const uint64_t hash = HashOf(key);
  const Slot& slot = slots_[Probe(key, hash)];
  if (slot.key() != kEmpty && Holds(slot, key, hash)) return slot.value();
  return std::nullopt;
}

std::optional<uint32_t> KnownPaths::EntryIndexOf(std::string_view key) const {
  if (size_ == 0) return std::nullopt;
  const uint64_t hash = HashOf(key);
  const Slot& slot = slots_[Probe(key, hash)];
  if (slot.key() == kEmpty || slot.key() % 2 == 1 || !Holds(slot, key, hash)) return std::nullopt;
  return (slot.key() - 2) / 2;
}

uint32_t KnownPaths::CopyOf(std::string_view key) {
  // Referred to by index, so references outlast a reallocation of copies_. Erasing the key leaves
  // its text here until Clear.
  copies_.emplace_back(key);
  return CopyKey(copies_.size() - 1);
}

void KnownPaths::Place(size_t at, uint64_t hash, uint32_t key, int32_t value) {
  Slot& slot = slots_[at];
  if (slot.key() == kEmpty) ++used_;
  slot.hash = Stored(hash);
  slot.Set(key, value);
  ++size_;
}

void KnownPaths::Grow(size_t minimumSlots) {
  const size_t capacity = std::max<size_t>(16, minimumSlots);
  Slot* const old = slots_;
  const size_t oldCapacity = capacity_;
  slots_ = AllocateSlots(capacity);
  capacity_ = capacity;
  used_ = size_;
  for (size_t i = 0; i < oldCapacity; ++i) {
    const Slot& slot = old[i];
    if (slot.key() == kEmpty || slot.key() == kErased) continue;
    // Home uses just the 32 bits the slot stores, so slots are refiled without reading a path.
    size_t at = Home(slot.hash);
    while (slots_[at].key() != kEmpty) at = Next(at);
    slots_[at] = slot;
  }
  FreeSlots(old, oldCapacity);
}

void KnownPaths::Set(std::string_view key, int32_t value) {
  // Runs before Probe, as growing moves the slots. The new size follows the held keys, so erased
  // marks can make the table shrink: with 100 slots, 75 used and 10 held, it gets 22.
  if (Crowded(used_ + 1)) Grow((size_ + 1) * 2);
  const uint64_t hash = HashOf(key);
  const size_t at = Probe(key, hash);
  if (slots_[at].key() != kEmpty && Holds(slots_[at], key, hash))
    slots_[at].SetValue(value);
  else
    Place(at, hash, CopyOf(key), value);
}

bool KnownPaths::InsertAt(std::string_view key, uint64_t hash, uint32_t keyIfNew) {
  if (Crowded(used_ + 1)) Grow((size_ + 1) * 2);
  const size_t at = Probe(key, hash);
  Slot& slot = slots_[at];
  if (slot.key() != kEmpty && Holds(slot, key, hash)) {
    if (slot.value() != 0) return false;
    // A key whose file was deleted becomes live again under its old reference; keyIfNew is not
    // used.
    slot.SetValue(1);
    return true;
  }
  Place(at, hash, keyIfNew != kEmpty ? keyIfNew : CopyOf(key), 1);
  return true;
}

bool KnownPaths::InsertIfNotLive(std::string_view key, uint64_t hash) {
  return InsertAt(key, hash, kEmpty);
}

bool KnownPaths::InsertIfNotLive(std::string_view key, uint64_t hash, uint32_t entryIndex) {
  // Until the caller appends the entry, this reference reads as empty text, and the key would not
  // be found.
  return InsertAt(key, hash, EntryKey(entryIndex));
}

void KnownPaths::Erase(std::string_view key) {
  if (size_ == 0) return;
  const uint64_t hash = HashOf(key);
  const size_t at = Probe(key, hash);
  Slot& slot = slots_[at];
  if (slot.key() == kEmpty || !Holds(slot, key, hash)) return;
  slot.Set(kErased, 0);  // still used: probes must go on past it
  --size_;
}

void KnownPaths::Rename(std::string_view oldKey, std::string_view newKey) {
  if (size_ != 0) {
    // The old key's slot, or, when its entry already has the new path, the slot still filed
    // under the old key's hash that now reads as the new path.
    const uint64_t hash = HashOf(oldKey);
    for (size_t at = Home(hash); slots_[at].key() != kEmpty; at = Next(at)) {
      Slot& slot = slots_[at];
      if (slot.hash != Stored(hash) || slot.key() == kErased) continue;
      const std::string_view key = KeyOf(slot.key());
      if (EqualsNoCase(key, oldKey) || EqualsNoCase(key, newKey)) {
        slot.Set(kErased, 0);
        --size_;
        break;
      }
    }
  }
  // Files the new path under its own hash. If it was not held yet it becomes a copy, even where
  // the old key referred to an entry.
  Set(newKey, 1);
}

}  // namespace pixmere
