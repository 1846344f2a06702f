// The measurements of the Windows display that the server keeps, taken on the test machine's display.
#include "xserver/gdi/display/display_metrics.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace xserver {
namespace {

TEST(DisplayMetrics, ADisplayWithoutAColourCountCountsTheColoursOfItsDepth) {
  const DisplayMetrics metrics = ComputeDisplayMetrics();
  const HDC display = GetDC(nullptr);
  const int reported = GetDeviceCaps(display, NUMCOLORS);
  ReleaseDC(nullptr, display);
  const int depth = metrics.planes * metrics.bitsPerPixel;
  ASSERT_GT(depth, 0);
  if (reported != -1) GTEST_SKIP() << "the display counts its colours: " << reported;
  // A depth of 32 would not fit the count; its colours are those of its 24 bits of colour.
  EXPECT_EQ(metrics.colors, 1 << std::min(depth, 24)) << "depth " << depth;
  EXPECT_GT(metrics.colors, 0);
}

TEST(DisplayMetrics, ARecomputationOfTheSameDisplayIsNoChange) {
  UpdateWorkArea();
  EXPECT_FALSE(WorkAreaChanged());
  EXPECT_EQ(Display().screenSize.x, GetSystemMetrics(SM_CXSCREEN));
}

}  // namespace
}  // namespace xserver
