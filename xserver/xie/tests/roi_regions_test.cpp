// Regions of interest built from rectangles: how a store grows, and edges at the end of the coordinate range.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "xserver/xie/elements/roi.h"

namespace xserver::xie {
namespace {

// A full store grows by its count while it is small, so that appends stay amortised, and then by 250 boxes.
TEST(RoiRegions, AFullStoreDoublesUpTo500BoxesAndThenGrowsBy250) {
  const struct {
    size_t count;
    size_t capacityAfter;
  } kCases[] = {{1, 2}, {64, 128}, {500, 1000}, {501, 751}, {2000, 2250}};
  for (const auto& c : kCases) {
    std::unique_ptr<RoiRegion> region = RoiRegionCreate(nullptr, 2);
    ASSERT_NE(region, nullptr);
    ASSERT_EQ(region->store, RoiStore::Boxes);
    std::vector<RoiBox>{}.swap(region->boxes);
    region->boxes.reserve(c.count);
    for (size_t i = 0; i < c.count; ++i) ASSERT_TRUE(RoiRegionAppend(*region, {0, int32_t(i), 1, int32_t(i) + 1}));
    ASSERT_EQ(region->boxes.capacity(), c.count) << "the store is full";
    ASSERT_TRUE(RoiRegionAppend(*region, {0, -2, 1, -1}));
    EXPECT_EQ(region->boxes.capacity(), c.capacityAfter) << c.count << " boxes";
    EXPECT_EQ(region->Count(), c.count + 1);
  }
}

// The far edge of a rectangle that reaches past the largest coordinate stays there instead of wrapping round to
// a negative edge, which would turn it into an empty box left of its start.
TEST(RoiRegions, AFarEdgeBeyondTheCoordinateRangeStaysAtItsEnd) {
  constexpr int32_t kLast = std::numeric_limits<int32_t>::max();
  const RoiBox box = RoiBoxOf({.x = kLast - 10, .y = 5, .width = 100, .height = 0xFFFFFFFFu});
  EXPECT_EQ(box.x1, kLast - 10);
  EXPECT_EQ(box.x2, kLast);
  EXPECT_EQ(box.y1, 5);
  EXPECT_EQ(box.y2, kLast);
  const RoiBox plain = RoiBoxOf({.x = -3, .y = 2, .width = 4, .height = 1});
  EXPECT_EQ(plain.x2, 1);
  EXPECT_EQ(plain.y2, 3);
}

}  // namespace
}  // namespace xserver::xie
