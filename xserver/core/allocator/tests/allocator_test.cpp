// The allocator's routing, sizes, floors and failure rule, over a heap library that records its calls.
#include "xserver/core/allocator/allocator.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace testing {
namespace {

using namespace xserver;

// What the allocator asked of the library, one line a call.
std::vector<std::string> calls;
// Each main-heap allocation counts this down, even below zero, so a test sets it right before the
// calls that are to fail.
int failuresLeft = 0;      // of main-heap allocations
int outOfMemoryHelps = 0;  // how often the handler frees something
// Handed out in a ring: the 65th request gets the first block again.
alignas(16) char blocks[64][512];
int nextBlock = 0;
// What SetFloor writes here, ReadInfo gives back, so the allocator can compare a new floor with
// the present one.
uint32_t floors[8] = {};
// Only the addresses matter: they are the pool handles, and the offset of one is its number, with
// 0 for the main heap.
char pools[8];

void Note(const std::string& call) { calls.push_back(call); }
void* Block() { return blocks[nextBlock++ % 64]; }
int PoolNumber(PoolHandle pool) { return static_cast<int>(static_cast<char*>(pool) - pools); }
std::string Name(PoolHandle pool) { return pool == &pools[0] ? "main" : "pool" + std::to_string(PoolNumber(pool)); }

int poolsMade = 0;

constexpr HeapLibrary kRecording{
    [] { return Note("start"), true; },
    [] { Note("prepare exit"); },
    [](uint32_t size, uint32_t reserved, uint32_t flags) -> PoolHandle {
      Note("create " + std::to_string(size) + " " + std::to_string(reserved) + " " + std::to_string(flags));
      // Counting up first keeps slot 0 for the main heap, so the first pool made is pool1.
      return &pools[++poolsMade];
    },
    [](PoolHandle pool) { Note("destroy " + Name(pool)); },
    [](PoolHandle pool, uint32_t bytes) {
      floors[PoolNumber(pool)] = bytes;
      Note("floor " + Name(pool) + " " + std::to_string(bytes));
    },
    [](PoolHandle pool) { Note("shrink " + Name(pool)); },
    [](PoolHandle pool, PoolInfo& info) {
      info = {};
      info[kPoolInfoFloor] = floors[PoolNumber(pool)];
      return true;
    },
    [](PoolHandle pool) { return Note("block " + Name(pool)), Block(); },
    [](uint32_t code) { Note("end " + std::to_string(code)); },
    []() -> PoolHandle { return &pools[0]; },
    [](size_t size) -> void* {
      Note("allocate " + std::to_string(size));
      return failuresLeft-- > 0 ? nullptr : Block();
    },
    [](void*) { Note("free"); },
    [](void* block, size_t size) {
      Note(std::string("reallocate ") + (block ? "block " : "null ") + std::to_string(size));
      return Block();
    },
    [](size_t size) { return Note("zeroed " + std::to_string(size)), Block(); },
    [] { return Note("out of memory"), outOfMemoryHelps-- > 0; },
};

// Puts the recording library in place before the pools are set up, so the log of each test starts
// with the start-up calls. Afterwards the bound library is started again, so that later
// allocations do not reach the recorder.
struct Allocator : Test {
  Allocator() {
    UseHeapLibrary(&kRecording);
    calls.clear();
    poolsMade = 0;
    failuresLeft = outOfMemoryHelps = 0;
    InitMemoryPools();
  }
  ~Allocator() override {
    UseHeapLibrary(nullptr);
    InitMemoryPools();
    allocatorHooks = {};
  }

