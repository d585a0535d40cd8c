#include "engine/core/TaskPool.h"

#include <cstdint>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define TW_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define TW_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define TW_POISON(p, n) ((void)(p), (void)(n))
#define TW_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace engine::taskpool {
namespace {

constexpr std::size_t kGranule = 16;
constexpr std::size_t kMaxPooled = 1024;
constexpr std::size_t kClasses = kMaxPooled / kGranule;
constexpr std::size_t kSlabBytes = 64 * 1024;

struct FreeBlock {
  FreeBlock* next;
};

// Slab header; the rest of the slab is carved front to back.
struct Slab {
  Slab* next;
};
constexpr std::size_t kSlabHeader = (sizeof(Slab) + kGranule - 1) / kGranule * kGranule;

struct Pool {
  FreeBlock* free[kClasses] = {};
  Slab* slabs = nullptr;            // every slab ever made (keeps them reachable)
  unsigned char* cursor = nullptr;  // uncarved space of the newest slab
  unsigned char* end = nullptr;
  std::size_t live = 0;
};

// Never destroyed: frames may be freed during static destruction (a scheduler
// held by a static), after a pool object would already be gone.
Pool& P() {
  static Pool* pool = new Pool;
  return *pool;
}

std::size_t ClassOf(std::size_t bytes) { return (bytes + kGranule - 1) / kGranule - 1; }

void* Carve(Pool& pool, std::size_t blockBytes) {
  if (static_cast<std::size_t>(pool.end - pool.cursor) < blockBytes) {
    // The tail of the old slab is left unused; at most 1 KiB per 64 KiB.
    auto* raw = static_cast<unsigned char*>(::operator new(kSlabBytes));
    auto* slab = reinterpret_cast<Slab*>(raw);
    slab->next = pool.slabs;
    pool.slabs = slab;
    pool.cursor = raw + kSlabHeader;
    pool.end = raw + kSlabBytes;
    TW_POISON(pool.cursor, static_cast<std::size_t>(pool.end - pool.cursor));
  }
  void* block = pool.cursor;
  pool.cursor += blockBytes;
  return block;
}

}  // namespace

void* Allocate(std::size_t bytes) {
  if (bytes == 0) bytes = 1;
  if (bytes > kMaxPooled) {
    void* p = ::operator new(bytes);
    ++P().live;
    return p;
  }
  Pool& pool = P();
  const std::size_t cls = ClassOf(bytes);
  const std::size_t blockBytes = (cls + 1) * kGranule;
  void* block;
  if (FreeBlock* head = pool.free[cls]) {
    TW_UNPOISON(head, blockBytes);
    pool.free[cls] = head->next;
    block = head;
  } else {
    block = Carve(pool, blockBytes);
    TW_UNPOISON(block, blockBytes);
  }
  ++pool.live;
  return block;
}

void Free(void* block, std::size_t bytes) noexcept {
  if (!block) return;
  Pool& pool = P();
  --pool.live;
  if (bytes == 0) bytes = 1;
  if (bytes > kMaxPooled) {
    ::operator delete(block, bytes);
    return;
  }
  const std::size_t cls = ClassOf(bytes);
  auto* fb = static_cast<FreeBlock*>(block);
  fb->next = pool.free[cls];
  pool.free[cls] = fb;
  TW_POISON(block, (cls + 1) * kGranule);
}

std::size_t LiveBlocks() { return P().live; }

}  // namespace engine::taskpool
