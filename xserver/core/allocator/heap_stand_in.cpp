/*
 * Implements the heap library's table on malloc, calloc and free. Each block is preceded by a
 * Header that names its pool and size, which is how Free and Reallocate can take a block of any
 * pool. Pools differ only in their bookkeeping: a fixed block size, a floor that is stored and
 * reported, and a count of blocks in use.
 */
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "xserver/core/allocator/heap_library.h"

namespace xserver {
namespace {

struct StandInPool {
  size_t blockSize = 0;  // 0 for the default pool
  uint32_t floor = 0;
  uint32_t blocksInUse = 0;
  std::mutex lock;
};

// Keeps blocks as aligned as the C runtime's.
struct alignas(std::max_align_t) Header {
  StandInPool* pool;
  size_t size;
};

StandInPool& DefaultStandIn() {
  static StandInPool pool;
  return pool;
}

// Writes the header and returns the address just past it; null passes through. Where a header
// takes 16 bytes, a block of 24 needs 40 from malloc.
void* Begin(void* memory, StandInPool& pool, size_t size) {
  if (!memory) return nullptr;
  *static_cast<Header*>(memory) = {&pool, size};
  return static_cast<Header*>(memory) + 1;
}

// Valid only for a pointer that Begin returned.
Header& HeaderOf(void* block) { return *(static_cast<Header*>(block) - 1); }

bool Start() { return true; }
void PrepareExit() {}

PoolHandle CreatePool(uint32_t size, uint32_t, uint32_t flags) {
  if (size == 0 || flags != kFixedSizeBlocks) return nullptr;
  auto* const pool = new (std::nothrow) StandInPool;
  if (pool) pool->blockSize = size;
  return pool;
}

void DestroyPool(PoolHandle pool) {
  // The default pool is a static object and must not be deleted.
  if (pool != &DefaultStandIn()) delete static_cast<StandInPool*>(pool);
}

void SetFloor(PoolHandle pool, uint32_t bytes) { static_cast<StandInPool*>(pool)->floor = bytes; }
void Shrink(PoolHandle) {}

bool ReadInfo(PoolHandle handle, PoolInfo& info) {
  auto& pool = *static_cast<StandInPool*>(handle);
  const std::scoped_lock locked{pool.lock};
  // The floor must stay the fifth word, where kPoolInfoFloor looks for it.
  info = {sizeof info, static_cast<uint32_t>(pool.blockSize), pool.blocksInUse, 0, pool.floor, 0};
  return true;
}

void* AllocateBlock(PoolHandle handle) {
  auto& pool = *static_cast<StandInPool*>(handle);
  void* block = Begin(std::malloc(sizeof(Header) + pool.blockSize), pool, pool.blockSize);
  const std::scoped_lock locked{pool.lock};
  if (block) ++pool.blocksInUse;
  return block;
}

void End(uint32_t) {}
PoolHandle DefaultPool() { return &DefaultStandIn(); }

void* Allocate(size_t size) { return Begin(std::malloc(sizeof(Header) + size), DefaultStandIn(), size); }
void* AllocateZeroed(size_t size) { return Begin(std::calloc(1, sizeof(Header) + size), DefaultStandIn(), size); }

void Free(void* block) {
  if (!block) return;
  Header& header = HeaderOf(block);
  // Blocks of the default pool are not counted, so they need no lock.
  if (header.pool != &DefaultStandIn()) {
    const std::scoped_lock locked{header.pool->lock};
    --header.pool->blocksInUse;
  }
  std::free(&header);
}

// The block moves even when it shrinks. When no new block can be had, the old one stays valid and
// still belongs to the caller.
void* Reallocate(void* block, size_t size) {
  if (!block) return Allocate(size);
  void* const moved = Allocate(size);
  if (!moved) return nullptr;
  std::memcpy(moved, block, std::min(size, HeaderOf(block).size));
  Free(block);
  return moved;
}

// There is nothing to release here, so a caller is told that trying again will not help.
bool OutOfMemory() { return false; }

constexpr HeapLibrary kStandIn{Start,      PrepareExit,    CreatePool, DestroyPool, SetFloor, Shrink,
                               ReadInfo,   AllocateBlock,  End,        DefaultPool, Allocate, Free,
                               Reallocate, AllocateZeroed, OutOfMemory};

}  // namespace

const HeapLibrary& StandInHeapLibrary() { return kStandIn; }

}  // namespace xserver
