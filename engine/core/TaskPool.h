#pragma once
// Allocator for frame-task coroutine frames. Frames are small (56..~400
// bytes) and short-lived, so blocks come from 16-byte size classes up to
// 1 KiB carved out of 64 KiB slabs, with one LIFO free list per class.
// Larger frames go to the global heap. Main thread only, no locking.
//
// Slabs are kept for the whole run (a frame that was once needed is likely to
// be needed again); memory is the same as with malloc in practice.
// Under AddressSanitizer, free blocks and uncarved slab space are poisoned, so
// touching a destroyed frame is still reported.
#include <cstddef>

namespace engine::taskpool {

void* Allocate(std::size_t bytes);
void Free(void* block, std::size_t bytes) noexcept;

// Blocks handed out and not yet freed (all sizes). For tests and benchmarks.
std::size_t LiveBlocks();

}  // namespace engine::taskpool
