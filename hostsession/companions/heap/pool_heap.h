// The pools of the heap library: a default pool for blocks of any size, and pools of fixed-size blocks that keep a
// floor of memory when they are shrunk. Every block of either kind is freed through LibraryFree.
#pragma once

#include <windows.h>

namespace q7heap {

struct Pool;

// What PoolReadInfo fills in, in 32-bit words; the fifth is the floor.
struct PoolInfo {
  DWORD recordSize;  // of this record, in bytes
  DWORD blockSize;   // 0 for the default pool
  DWORD blocksInUse;
  DWORD bytesHeld;  // taken from the system
  DWORD floor;
  DWORD chunks;  // of a fixed-size pool
};

// The only flag: the pool's blocks all have one size.
inline constexpr DWORD kFixedSizeBlocks = 0x8000;

extern "C" {

BOOL WINAPI HeapLibraryStart();
void WINAPI HeapLibraryPrepareExit();
// Null when memory is short, the size is 0 or the flags are not kFixedSizeBlocks.
Pool* WINAPI PoolCreate(DWORD blockSize, DWORD reserved, DWORD flags);
// With all its blocks.
void WINAPI PoolDestroy(Pool* pool);
// A floor of the default pool is held in reserve, and given up when memory runs out.
void WINAPI PoolSetFloor(Pool* pool, DWORD bytes);
// Gives back to the system what the pool holds above its floor and does not use.
void WINAPI PoolShrink(Pool* pool);
BOOL WINAPI PoolReadInfo(Pool* pool, PoolInfo* info);
// A block of the pool's size; null when memory is short.
void* WINAPI PoolAllocate(Pool* pool);
void WINAPI HeapLibraryEnd(DWORD code);
Pool* WINAPI HeapDefaultPool();

// The default pool's C-runtime layer. LibraryFree and LibraryReallocate take blocks of any pool, and null.
void* WINAPI LibraryAllocate(SIZE_T size);
void WINAPI LibraryFree(void* block);
void* WINAPI LibraryReallocate(void* block, SIZE_T size);
void* WINAPI LibraryAllocateZeroed(SIZE_T size);
// Frees what memory it can for a failed allocation to be tried again: true when it freed any.
BOOL WINAPI LibraryOutOfMemory();

}  // extern "C"

}  // namespace q7heap
