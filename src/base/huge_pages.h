#pragma once

#include <cstddef>

// Memory for large blocks touched all over (a big picture's rows, the catalogue's hash table, the
// entries of a big catalogue): with transparent huge pages they cost the kernel a few dozen page
// faults and TLB misses instead of thousands. Only advice: where huge pages are off, everything
// works the same with small pages. Any thread.

namespace pixmere {

// Asks the kernel to back the whole 2 MiB pages inside [data, data + size) with huge pages.
void AdviseHugePages(void* data, size_t size);

// A zeroed mapping of its own of at least `bytes`, starting on a huge-page boundary and advised
// for huge pages; throws std::bad_alloc when there is none. Free it with UnmapHugePages and the
// same size.
void* MapHugePages(size_t bytes);
void UnmapHugePages(void* memory, size_t bytes) noexcept;

}  // namespace pixmere
