#include "pictures/pixel_allocator.h"

#include <cstdlib>

#include "base/huge_pages.h"

namespace pixmere {
namespace {

// Below this, malloc's own arenas serve better than a mapping of its own.
constexpr size_t kMapFrom = size_t{4} << 20;

}  // namespace

void* AllocatePixelMemory(size_t bytes) {
  if (bytes >= kMapFrom) return MapHugePages(bytes);
  void* memory = std::calloc(bytes == 0 ? 1 : bytes, 1);
  if (!memory) throw std::bad_alloc();
  return memory;
}

void FreePixelMemory(void* memory, size_t bytes) noexcept {
  if (bytes >= kMapFrom) {
    UnmapHugePages(memory, bytes);
  } else {
    std::free(memory);
  }
}

}  // namespace pixmere
