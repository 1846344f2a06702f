#include "terminal/input/printing/layout/page_margins.h"

#include <gtest/gtest.h>

namespace terminal {
namespace {

TEST(PageMargins, MarginsInTwipsBecomeWholePixelsCutTowardsTheEdge) {
  struct Case {
    int dotsPerInch;
    int twips;
    int pixels;
  };
  const Case kCases[] = {
      {600, 1440, 600},      // one inch
      {300, 1439, 299},      // just short of an inch is not rounded up to it
      {96, 1000, 66},        // 66.67
      {1200, 32767, 27305},  // the widest margin, 27305.8
      {600, 0, 0},          {0, 1440, 0},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(MarginPixels(c.dotsPerInch, c.twips), c.pixels) << c.dotsPerInch << " " << c.twips;
}

TEST(PageMargins, TheAreaLiesInsideTheMarginsLessTheUnprintableBorder) {
  // Letter paper at 600 dpi with a border of a quarter inch.
  const PhysicalPage paper{5100, 6600, 150, 150};
  const PageEdges inch = ComputePageEdges({600, 600, 600, 600}, paper);
  EXPECT_EQ(inch.top, 450);
  EXPECT_EQ(inch.left, 450);
  EXPECT_EQ(inch.right, 5100 - 150 - 600);
  EXPECT_EQ(inch.bottom, 6600 - 150 - 600);
  // A margin narrower than the border starts at the printable area's edge, not as far inside it.
  const PageEdges narrow = ComputePageEdges({100, 50, 0, 0}, paper);
  EXPECT_EQ(narrow.top, 0);
  EXPECT_EQ(narrow.left, 0);
  EXPECT_EQ(narrow.right, 4950);
}

}  // namespace
}  // namespace terminal
