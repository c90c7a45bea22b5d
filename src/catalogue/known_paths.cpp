#include "catalogue/known_paths.h"

#include <sys/mman.h>

#include <cstring>
#include <new>

#include "catalogue/huge_pages.h"

namespace pixmere {

const char KnownPaths::kErasedMark = 0;

namespace {
const char kEmptyKey = 0;  // where an empty key "is stored": any pointer but null and the mark
}  // namespace

namespace {

constexpr size_t kBlockSize = size_t{8} << 20;

inline uint64_t Mix(uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ULL;
  h ^= h >> 33;
  return h;
}

}  // namespace

uint64_t KnownPaths::HashOf(std::string_view key) {
  const char* p = key.data();
  size_t n = key.size();
  uint64_t h = 0x9e3779b97f4a7c15ULL ^ (n * 0x100000001b3ULL);
  while (n >= 8) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    h = (h ^ word) * 0x9fb21c651e98df25ULL;
    h ^= h >> 29;
    p += 8;
    n -= 8;
  }
  uint64_t tail = 0;
  std::memcpy(&tail, p, n);
  h = (h ^ tail) * 0x9fb21c651e98df25ULL;
  return Mix(h);
}

KnownPaths::Slot* KnownPaths::AllocateSlots(size_t count) {
  const size_t bytes = count * sizeof(Slot);
  void* memory = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) throw std::bad_alloc();
  AdviseHugePages(memory, bytes);
  return new (memory) Slot[count];  // zero pages: every slot starts empty
}

void KnownPaths::FreeSlots(Slot* slots, size_t count) {
  if (slots) ::munmap(slots, count * sizeof(Slot));
}

KnownPaths::~KnownPaths() {
  FreeSlots(slots_, capacity_);
}

void KnownPaths::Clear() {
  FreeSlots(slots_, capacity_);
  slots_ = nullptr;
  capacity_ = 0;
  blocks_.clear();
  blockLeft_ = 0;
  blockNext_ = nullptr;
  size_ = 0;
  used_ = 0;
}

void KnownPaths::Reserve(size_t count) {
  // At most two thirds full keeps the probes short.
  const size_t wanted = count + count / 2 + 16;
  if (wanted > capacity_) Grow(wanted);
}

bool KnownPaths::Holds(const Slot& slot, std::string_view key, uint64_t hash) const {
  return slot.hash == hash && slot.key != &kErasedMark && slot.length == key.size() &&
         std::memcmp(slot.key, key.data(), key.size()) == 0;
}

size_t KnownPaths::Probe(std::string_view key, uint64_t hash) const {
  const size_t mask = capacity_ - 1;
  size_t at = static_cast<size_t>(hash) & mask;
  size_t firstErased = SIZE_MAX;
  for (;;) {
    const Slot& slot = slots_[at];
    if (!slot.key) return firstErased != SIZE_MAX ? firstErased : at;
    if (slot.key == &kErasedMark) {
      if (firstErased == SIZE_MAX) firstErased = at;
    } else if (Holds(slot, key, hash)) {
      return at;
    }
    at = (at + 1) & mask;
  }
}

std::optional<int32_t> KnownPaths::Find(std::string_view key) const {
  if (size_ == 0) return std::nullopt;
  const uint64_t hash = HashOf(key);
  const Slot& slot = slots_[Probe(key, hash)];
  if (slot.key && Holds(slot, key, hash)) return slot.value;
  return std::nullopt;
}

const char* KnownPaths::StoreKey(std::string_view key) {
  if (key.empty()) return &kEmptyKey;
  if (key.size() > blockLeft_) {
    const size_t size = key.size() > kBlockSize / 4 ? key.size() : kBlockSize;
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
    AdviseHugePages(blocks_.back().get(), size);
    blockNext_ = blocks_.back().get();
    blockLeft_ = size;
  }
  char* stored = blockNext_;
  std::memcpy(stored, key.data(), key.size());
  blockNext_ += key.size();
  blockLeft_ -= key.size();
  return stored;
}

void KnownPaths::Place(size_t at, std::string_view key, uint64_t hash, int32_t value) {
  Slot& slot = slots_[at];
  if (!slot.key) ++used_;
  slot.hash = hash;
  slot.key = StoreKey(key);
  slot.length = static_cast<uint32_t>(key.size());
  slot.value = value;
  ++size_;
}

void KnownPaths::Grow(size_t minimumSlots) {
  size_t capacity = 16;
  while (capacity < minimumSlots) capacity <<= 1;
  Slot* const old = slots_;
  const size_t oldCapacity = capacity_;
  slots_ = AllocateSlots(capacity);
  capacity_ = capacity;
  used_ = size_;
  const size_t mask = capacity - 1;
  for (size_t i = 0; i < oldCapacity; ++i) {
    const Slot& slot = old[i];
    if (!slot.key || slot.key == &kErasedMark) continue;
    size_t at = static_cast<size_t>(slot.hash) & mask;
    while (slots_[at].key) at = (at + 1) & mask;
    slots_[at] = slot;
  }
  FreeSlots(old, oldCapacity);
}

void KnownPaths::Set(std::string_view key, int32_t value) {
  if ((used_ + 1) * 3 > capacity_ * 2) Grow((size_ + 1) * 2);
  const uint64_t hash = HashOf(key);
  const size_t at = Probe(key, hash);
  if (slots_[at].key && Holds(slots_[at], key, hash))
    slots_[at].value = value;
  else
    Place(at, key, hash, value);
}

bool KnownPaths::InsertIfNotLive(std::string_view key, uint64_t hash) {
  if ((used_ + 1) * 3 > capacity_ * 2) Grow((size_ + 1) * 2);
  const size_t at = Probe(key, hash);
  Slot& slot = slots_[at];
  if (slot.key && Holds(slot, key, hash)) {
    if (slot.value != 0) return false;
    slot.value = 1;
    return true;
  }
  Place(at, key, hash, 1);
  return true;
}

void KnownPaths::Erase(std::string_view key) {
  if (size_ == 0) return;
  const uint64_t hash = HashOf(key);
  const size_t at = Probe(key, hash);
  Slot& slot = slots_[at];
  if (!slot.key || !Holds(slot, key, hash)) return;
  slot.key = &kErasedMark;  // still used: probes must go on past it
  --size_;
}

}  // namespace pixmere