  // Empties the log as well, so each expectation covers just the calls made since the one before.
  std::vector<std::string> Calls() { return std::exchange(calls, {}); }
};

using Lines = std::vector<std::string>;

TEST_F(Allocator, StartsTheLibraryWithAFloorUnderTheMainHeap) {
  // 1048576 is kMainHeapFloor, 0x100000.
  EXPECT_EQ(Calls(), (Lines{"start", "floor main 1048576"}));
  FreeMemoryPools();
  EXPECT_EQ(Calls(), (Lines{"prepare exit", "end 0"}));
}

// Sizes go up to a multiple of 4: 5 becomes 8, 10 becomes 12 and 13 becomes 16. The negative size
// and the null block leave no line in the log; the single "free" comes from the size of 0.
TEST_F(Allocator, SizesAreRoundedAndZeroCountsAsFour) {
  Calls();
  EXPECT_NE(Xalloc(0), nullptr);
  Xalloc(5);
  Xcalloc(0);
  void* block = Xrealloc(nullptr, 10);
  Xrealloc(block, 13);
  EXPECT_EQ(Xrealloc(block, -1), nullptr);
  EXPECT_EQ(Xrealloc(block, 0), nullptr);
  Xfree(nullptr);
  EXPECT_EQ(Calls(),
            (Lines{"allocate 4", "allocate 8", "zeroed 4", "reallocate null 12", "reallocate block 16", "free"}));
}

TEST_F(Allocator, OnlyTheSizeOfAPoolComesFromIt) {
  const PoolHandle pool = CreateSizeClassPool(24, 0x20000, "Test");
  // 256 is one above kLargestPooledSize, so the main heap's handle comes back and no pool is made.
  EXPECT_EQ(CreateSizeClassPool(256, 0x20000, "Big"), &pools[0]);
  // The lower floor changes nothing and the higher one takes effect, which leaves 0x40000. Neither
  // call makes a second pool.
  CreateSizeClassPool(24, 0x10000, "Again");
  CreateSizeClassPool(24, 0x40000, "Again");
  Calls();
  Xalloc(24);
  // The size asked for decides, before rounding: 23 is rounded to 24, yet comes from the main
  // heap.
  Xalloc(23);
  Xalloc(300);
  EXPECT_EQ(Calls(), (Lines{"block pool1", "allocate 24", "allocate 300"}));
  EXPECT_EQ(floors[PoolNumber(pool)], 0x40000);

  CompactMemoryPools();
  EXPECT_EQ(Calls(), (Lines{"shrink main", "shrink pool1"}));
  FreeMemoryPools();
  EXPECT_EQ(Calls(), (Lines{"prepare exit", "destroy pool1", "end 0"}));
  // What is freed after the last call is left to the system.
  Xfree(blocks[0]);
  EXPECT_EQ(Calls(), Lines{});
}

TEST_F(Allocator, AFailureIsTriedAgainWhileTheLibraryFreesMemory) {
  Calls();
  // Two failures make two calls of the handler, and the third attempt succeeds. Once the handler
  // reports that it freed nothing, as in the second half, there is no further attempt and the
  // result is null.
  failuresLeft = 2;
  outOfMemoryHelps = 5;
  EXPECT_NE(Xalloc(8), nullptr);
  EXPECT_EQ(Calls(), (Lines{"allocate 8", "out of memory", "allocate 8", "out of memory", "allocate 8"}));
  failuresLeft = 1;
  outOfMemoryHelps = 0;
  EXPECT_EQ(Xalloc(8), nullptr);
}

TEST_F(Allocator, AFailureWhereAllocationsMayNotFailEndsTheServer) {
  // The hook throws in place of ending the process, which lets the test observe it.
  allocatorHooks.ReportOutOfMemory = [] { throw std::runtime_error("ended"); };
  failuresLeft = 1;
  EXPECT_THROW(XNFalloc(8), std::runtime_error);
  failuresLeft = 1;
  {
    // The rule holds for the guard's scope: the same failure after the closing brace gives null
    // again.
    const NoFailAllocations noFail;
    EXPECT_THROW(Xalloc(8), std::runtime_error);
  }
  failuresLeft = 1;
  EXPECT_EQ(Xalloc(8), nullptr);
}

}  // namespace
}  // namespace testing
