// The heap library beneath the server's allocator, as the allocator uses it: a default pool with the C-runtime
// operations, and pools of fixed-size blocks with floors. On Windows it is DU33V32, bound by ordinal; the native
// build, and a program that finds no DU33V32 beside it, use a stand-in on the C runtime's heap.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace xserver {

using PoolHandle = void*;

// The information of a pool, in 32-bit words.
using PoolInfo = std::array<uint32_t, 6>;
inline constexpr size_t kPoolInfoFloor = 4;  // the fifth word

inline constexpr uint32_t kFixedSizeBlocks = 0x8000;

struct HeapLibrary {
  bool (*Start)();                                                    // 4, before anything but the default pool
  void (*PrepareExit)();                                              // 6
  PoolHandle (*CreatePool)(uint32_t size, uint32_t, uint32_t flags);  // 11; null when it fails
  void (*DestroyPool)(PoolHandle pool);                               // 15, with all its blocks
  void (*SetFloor)(PoolHandle pool, uint32_t bytes);                  // 24
  void (*Shrink)(PoolHandle pool);                                    // 30, down to the floor
  bool (*ReadInfo)(PoolHandle pool, PoolInfo& info);                  // 40
  void* (*AllocateBlock)(PoolHandle pool);                            // 84; null when it fails
  void (*End)(uint32_t code);                                         // 94, the last call
  PoolHandle (*DefaultPool)();
  // The default pool's C-runtime layer; Free and Reallocate take blocks of any pool.
  void* (*Allocate)(size_t size);
  void (*Free)(void* block);
  void* (*Reallocate)(void* block, size_t size);
  void* (*AllocateZeroed)(size_t size);
  // Frees what it can after a failed allocation: whether trying again may help.
  bool (*OutOfMemory)();
};

// The one the process uses: bound at the first use.
const HeapLibrary& BoundHeapLibrary();
// The stand-in on the C runtime's heap.
const HeapLibrary& StandInHeapLibrary();

}  // namespace xserver
