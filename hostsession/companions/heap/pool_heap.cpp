#include "hostsession/companions/heap/pool_heap.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace q7heap {

// Every block begins behind a header that names its pool, so that one free serves all pools. Two pointers keep the
// blocks as aligned as the system heap's.
struct BlockHeader {
  Pool* pool;
  void* detail;  // the chunk of a fixed-size block; the size of a default one
};

struct alignas(2 * sizeof(void*)) Chunk {
  Chunk* next;
  SIZE_T used;
  SIZE_T bytes;
};

// A free block's place: it overlays the header, which is as large.
struct FreeSlot {
  FreeSlot* next;
  Chunk* chunk;
};

struct Pool {
  SIZE_T blockSize = 0;  // 0 for the default pool
  SIZE_T slotSize = 0;
  SIZE_T slotsPerChunk = 0;
  SIZE_T floor = 0;
  SIZE_T bytesHeld = 0;
  SIZE_T blocksInUse = 0;
  SIZE_T chunkCount = 0;
  Chunk* chunks = nullptr;
  FreeSlot* freeSlots = nullptr;
  void* reserve = nullptr;  // the default pool's floor
  CRITICAL_SECTION lock;
};

namespace {

constexpr SIZE_T kHeaderSize = sizeof(BlockHeader);
constexpr SIZE_T kChunkBytes = 65536;
constexpr SIZE_T kLeastSlotsPerChunk = 16;

class Locked {
 public:
  explicit Locked(Pool& pool) : pool_(pool) { EnterCriticalSection(&pool_.lock); }
  ~Locked() { LeaveCriticalSection(&pool_.lock); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

 private:
  Pool& pool_;
};

// The pools' own memory; the default pool's blocks come from it too. Small blocks are taken as the C runtime's are, by
// the low-fragmentation heap.
HANDLE SystemHeap() {
  static const HANDLE heap = [] {
    const HANDLE own = HeapCreate(0, 0, 0);
    if (!own) return GetProcessHeap();
    ULONG lowFragmentation = 2;
    HeapSetInformation(own, HeapCompatibilityInformation, &lowFragmentation, sizeof lowFragmentation);
    return own;
  }();
  return heap;
}

Pool& DefaultPool() {
  static Pool* const pool = [] {
    void* memory = HeapAlloc(SystemHeap(), HEAP_ZERO_MEMORY, sizeof(Pool));
    Pool* made = new (memory) Pool;
    InitializeCriticalSection(&made->lock);
    return made;
  }();
  return *pool;
}

BlockHeader* HeaderOf(void* block) { return static_cast<BlockHeader*>(block) - 1; }

void* Begin(void* header, Pool* pool, void* detail) {
  auto* const made = static_cast<BlockHeader*>(header);
  *made = {pool, detail};
  return made + 1;
}

bool AddChunk(Pool& pool) {
  const SIZE_T bytes = sizeof(Chunk) + pool.slotsPerChunk * pool.slotSize;
  auto* const chunk = static_cast<Chunk*>(HeapAlloc(SystemHeap(), 0, bytes));
  if (!chunk) return false;
  *chunk = {pool.chunks, 0, bytes};
  pool.chunks = chunk;
  pool.bytesHeld += bytes;
  ++pool.chunkCount;
  auto* slot = reinterpret_cast<BYTE*>(chunk + 1);
  for (SIZE_T i = 0; i < pool.slotsPerChunk; ++i, slot += pool.slotSize) {
    auto* const free = reinterpret_cast<FreeSlot*>(slot);
    *free = {pool.freeSlots, chunk};
    pool.freeSlots = free;
  }
  return true;
}

void ReleaseChunk(Pool& pool, Chunk* chunk) {
  const auto* first = reinterpret_cast<const BYTE*>(chunk + 1);
  const BYTE* end = first + pool.slotsPerChunk * pool.slotSize;
  FreeSlot** link = &pool.freeSlots;
  while (*link) {
    const auto* slot = reinterpret_cast<const BYTE*>(*link);
    if (slot >= first && slot < end)
      *link = (*link)->next;
    else
      link = &(*link)->next;
  }
  pool.bytesHeld -= chunk->bytes;
  --pool.chunkCount;
  HeapFree(SystemHeap(), 0, chunk);
}

void FreeFixedBlock(Pool& pool, BlockHeader* header) {
  const Locked locked{pool};
  auto* const chunk = static_cast<Chunk*>(header->detail);
  --chunk->used;
  --pool.blocksInUse;
  auto* const free = reinterpret_cast<FreeSlot*>(header);
  *free = {pool.freeSlots, chunk};
  pool.freeSlots = free;
}

}  // namespace

extern "C" {

BOOL WINAPI HeapLibraryStart() {
  DefaultPool();
  return SystemHeap() != nullptr;
}

void WINAPI HeapLibraryPrepareExit() { PoolShrink(&DefaultPool()); }

Pool* WINAPI PoolCreate(DWORD blockSize, DWORD, DWORD flags) {
  if (blockSize == 0 || flags != kFixedSizeBlocks) return nullptr;
  void* memory = HeapAlloc(SystemHeap(), HEAP_ZERO_MEMORY, sizeof(Pool));
  if (!memory) return nullptr;
  Pool* const pool = new (memory) Pool;
  InitializeCriticalSection(&pool->lock);
  pool->blockSize = blockSize;
  pool->slotSize = kHeaderSize + (blockSize + kHeaderSize - 1) / kHeaderSize * kHeaderSize;
  pool->slotsPerChunk = std::max(kLeastSlotsPerChunk, kChunkBytes / pool->slotSize);
  return pool;
}

void WINAPI PoolDestroy(Pool* pool) {
  if (!pool || pool == &DefaultPool()) return;
  while (Chunk* chunk = pool->chunks) {
    pool->chunks = chunk->next;
    HeapFree(SystemHeap(), 0, chunk);
  }
  DeleteCriticalSection(&pool->lock);
  HeapFree(SystemHeap(), 0, pool);
}

void WINAPI PoolSetFloor(Pool* pool, DWORD bytes) {
  if (!pool) return;
  const Locked locked{*pool};
  pool->floor = bytes;
  if (pool->blockSize != 0) return;
  if (pool->reserve) HeapFree(SystemHeap(), 0, pool->reserve);
  pool->reserve = bytes ? HeapAlloc(SystemHeap(), 0, bytes) : nullptr;
}

void WINAPI PoolShrink(Pool* pool) {
  if (!pool) return;
  const Locked locked{*pool};
  if (pool->blockSize == 0) {
    HeapCompact(SystemHeap(), 0);
    return;
  }
  for (Chunk** link = &pool->chunks; *link;) {
    Chunk* const chunk = *link;
    if (chunk->used != 0 || pool->bytesHeld - chunk->bytes < pool->floor) {
      link = &chunk->next;
      continue;
    }
    *link = chunk->next;
    ReleaseChunk(*pool, chunk);
  }
}

BOOL WINAPI PoolReadInfo(Pool* pool, PoolInfo* info) {
  if (!pool || !info) return FALSE;
  const Locked locked{*pool};
  *info = {sizeof(PoolInfo),
           static_cast<DWORD>(pool->blockSize),
           static_cast<DWORD>(pool->blocksInUse),
           static_cast<DWORD>(pool->blockSize ? pool->bytesHeld : pool->floor),
           static_cast<DWORD>(pool->floor),
           static_cast<DWORD>(pool->chunkCount)};
  return TRUE;
}

void* WINAPI PoolAllocate(Pool* pool) {
  if (!pool || pool->blockSize == 0) return nullptr;
  const Locked locked{*pool};
  if (!pool->freeSlots && !AddChunk(*pool)) return nullptr;
  FreeSlot* const slot = pool->freeSlots;
  pool->freeSlots = slot->next;
  Chunk* const chunk = slot->chunk;
  ++chunk->used;
  ++pool->blocksInUse;
  return Begin(slot, pool, chunk);
}

void WINAPI HeapLibraryEnd(DWORD) { PoolShrink(&DefaultPool()); }

Pool* WINAPI HeapDefaultPool() { return &DefaultPool(); }

void* WINAPI LibraryAllocate(SIZE_T size) {
  void* header = HeapAlloc(SystemHeap(), 0, kHeaderSize + size);
  return header ? Begin(header, &DefaultPool(), reinterpret_cast<void*>(size)) : nullptr;
}

void* WINAPI LibraryAllocateZeroed(SIZE_T size) {
  void* header = HeapAlloc(SystemHeap(), HEAP_ZERO_MEMORY, kHeaderSize + size);
  return header ? Begin(header, &DefaultPool(), reinterpret_cast<void*>(size)) : nullptr;
}

void WINAPI LibraryFree(void* block) {
  if (!block) return;
  BlockHeader* const header = HeaderOf(block);
  if (header->pool == &DefaultPool())
    HeapFree(SystemHeap(), 0, header);
  else
    FreeFixedBlock(*header->pool, header);
}

void* WINAPI LibraryReallocate(void* block, SIZE_T size) {
  if (!block) return LibraryAllocate(size);
  BlockHeader* const header = HeaderOf(block);
  if (header->pool == &DefaultPool()) {
    void* moved = HeapReAlloc(SystemHeap(), 0, header, kHeaderSize + size);
    return moved ? Begin(moved, &DefaultPool(), reinterpret_cast<void*>(size)) : nullptr;
  }
  void* const copy = LibraryAllocate(size);
  if (!copy) return nullptr;
  std::memcpy(copy, block, std::min<SIZE_T>(size, header->pool->blockSize));
  LibraryFree(block);
  return copy;
}

BOOL WINAPI LibraryOutOfMemory() {
  Pool& pool = DefaultPool();
  const Locked locked{pool};
  if (!pool.reserve) return FALSE;
  HeapFree(SystemHeap(), 0, std::exchange(pool.reserve, nullptr));
  return TRUE;
}

}  // extern "C"

}  // namespace q7heap
