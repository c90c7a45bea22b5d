/*
 * Works in whole 2 MiB units: AdviseHugePages rounds a given block inwards, while MapHugePages and
 * UnmapHugePages round a size up alike, so that one releases exactly what the other kept.
 */
#include "base/huge_pages.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace pixmere {
namespace {

constexpr size_t kHugePage = size_t{2} << 20;

size_t RoundUp(size_t value, size_t unit) {
  return (value + unit - 1) / unit * unit;
}

}  // namespace

void AdviseHugePages(void* data, size_t size) {
  // Neighbouring memory is not advised: 3 MiB to 7 MiB gives 4 MiB to 6 MiB, and a block holding
  // no whole huge page gives nothing.
  const auto begin = RoundUp(reinterpret_cast<uintptr_t>(data), kHugePage);
  const auto end = (reinterpret_cast<uintptr_t>(data) + size) & ~(kHugePage - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

void* MapHugePages(size_t bytes) {
  // Keeps the rounding and the extra huge page from overflowing.
  if (bytes > SIZE_MAX - 2 * kHugePage) throw std::bad_alloc();
  const size_t length = RoundUp(bytes == 0 ? 1 : bytes, kHugePage);
  // Map one huge page more than needed and trim the ends, so that the block starts on a huge page.
  const size_t reserve = length + kHugePage;
  void* mapped = ::mmap(nullptr, reserve, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<uintptr_t>(mapped);
  const uintptr_t aligned = RoundUp(start, kHugePage);
  // For 2 MiB, 4 MiB are reserved; if they start at 3 MiB, the two cuts leave 4 MiB to 6 MiB.
  if (aligned > start) ::munmap(mapped, aligned - start);
  const uintptr_t end = start + reserve;
  if (end > aligned + length) ::munmap(reinterpret_cast<void*>(aligned + length), end - aligned - length);
  ::madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(aligned);
}

void UnmapHugePages(void* memory, size_t bytes) noexcept {
  if (memory) ::munmap(memory, RoundUp(bytes == 0 ? 1 : bytes, kHugePage));
}

}  // namespace pixmere
