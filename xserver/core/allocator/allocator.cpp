#include "xserver/core/allocator/allocator.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>

namespace xserver {
namespace {

constexpr size_t kLargestSizeClass = 256;  // and larger: the main heap
constexpr size_t kZeroSize = 4;
constexpr size_t kGranule = 4;

// A null pool stands for the main heap.
struct SizeClass {
  PoolHandle pool = nullptr;
  uint32_t unused[2]{};
};

struct Allocator {
  const HeapLibrary* library = nullptr;
  std::array<SizeClass, kLargestSizeClass + 1> sizeClasses{};  // by block size, from 1
  std::array<PoolHandle, kLargestPooledSize> ownPools{};       // in the order made
  size_t ownPoolCount = 0;
  PoolHandle mainHeap = nullptr;
  std::atomic<bool> compactFlag = false;
  std::atomic<bool> freed = false;  // after the last call to the library, blocks are left to the system
};

constinit Allocator allocator;
thread_local int noFailDepth = 0;

const HeapLibrary& Library() {
  if (!allocator.library) allocator.library = &BoundHeapLibrary();
  return *allocator.library;
}

size_t Rounded(size_t size) { return (size + kGranule - 1) / kGranule * kGranule; }

void* Failed() {
  if (noFailDepth > 0) allocatorHooks.ReportOutOfMemory();
  return nullptr;
}

// The library's out-of-memory handler frees what it can, and the allocation is tried again while it does.
template <class Allocate>
void* FromMainHeap(Allocate allocate) {
  const HeapLibrary& library = Library();
  void* block = allocate(library);
  while (!block && library.OutOfMemory()) block = allocate(library);
  return block;
}

void* Allocate(size_t size) {
  if (size == 0) size = kZeroSize;
  if (allocator.freed) return std::malloc(size);
  const PoolHandle pool = allocator.sizeClasses[std::min(size, kLargestSizeClass)].pool;
  void* const block =
      pool ? Library().AllocateBlock(pool)
           : FromMainHeap([size](const HeapLibrary& library) { return library.Allocate(Rounded(size)); });
  return block ? block : Failed();
}

void* Reallocate(void* block, ptrdiff_t size) {
  if (size < 0) return nullptr;
  if (size == 0) {
    Xfree(block);
    return nullptr;
  }
  const size_t rounded = Rounded(static_cast<size_t>(size));
  if (allocator.freed) return block ? nullptr : std::malloc(rounded);
  void* const moved =
      FromMainHeap([block, rounded](const HeapLibrary& library) { return library.Reallocate(block, rounded); });
  return moved ? moved : Failed();
}

}  // namespace

void InitMemoryPools() {
  const HeapLibrary& library = Library();
  allocator.freed = false;
  library.Start();
  allocator.mainHeap = library.DefaultPool();
  library.SetFloor(allocator.mainHeap, kMainHeapFloor);
  allocator.sizeClasses.fill({});
  allocator.ownPoolCount = 0;
}

void FreeMemoryPools() {
  const HeapLibrary& library = Library();
  MemoryPoolNotice();
  library.PrepareExit();
  ClearPoolCompactFlag();
  allocator.sizeClasses.fill({});
  for (size_t i = 0; i < allocator.ownPoolCount; ++i) library.DestroyPool(allocator.ownPools[i]);
  allocator.ownPoolCount = 0;
  allocator.freed = true;
  library.End(0);
}

PoolHandle CreateSizeClassPool(size_t size, uint32_t floor, std::string_view) {
  if (size == 0 || size > kLargestPooledSize) return allocator.mainHeap;
  const HeapLibrary& library = Library();
  SizeClass& sizeClass = allocator.sizeClasses[size];
  if (sizeClass.pool) {
    PoolInfo info{};
    if (library.ReadInfo(sizeClass.pool, info) && info[kPoolInfoFloor] < floor) library.SetFloor(sizeClass.pool, floor);
    return sizeClass.pool;
  }
  const PoolHandle pool = library.CreatePool(static_cast<uint32_t>(size), 0, kFixedSizeBlocks);
  if (!pool) return allocator.mainHeap;
  sizeClass.pool = pool;
  allocator.ownPools[allocator.ownPoolCount++] = pool;
  library.SetFloor(pool, floor);
  return pool;
}

void* Xalloc(size_t size) { return Allocate(size); }

void* XNFalloc(size_t size) {
  const NoFailAllocations noFail;
  return Allocate(size);
}

void* Xcalloc(size_t size) {
  if (size == 0) size = kZeroSize;
  if (allocator.freed) return std::calloc(1, size);
  return Library().AllocateZeroed(size);
}

void* Xrealloc(void* block, ptrdiff_t size) { return Reallocate(block, size); }

void* XNFrealloc(void* block, ptrdiff_t size) {
  const NoFailAllocations noFail;
  return Reallocate(block, size);
}

void Xfree(void* block) {
  if (block && !allocator.freed) Library().Free(block);
}

void CompactMemoryPools() {
  MemoryCompactionNotice();
  const HeapLibrary& library = Library();
  if (allocator.mainHeap) library.Shrink(allocator.mainHeap);
  for (size_t i = 0; i < allocator.ownPoolCount; ++i) library.Shrink(allocator.ownPools[i]);
}

void SetPoolCompactFlag() { allocator.compactFlag = true; }
void ClearPoolCompactFlag() { allocator.compactFlag = false; }
bool PoolCompactFlag() { return allocator.compactFlag; }

void OsVendorLogStub(std::string_view) {}
void MemoryPoolNotice() {}
void MemoryCompactionNotice() {}

NoFailAllocations::NoFailAllocations() { ++noFailDepth; }
NoFailAllocations::~NoFailAllocations() { --noFailDepth; }

void UseHeapLibrary(const HeapLibrary* library) { allocator.library = library ? library : &BoundHeapLibrary(); }

}  // namespace xserver
