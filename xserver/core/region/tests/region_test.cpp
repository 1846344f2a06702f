/*
 * Checks region arithmetic against a second model, a 24 by 24 bitmap on which union, intersection
 * and difference are plain bit operations. The randomized tests draw small box lists and compare
 * each region result with the one box list that its bitmap allows. The last two tests pin by hand
 * what the bitmap cannot show: coordinate limits, boxes without area and the extents of empty
 * results.
 */
#include "xserver/core/region/region.h"

#include <gtest/gtest.h>

#include <bitset>
#include <random>

namespace xserver {
namespace {

constexpr int kSide = 24;
using Pixels = std::bitset<kSide * kSide>;

Pixels PixelsOf(std::span<const BoxRec> boxes) {
  Pixels pixels;
  for (const BoxRec& box : boxes) {
    for (int y = box.y1; y < box.y2; ++y) {
      for (int x = box.x1; x < box.x2; ++x) pixels.set(y * kSide + x);
    }
  }
  return pixels;
}

// The one banded list that describes the pixels, worked out row by row.
std::vector<BoxRec> CanonicalBoxes(const Pixels& pixels) {
  // The right shift drops the rows above y and the left shift drops those below it. The row ends
  // up in the top 24 bits whatever y was, so two rows compare directly.
  const auto row = [&](int y) { return (pixels >> (y * kSide)) << (kSide * (kSide - 1)); };
  std::vector<BoxRec> boxes;
  for (int top = 0, bottom = 1; top < kSide; top = bottom++) {
    while (bottom < kSide && row(bottom) == row(top)) ++bottom;
    // The inner loop stops on a clear pixel or at the edge, and ++x steps past it. Pixels 2 to 4
    // give left 2 and x 5, a box with an exclusive right edge.
    for (int x = 0; x < kSide; ++x) {
      const int left = x;
      while (x < kSide && pixels[top * kSide + x]) ++x;
      if (x > left) boxes.push_back(MakeBox(left, top, x, bottom));
    }
  }
  return boxes;
}

void ExpectHolds(const RegionRec& region, const Pixels& pixels) {
  const auto expected = CanonicalBoxes(pixels);
  ASSERT_TRUE(std::ranges::equal(region.Boxes(), expected));
  ASSERT_EQ(region.Empty(), expected.empty());
  if (expected.empty()) return;
  BoxRec extents = expected.front();
  for (const BoxRec& box : expected) extents = BoundingBox(extents, box);
  ASSERT_EQ(region.Extents(), extents);
}

class RandomRegions : public ::testing::Test {
 protected:
  int Below(int limit) { return static_cast<int>(random_() % limit); }
  // A corner is at most 11 and a size 1 to 12, so a box ends by 23 and is never empty. One past
  // the edge would spill into the next row of the bitmap.
  BoxRec AnyBox() { return BoxAt(Below(kSide / 2), Below(kSide / 2), 1 + Below(kSide / 2), 1 + Below(kSide / 2)); }
  std::vector<BoxRec> AnyBoxes() {
    std::vector<BoxRec> boxes(Below(7));
    for (BoxRec& box : boxes) box = AnyBox();
    return boxes;
  }

