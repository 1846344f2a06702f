#include "xserver/companions/zttc32/free_resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "base/win/handles.h"
#include "base/win/module.h"
#include "testing/temp_folder.h"

namespace zttc32 {
namespace {

class FreeResources : public testing::Test {
 protected:
  void SetUp() override {
    library_ = LoadLibraryA(testing::ToWindowsPath(testing::DistPath(kLibrary)).c_str());
    ASSERT_NE(library_, nullptr);
    freeResources_ = win::FindExport<FreeResourcesFunction>(library_, kFreeResourcesEntry);
    freeSpace_ = win::FindExport<FreeSpaceFunction>(library_, kFreeSpaceEntry);
    ASSERT_NE(freeResources_, nullptr);
    ASSERT_NE(freeSpace_, nullptr);
  }
  void TearDown() override {
    if (library_) FreeLibrary(library_);
  }

  HMODULE library_ = nullptr;
  FreeResourcesFunction* freeResources_ = nullptr;
  FreeSpaceFunction* freeSpace_ = nullptr;
};

TEST_F(FreeResources, AreAPercentageOfAKnownKind) {
  for (const UINT kind : {kSystemResources, kGdiResources, kUserResources}) EXPECT_LE(freeResources_(kind), 100u);
  EXPECT_EQ(freeResources_(kUserResources + 1), 0u);
}

// The quota is 10000 handles of each kind; 2000 more brushes take a fifth of it.
TEST_F(FreeResources, BrushesTakeTheirShareOfTheGdiQuota) {
  const win::Brush probe{CreateSolidBrush(RGB(1, 2, 3))};
  if (GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS) == 0) GTEST_SKIP() << "this system counts no GDI handles";
  const UINT before = freeResources_(kGdiResources);
  const UINT userBefore = freeResources_(kUserResources);
  std::vector<win::Brush> brushes;
  for (int i = 0; i < 2000; ++i) brushes.emplace_back(CreateSolidBrush(RGB(i % 256, i / 256, 0)));
  const UINT after = freeResources_(kGdiResources);
  EXPECT_GE(before - after, 19u);
  EXPECT_LE(before - after, 21u);
  EXPECT_EQ(freeResources_(kUserResources), userBefore);
  EXPECT_EQ(freeResources_(kSystemResources), std::min(after, userBefore));
}

TEST_F(FreeResources, FreeSpaceIsWhatCanStillBeCommitted) {
  MEMORYSTATUSEX memory{sizeof memory};
  ASSERT_TRUE(GlobalMemoryStatusEx(&memory));
  const DWORD space = freeSpace_(0);
  EXPECT_GT(space, 0u);
  EXPECT_LE(space, memory.ullTotalPageFile);
}

}  // namespace
}  // namespace zttc32
