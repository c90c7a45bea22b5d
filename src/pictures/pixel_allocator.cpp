#include "pictures/pixel_allocator.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace pixmere {
namespace {

constexpr size_t kHugePage = size_t{2} << 20;
// Below this, malloc's own arenas serve better than a mapping of its own.
constexpr size_t kMapFrom = size_t{4} << 20;

size_t RoundUp(size_t value, size_t unit) {
  return (value + unit - 1) / unit * unit;
}

}  // namespace

void* AllocatePixelMemory(size_t bytes) {
  if (bytes < kMapFrom) {
    void* memory = std::calloc(bytes == 0 ? 1 : bytes, 1);
    if (!memory) throw std::bad_alloc();
    return memory;
  }
  if (bytes > SIZE_MAX - 2 * kHugePage) throw std::bad_alloc();
  const size_t length = RoundUp(bytes, kHugePage);
  // Map one huge page more than needed and trim the ends, so that the rows start on a huge page.
  const size_t reserve = length + kHugePage;
  void* mapped = ::mmap(nullptr, reserve, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<uintptr_t>(mapped);
  const uintptr_t aligned = RoundUp(start, kHugePage);
  if (aligned > start) ::munmap(mapped, aligned - start);
  const uintptr_t end = start + reserve;
  if (end > aligned + length) ::munmap(reinterpret_cast<void*>(aligned + length), end - aligned - length);
  // Advice only: where huge pages are off, the mapping works with small ones.
  ::madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(aligned);
}

void FreePixelMemory(void* memory, size_t bytes) noexcept {
  if (!memory) return;
  if (bytes < kMapFrom) {
    std::free(memory);
    return;
  }
  ::munmap(memory, RoundUp(bytes, kHugePage));
}

}  // namespace pixmere