  static constexpr int kRounds = 1500;
  // The fixed seed makes a failing round come back on the next run.
  std::mt19937 random_{1};
};

TEST_F(RandomRegions, SetOperationsAgreeWithPixelSets) {
  // A failed ASSERT inside ExpectHolds leaves only that helper, so HasFailure is what ends the
  // rounds.
  for (int round = 0; round < kRounds && !HasFailure(); ++round) {
    const auto first = AnyBoxes();
    const auto second = AnyBoxes();
    bool overlapped = false;
    const auto a = RegionRec::FromBoxes(first, &overlapped);
    const auto b = RegionRec::FromBoxes(second);

    std::size_t area = 0;
    for (const BoxRec& box : first) area += box.Width() * box.Height();
    // The areas add up to more than the distinct pixels only if some pixel is covered twice: two 2
    // by 2 boxes sharing one pixel give 8 against 7.
    EXPECT_EQ(overlapped, area != PixelsOf(first).count());

    ExpectHolds(a, PixelsOf(first));
    ExpectHolds(RegionRec{a} |= b, PixelsOf(first) | PixelsOf(second));
    ExpectHolds(RegionRec{a} &= b, PixelsOf(first) & PixelsOf(second));
    ExpectHolds(RegionRec{a} -= b, PixelsOf(first) & ~PixelsOf(second));
    ExpectHolds(miInverse(a, BoxAt(0, 0, kSide, kSide)), ~PixelsOf(first));
    ExpectHolds(miSubtract(a, a), {});
  }
}

TEST_F(RandomRegions, QueriesAgreeWithPixelSets) {
  for (int round = 0; round < kRounds && !HasFailure(); ++round) {
    const auto region = RegionRec::FromBoxes(AnyBoxes());
    const Pixels pixels = PixelsOf(region.Boxes());
    const BoxRec box = AnyBox();
    const Pixels asked = PixelsOf({&box, 1});
    const Pixels common = pixels & asked;
    EXPECT_EQ(miRectIn(region, box), common.none() ? RectIn::Out : common == asked ? RectIn::In : RectIn::Part);
    EXPECT_EQ(miPointInRegion(region, box.x1, box.y1).has_value(), pixels[box.y1 * kSide + box.x1]);

    std::vector<Span> spans;
    // The spans go in bottom row first, yet the clipped ones must come out by ascending y unless
    // the region is a single box.
    for (int y = box.y2 - 1; y >= box.y1; --y) spans.push_back({box.x1, y, box.Width()});
    std::vector<BoxRec> clipped;
    for (const Span& span : miClipSpans(region, spans, false)) clipped.push_back(BoxAt(span.x, span.y, span.width, 1));
    EXPECT_EQ(PixelsOf(clipped), common);
    EXPECT_TRUE(region.BoxCount() == 1 || std::ranges::is_sorted(clipped, {}, &BoxRec::y1));
  }
}

TEST_F(RandomRegions, CopyOrderNeverOverwritesAnUnreadBox) {
  for (int round = 0; round < kRounds; ++round) {
    const auto region = RegionRec::FromBoxes(AnyBoxes());
    const Offset shift{Below(9) - 4, Below(9) - 4};
    const auto order = BoxesInCopyOrder(region.Boxes(), shift);
    for (std::size_t i = 0; i < order.size(); ++i) {
      for (std::size_t later = i + 1; later < order.size(); ++later) {
        // Where a box lands must not touch the source of a box that is still to be copied.
        ASSERT_FALSE(MoveBox(order[i], shift).Overlaps(order[later]));
      }
    }
  }
}

TEST(Region, TranslationStopsAtTheCoordinateLimits) {
  const auto region = RegionRec::FromBoxes({{0, 0, 10, 10}, {20, 0, 30, 10}});
  EXPECT_TRUE(region.Translated(40000, 0).Empty());
  // The first box would end at 32772 and is cut at 32767; the second would start at 32782 and
  // vanishes.
  EXPECT_EQ(region.Translated(32762, 0), RegionRec({32762, 0, 32767, 10}));
  // The lower limit is -32767: the second box would span -32772 to -32762 and loses its left part.
  EXPECT_EQ(region.Translated(-32792, 0), RegionRec({-32767, 0, -32762, 10}));
  EXPECT_EQ(miFindMaxBand(region.Translated(5, -5)), 2u);
}

TEST(Region, DegenerateBoxes) {
  RegionRec region{{5, 0, 5, 10}};
  EXPECT_TRUE(region.Empty());
  // Reset keeps a box without width that the constructor turned into an empty region. Union then
  // drops it, while intersection keeps it where it lies inside the other box.
  region.Reset({5, 0, 5, 10});
  EXPECT_FALSE(region.Empty());
  EXPECT_EQ(miUnion(region, RegionRec({20, 0, 30, 5})), RegionRec({20, 0, 30, 5}));
  const RegionRec across = miIntersect(region, RegionRec({0, 0, 10, 10}));
  EXPECT_FALSE(across.Empty());
  EXPECT_EQ(across.Extents(), (BoxRec{5, 0, 5, 10}));
  EXPECT_TRUE(miIntersect(region, RegionRec({6, 0, 10, 10})).Empty());

  // Equal regions have equal extents, and an emptied region keeps its corner.
  RegionRec emptied{{3, 4, 10, 10}};
  emptied.Clear();
  EXPECT_TRUE(emptied.Empty());
  EXPECT_NE(emptied, RegionRec{});

  // So does a region that an operation empties: the first operand's corner stays, with no width and no height.
  const auto pair = RegionRec::FromBoxes({{2, 3, 10, 10}, {20, 3, 30, 10}});
  const auto corner = [](const RegionRec& result) {
    EXPECT_TRUE(result.Empty());
    return result.Extents();
  };
  EXPECT_EQ(corner(miIntersect(pair, RegionRec({40, 40, 50, 50}))), (BoxRec{2, 3, 2, 3}));
  // This box lies in the gap between the pair, inside their extents, so comparing extents alone
  // would not find the result empty.
  EXPECT_EQ(corner(miIntersect(pair, RegionRec({12, 0, 18, 20}))), (BoxRec{2, 3, 2, 3}));
  EXPECT_EQ(corner(miSubtract(pair, RegionRec({0, 0, 40, 40}))), (BoxRec{2, 3, 2, 3}));
  EXPECT_EQ(corner(miSubtract(pair, pair)), (BoxRec{2, 3, 2, 3}));
  EXPECT_EQ(corner(miSubtract(pair, RegionRec::FromBoxes({{0, 0, 15, 12}, {18, 0, 40, 12}}))), (BoxRec{2, 3, 2, 3}));
  EXPECT_EQ(corner(miInverse(RegionRec({0, 0, 40, 40}), {5, 6, 9, 9})), (BoxRec{5, 6, 5, 6}));
  // The corner is clamped too: 2 + 40000 becomes 32767, and 3 + 5 gives 8.
  EXPECT_EQ(corner(pair.Translated(40000, 5)), (BoxRec{32767, 8, 32767, 8}));
  EXPECT_EQ(corner(pair.Translated(-5, -40000)), (BoxRec{-3, -32767, -3, -32767}));

  // The rectangle without width adds nothing, and 32000 + 60000 is cut to 32767.
  const Rect rects[] = {{1, 1, 0, 5}, {32000, 0, 60000, 1}};
  EXPECT_EQ(miRectsToRegion(rects), RegionRec({32000, 0, 32767, 1}));
}

}  // namespace
}  // namespace xserver
