// The heap library as its callers see it: the pools of fixed-size blocks, their floors, and the default pool.
#include "hostsession/companions/heap/pool_heap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "hostsession/companions/heap/object_heap.h"

namespace q7heap {
namespace {

constexpr DWORD kFloor = 0x20000;

PoolInfo InfoOf(Pool* pool) {
  PoolInfo info{};
  EXPECT_TRUE(PoolReadInfo(pool, &info));
  return info;
}

TEST(PoolHeap, FixedSizeBlocksComeAndGoAndThePoolShrinksToItsFloor) {
  ASSERT_TRUE(HeapLibraryStart());
  EXPECT_EQ(PoolCreate(24, 0, 0), nullptr);
  Pool* const pool = PoolCreate(24, 0, kFixedSizeBlocks);
  ASSERT_NE(pool, nullptr);
  PoolSetFloor(pool, kFloor);
  std::vector<void*> blocks;
  for (int i = 0; i < 20000; ++i) {
    void* block = PoolAllocate(pool);
    ASSERT_NE(block, nullptr);
    std::memset(block, i, 24);
    blocks.push_back(block);
  }
  EXPECT_EQ(std::set(blocks.begin(), blocks.end()).size(), blocks.size());
  const PoolInfo full = InfoOf(pool);
  EXPECT_EQ(full.blocksInUse, 20000);
  EXPECT_GE(full.bytesHeld, 20000 * 24);
  EXPECT_EQ(reinterpret_cast<const DWORD*>(&full)[4], kFloor);  // the fifth word

  for (void* block : blocks) LibraryFree(block);
  PoolShrink(pool);
  const PoolInfo shrunk = InfoOf(pool);
  EXPECT_EQ(shrunk.blocksInUse, 0);
  EXPECT_GE(shrunk.bytesHeld, kFloor);
  EXPECT_LT(shrunk.bytesHeld, full.bytesHeld);
  EXPECT_LT(shrunk.bytesHeld, kFloor + full.bytesHeld / full.chunks);
  PoolDestroy(pool);
}

TEST(PoolHeap, OneFreeAndOneReallocateServeEveryPool) {
  Pool* const pool = PoolCreate(40, 0, kFixedSizeBlocks);
  char* fixed = static_cast<char*>(PoolAllocate(pool));
  std::strcpy(fixed, "kept when it moves");
  char* moved = static_cast<char*>(LibraryReallocate(fixed, 400));
  ASSERT_NE(moved, nullptr);
  EXPECT_STREQ(moved, "kept when it moves");
  EXPECT_EQ(InfoOf(pool).blocksInUse, 0);
  moved = static_cast<char*>(LibraryReallocate(moved, 4000));
  EXPECT_STREQ(moved, "kept when it moves");
  LibraryFree(moved);
  LibraryFree(nullptr);

  const auto* zeroed = static_cast<const unsigned char*>(LibraryAllocateZeroed(64));
  EXPECT_TRUE(std::all_of(zeroed, zeroed + 64, [](unsigned char byte) { return byte == 0; }));
  LibraryFree(const_cast<unsigned char*>(zeroed));
  PoolDestroy(pool);

  // The object heap of the host session is its own.
  void* object = ObjectAllocate(16);
  EXPECT_EQ(*static_cast<const char*>(object), 0);
  ObjectFree(object);
}

TEST(PoolHeap, TheDefaultPoolKeepsItsFloorInReserveForHardTimes) {
  Pool* const heap = HeapDefaultPool();
  PoolSetFloor(heap, 0x100000);
  EXPECT_EQ(InfoOf(heap).floor, 0x100000);
  PoolShrink(heap);
  EXPECT_TRUE(LibraryOutOfMemory());
  EXPECT_FALSE(LibraryOutOfMemory());
  PoolSetFloor(heap, 0x100000);
}

}  // namespace
}  // namespace q7heap
