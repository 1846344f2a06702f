// The server's allocator. Every block comes from the heap library: a block of a size for which a pool was made
// from that fixed-size pool, any other from the main heap. A failure gives null, or ends the server while
// allocations may not fail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string_view>

#include "xserver/core/allocator/heap_library.h"
#include "xserver/core/support/hook.h"

namespace xserver {

struct AllocatorHooks {
  Hook<void()> ReportOutOfMemory;  // ends the server
};

inline AllocatorHooks allocatorHooks;

inline constexpr size_t kLargestPooledSize = 255;
inline constexpr uint32_t kMainHeapFloor = 0x100000;

// First and last.
void InitMemoryPools();
void FreeMemoryPools();
// Blocks of exactly `size` bytes come from the pool from now on; a later call raises its floor, never lowers it.
// The main heap for a size above kLargestPooledSize, or when no pool can be made. The label is the maker's.
PoolHandle CreateSizeClassPool(size_t size, uint32_t floor, std::string_view label);

// Null when memory runs out. A size of 0 counts as 4.
void* Xalloc(size_t size);
void* XNFalloc(size_t size);
// Zeroed, from the main heap.
void* Xcalloc(size_t size);
// Size 0 frees the block and gives null, as a negative size does without freeing; a null block is allocated.
void* Xrealloc(void* block, ptrdiff_t size);
void* XNFrealloc(void* block, ptrdiff_t size);
// A block of any pool, or null.
void Xfree(void* block);

// Gives back what the main heap and the pools hold above their floors.
void CompactMemoryPools();
void SetPoolCompactFlag();
void ClearPoolCompactFlag();
bool PoolCompactFlag();

// Hooks with nothing to do.
void OsVendorLogStub(std::string_view text);
void MemoryPoolNotice();
void MemoryCompactionNotice();

// While one lives on a thread, a failed allocation there ends the server: for work that cannot stop halfway.
class NoFailAllocations {
 public:
  NoFailAllocations();
  ~NoFailAllocations();
  NoFailAllocations(const NoFailAllocations&) = delete;
  NoFailAllocations& operator=(const NoFailAllocations&) = delete;
};

// A record that never fails to be made: `static void* operator new(size_t)` of a server record that cannot be
// done without.
struct NoFailRecord {
  static void* operator new(size_t size) { return XNFalloc(size); }
  static void operator delete(void* block) { Xfree(block); }
};

// A record from the allocator, so that a pool made for its size serves it: `static void* operator new(size_t)` of a
// server record whose failure is reported to the client. Throws std::bad_alloc when memory runs out.
struct PooledRecord {
  static void* operator new(size_t size) {
    if (void* block = Xalloc(size)) return block;
    throw std::bad_alloc();
  }
  static void operator delete(void* block) { Xfree(block); }
};

// For a standard container whose elements come from the allocator; throws std::bad_alloc when memory runs out.
template <class T>
struct XAllocator {
  using value_type = T;
  XAllocator() = default;
  template <class U>
  XAllocator(const XAllocator<U>&) {}

  T* allocate(size_t count) {
    if (void* block = Xalloc(count * sizeof(T))) return static_cast<T*>(block);
    throw std::bad_alloc();
  }
  void deallocate(T* block, size_t) { Xfree(block); }
  template <class U>
  bool operator==(const XAllocator<U>&) const {
    return true;
  }
};

// For the tests: the library that the allocator uses from now on; null goes back to the bound one.
void UseHeapLibrary(const HeapLibrary* library);

}  // namespace xserver
