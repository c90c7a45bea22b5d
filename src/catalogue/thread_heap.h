#pragma once

#include <cstddef>

namespace pixmere {

// Makes room for about `bytes` of small allocations in the calling thread's malloc heap, in a
// few large steps, and asks for huge pages on it; call it before a burst of small allocations
// (the strings of a catalogue block). It holds no memory when it returns and changes no malloc
// setting: only where the following allocations find their pages, and how fast.
//
// glibc grows the heap of a thread other than the first only as far as each allocation needs,
// with one mprotect(2) per fresh page. Several threads filling their heaps at once then spend
// more time queued on the address-space lock than parsing. Grown here in 120 KiB steps, the heap
// stays mapped when the steps are freed, so the small allocations after them take it with no
// system call. The steps' span is advised for huge pages; the few small pages malloc wrote its
// headers on are dropped again when the freed steps are trimmed, so where the kernel then frees
// their page tables too (and transparent huge pages are on) the room faults in 2 MiB at a time.
// Where none of this holds (another allocator, the main heap, huge pages off, an older kernel),
// the pages simply come as they would have.
//
// Best called once per thread for all it will allocate: the room of a second call is touched
// before it can be advised. Returns the bytes it made room for: less than asked when it stopped
// early, and at most 60 MiB at once. Any thread; it touches only that thread's heap.
size_t PrepareThreadHeap(size_t bytes);

}  // namespace pixmere
