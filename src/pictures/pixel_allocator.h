#pragma once

#include <cstddef>
#include <new>
#include <utility>

// The allocator of a Picture's pixel rows. Large pictures are mapped on their own, aligned for
// transparent huge pages: a 12-megapixel photo then costs the kernel a few dozen page faults
// instead of ten thousand, which is most of the difference between decoding into memory and
// decoding a row at a time. Memory always comes zeroed, so elements are default-initialised
// rather than zeroed a second time: value-initialised rows are zero all the same. Any thread.

namespace pixmere {

// Allocate zeroed memory of at least the given size; throw std::bad_alloc when there is none.
void* AllocatePixelMemory(size_t bytes);
void FreePixelMemory(void* memory, size_t bytes) noexcept;

template <class T>
struct PixelAllocator {
  using value_type = T;

  PixelAllocator() = default;
  template <class U>
  PixelAllocator(const PixelAllocator<U>&) noexcept {}

  T* allocate(size_t n) {
    if (n > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    return static_cast<T*>(AllocatePixelMemory(n * sizeof(T)));
  }
  void deallocate(T* p, size_t n) noexcept { FreePixelMemory(p, n * sizeof(T)); }

  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }

  template <class U>
  bool operator==(const PixelAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace pixmere
