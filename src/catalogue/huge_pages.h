#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>

namespace pixmere {

// Asks the kernel to back the whole 2 MiB pages inside [data, data + size) with huge pages.
// Large tables probed at random (the known paths, the entries of a big catalogue) then cost far
// fewer TLB misses and page faults. Only advice: nothing changes where it is not followed.
inline void AdviseHugePages(void* data, size_t size) {
  constexpr uintptr_t kHuge = uintptr_t{2} << 20;
  const auto begin = (reinterpret_cast<uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
  const auto end = (reinterpret_cast<uintptr_t>(data) + size) & ~(kHuge - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace pixmere
