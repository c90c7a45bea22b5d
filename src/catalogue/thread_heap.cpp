#include "catalogue/thread_heap.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "base/huge_pages.h"

namespace pixmere {

namespace {

// Just below glibc's smallest mmap threshold (128 KiB): a step larger than that would get pages
// of its own rather than grow the heap.
constexpr size_t kStep = size_t{120} << 10;
// At most this many steps (60 MiB) at once; the room array lives on the stack.
constexpr size_t kMaxSteps = 512;
// malloc's own header between two neighbouring blocks.
constexpr uintptr_t kMaxGap = 64;

}  // namespace

size_t PrepareThreadHeap(size_t bytes) {
  void* steps[kMaxSteps];
  const size_t wanted = std::min(bytes / kStep + 1, kMaxSteps);
  size_t count = 0;
  uintptr_t runBegin = 0;
  uintptr_t runEnd = 0;
  int breaks = 0;
  while (count < wanted) {
    void* step = std::malloc(kStep);
    if (!step) break;
    steps[count++] = step;
    const auto at = reinterpret_cast<uintptr_t>(step);
    if (runEnd != 0 && at >= runEnd && at - runEnd <= kMaxGap) {
      runEnd = at + kStep;
      continue;
    }
    // Not next to the step before: the blocks come from somewhere other than a growing heap
    // (an mmap threshold set lower, another allocator). Advise what was contiguous and, if it
    // keeps happening, stop: nothing is gained here.
    if (runEnd != 0) AdviseHugePages(reinterpret_cast<void*>(runBegin), runEnd - runBegin);
    runBegin = at;
    runEnd = at + kStep;
    if (++breaks > 2) break;
  }
  if (runEnd != 0) AdviseHugePages(reinterpret_cast<void*>(runBegin), runEnd - runBegin);
  // In the order they were taken: each joins the free one before it, and only the last meets the
  // heap's top, so the heap is trimmed (pages dropped, still mapped) once rather than per step.
  for (size_t i = 0; i < count; ++i) std::free(steps[i]);
  return count * kStep;
}

}  // namespace pixmere
