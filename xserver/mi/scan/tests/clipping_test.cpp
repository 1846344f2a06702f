// What a figure paints inside a small part of a drawable must not depend on how much of the drawable the painter can
// see: the converters skip what lies out of sight, and that must change nothing within it.
#include <random>

#include "xserver/mi/scan/tests/canvas.h"

namespace xserver {
namespace {

// Figures and strokes come from a generator that starts from the same seed in each run. A figure
// can reach well outside the 64 pixel canvas, so that edges, caps and joins are cut by the canvas
// as well as by the window.
class ClippedFigures : public ::testing::Test {
 protected:
  int Between(int low, int high) { return low + static_cast<int>(random_() % static_cast<unsigned>(high - low + 1)); }
  std::vector<Offset> AnyPoints() {
    std::vector<Offset> points(static_cast<std::size_t>(Between(1, 5)));
    for (Offset& point : points) point = {Between(-40, 100), Between(-40, 100)};
    return points;
  }
  std::vector<ArcRec> AnyArcs() {
    std::vector<ArcRec> arcs(static_cast<std::size_t>(Between(1, 3)));
    for (ArcRec& arc : arcs) {
      arc = {static_cast<std::int16_t>(Between(-60, 40)),       static_cast<std::int16_t>(Between(-60, 40)),
             static_cast<std::uint16_t>(Between(0, 120)),       static_cast<std::uint16_t>(Between(0, 120)),
             static_cast<std::int16_t>(Between(-23040, 23040)), static_cast<std::int16_t>(Between(-25000, 25000))};
    }
    return arcs;
  }
  Stroke AnyStroke() {
    // One width in four is 0, 1 or 2; the rest go from 3 to 40.
    return {Between(0, 3) == 0 ? Between(0, 2) : Between(3, 40),
            static_cast<LineStyle>(Between(0, 2)),
            static_cast<CapStyle>(Between(0, 3)),
            static_cast<JoinStyle>(Between(0, 2)),
            dashes_,
            Between(0, 30),
            Between(0, 1) == 1};
  }

  // The window's part of the whole drawable's picture, and the window's own.
  template <class Draw>
  void ExpectSameInside(const BoxRec& window, Draw draw, const std::string& what) {
    // The window must lie inside the default canvas, as Row does not check its range.
    Canvas whole;
    Canvas part{window};
    draw(whole);
    draw(part);
    for (int y = window.y1; y < window.y2; ++y) {
      // Rows are compared by mark, so a pixel in the wrong ink fails too. A failure leaves this
      // helper alone, and the caller goes on to its next figure.
      ASSERT_EQ(part.Row(y, window.x1, window.x2), whole.Row(y, window.x1, window.x2)) << what << " row " << y;
    }
  }

  static constexpr int kRounds = 300;
  // An odd number of entries, so that dash and gap change roles from one round of the list to the
  // next.
  const std::uint8_t dashes_[3] = {5, 2, 9};
  std::mt19937 random_{7};
};

TEST_F(ClippedFigures, PaintTheSamePixelsInsideAnyWindow) {
  for (int round = 0; round < kRounds; ++round) {
    const int x = Between(0, 40);
    const int y = Between(0, 40);
    // A corner at 40 leaves a size of 1 to 24, so the window is never empty and stays inside the
    // canvas.
    const BoxRec window = BoxAt(x, y, Between(1, Canvas::kSide - x), Between(1, Canvas::kSide - y));
    const std::string what = "round " + std::to_string(round);
    const auto points = AnyPoints();
    const auto arcs = AnyArcs();
    const Stroke stroke = AnyStroke();
    const auto shape = static_cast<PolyShape>(Between(0, 2));
    const auto rule = static_cast<FillRule>(Between(0, 1));
    const auto mode = static_cast<ArcMode>(Between(0, 1));

    ExpectSameInside(
        window, [&](Canvas& canvas) { ScanPolygon(canvas, points, shape, rule); }, what + " polygon");
    ExpectSameInside(
        window, [&](Canvas& canvas) { ScanThinLine(canvas, points, stroke.cap); }, what + " thin");
    ExpectSameInside(
        window,
        [&](Canvas& canvas) {
          // Width 0 without dashes is left to the thin line above.
          if (stroke.Dashed()) return ScanDashedLine(canvas, points, stroke);
          if (stroke.width > 0) ScanWideLine(canvas, points, stroke);
        },
        what + " wide");
    ExpectSameInside(
        window, [&](Canvas& canvas) { ScanFilledArcs(canvas, arcs, mode); }, what + " filled arcs");
    ExpectSameInside(
        window, [&](Canvas& canvas) { ScanArcOutlines(canvas, arcs, stroke); }, what + " arcs");
  }
}

}  // namespace
}  // namespace xserver
