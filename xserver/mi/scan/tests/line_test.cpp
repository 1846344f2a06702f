/*
 * Paints polygons and thin, wide and dashed lines into a Canvas and compares the pixels with
 * figures worked out independently. Thin lines are held against the midpoint walk, once step by
 * step and once through the closed form in MidpointPixel, which can start anywhere along a very
 * long line. Wide and dashed lines are mostly held against depths built from DepthInStrip, where a
 * minimum cuts shapes with one another and a maximum joins them. Fixed cases add rows, boxes and
 * clip results that can be checked by hand.
 */
#include <cmath>
#include <numbers>
#include <random>

#include "xserver/mi/scan/tests/canvas.h"

namespace xserver {
namespace {

using Points = std::vector<Offset>;

// How deep a point lies in the rectangle of that width along a segment, between two distances from its start.
double DepthInStrip(double x, double y, Offset from, Offset to, double width, double begin, double end) {
  // The points must differ, since the length divides. Both projections are in pixels, and the
  // nearest of the four edges gives the depth. An end of 1e9 is cut to one width past the segment.
  const Offset run = to - from;
  const double length = std::hypot(run.x, run.y);
  const double along = ((x - from.x) * run.x + (y - from.y) * run.y) / length;
  const double across = ((x - from.x) * run.y - (y - from.y) * run.x) / length;
  return std::min({width / 2 - std::abs(across), along - begin, std::min(end, length + width) - along});
}

double Distance(Offset a, Offset b) { return std::hypot(a.x - b.x, a.y - b.y); }

class RandomFigures : public ::testing::Test {
 protected:
  int Between(int low, int high) { return low + static_cast<int>(random_() % static_cast<unsigned>(high - low + 1)); }
  // The points are distinct, so the range needs at least as many places as points or the loop
  // would not end.
  Points AnyPoints(std::size_t count, int low = -10, int high = 74) {
    Points points;
    while (points.size() < count) {
      const Offset point{Between(low, high), Between(low, high)};
      if (std::ranges::find(points, point) == points.end()) points.push_back(point);
    }
    return points;
  }

  static constexpr int kRounds = 200;
  std::mt19937 random_{2};
};

TEST(Polygon, LeavesOutItsBottomRowAndRightEdge) {
  for (const PolyShape shape : {PolyShape::Convex, PolyShape::Complex}) {
    Canvas canvas;
    ScanPolygon(canvas, Points{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, shape, FillRule::EvenOdd);
    EXPECT_TRUE(canvas.ShowsBox({0, 0, 10, 10}));

    Canvas halves;
    // Two triangles share the diagonal from (40, 2) to (3, 31); its pixels must fall to exactly
    // one of them, leaving neither gap nor overlap.
    ScanPolygon(halves, Points{{3, 2}, {40, 2}, {3, 31}}, shape, FillRule::EvenOdd);
    ScanPolygon(halves, Points{{40, 31}, {40, 2}, {3, 31}}, shape, FillRule::EvenOdd);
    EXPECT_TRUE(halves.ShowsBox({3, 2, 40, 31}));
    EXPECT_FALSE(halves.Overlapped());
  }
}

TEST_F(RandomFigures, PolygonsFollowTheirFillRule) {
  for (int round = 0; round < kRounds; ++round) {
    const Points points = AnyPoints(7);
    const FillRule rule = round % 2 ? FillRule::Winding : FillRule::EvenOdd;
    Canvas canvas;
    ScanPolygon(canvas, points, PolyShape::Complex, rule);
    ASSERT_TRUE(canvas.Shows([&](double x, double y) {
      int winding = 0;
      Offset a = points.back();
      for (const Offset& b : points) {
        const double side = (b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y);
        // Counts the edges at or left of the pixel. An edge's top row belongs to it and its bottom
        // row does not, so a vertex the path passes through counts once and horizontal edges not
        // at all. A side of 0 counts, which puts pixels on a left edge inside and those on a right
        // edge outside.
        if (a.y <= y && y < b.y && side <= 0) ++winding;
        if (b.y <= y && y < a.y && side >= 0) --winding;
        a = b;
      }
      return (rule == FillRule::Winding ? winding : winding % 2) != 0 ? 1 : -1;
    }));
  }
}

TEST_F(RandomFigures, ClippedThinLinesTouchThePixelsOfTheMidpointWalk) {
  for (int round = 0; round < kRounds; ++round) {
    Points ends = AnyPoints(2);
    if (round % 2) ends = {{Between(-32000, 0), Between(-32000, 32000)}, {}};
    // Puts the middle of the line at (30, 30), so that it crosses the canvas however far away the
    // ends are: (-20000, 5000) is paired with (20060, -4940).
    if (round % 2) ends[1] = Offset{60, 60} - ends[0];
    Canvas canvas;
    ScanThinLine(canvas, ends, CapStyle::Butt);

    Canvas expected;
    const Offset run = ends[1] - ends[0];
    const Offset stepX{run.x < 0 ? -1 : 1, 0};
    const Offset stepY{0, run.y < 0 ? -1 : 1};
    const bool shallow = std::abs(run.x) > std::abs(run.y);
    // The braces choose the form of minmax that returns values; with two plain arguments it would
    // return references to temporaries.
    const auto [minor, major] = std::minmax({std::abs(run.x), std::abs(run.y)});
    Offset at = ends[0];
    // The error starts half a pixel short of the next minor step. For a run of 4 by 2 the first
    // step takes it from -4 to 0, so both coordinates move: (0, 0), (1, 1), (2, 1), (3, 2), (4,
    // 2).
    for (int step = 0, error = -major; step <= major; ++step) {
      if (expected.Bounds().Contains(at.x, at.y)) expected.PaintBox(Ink::Foreground, BoxAt(at.x, at.y, 1, 1));
      at = at + (shallow ? stepX : stepY);
      if ((error += 2 * minor) < 0) continue;
      at = at + (shallow ? stepY : stepX);
      error -= 2 * major;
    }
    ASSERT_EQ(canvas.Picture(), expected.Picture());
  }
}

// The pixel that the midpoint walk from `from` reaches after `step` steps along the major axis.
Offset MidpointPixel(Offset from, Offset to, std::int64_t step) {
  // Differences can pass 2^27 here, so their products need 64 bits.
  const std::int64_t dx = std::abs(std::int64_t{to.x} - from.x);
  const std::int64_t dy = std::abs(std::int64_t{to.y} - from.y);
  const bool shallow = dx > dy;
  const auto [minor, major] = std::minmax(dx, dy);
  // Rounds step * minor / major to the nearest whole, halves upwards, as the walk does: for 4 by
  // 2, step 1 gives (4 + 4) / 8 = 1 and step 2 gives 12 / 8 = 1. The two points must differ, or
  // major is 0.
  const std::int64_t across = (2 * step * minor + major) / (2 * major);
  const std::int64_t x = shallow ? step : across;
  const std::int64_t y = shallow ? across : step;
  return {static_cast<int>(from.x + (to.x < from.x ? -x : x)), static_cast<int>(from.y + (to.y < from.y ? -y : y))};
}

TEST_F(RandomFigures, ThinPolylinesCutToAnyBoxKeepThePixelsOfTheWholeLine) {
  const auto anyCoordinate = [&](int low, int high) {
    switch (Between(0, 3)) {
      case 0:
        return Between(low - 40000, low - 30000);
      case 1:
        return Between(high + 30000, high + (1 << 26));
      case 2:
        return Between(-(1 << 26), -(1 << 20));
      default:
        return Between(low - 20, high + 20);
    }
  };
  for (int round = 0; round < 20 * kRounds; ++round) {
    const BoxRec box = BoxAt(Between(-40, 40), Between(-40, 40), Between(1, 64), Between(1, 64));
    Points points(static_cast<std::size_t>(Between(2, 5)));
    for (Offset& point : points) {
      point = Between(0, 2) ? Offset{Between(box.x1 - 20, box.x2 + 20), Between(box.y1 - 20, box.y2 + 20)}
                            : Offset{anyCoordinate(box.x1, box.x2), anyCoordinate(box.y1, box.y2)};
    }
    if (round % 2) {
      // Far ends on both sides of a point near the box, so that the cuts are counted from either end.
      const Offset near{Between(box.x1 - 5, box.x2 + 5), Between(box.y1 - 5, box.y2 + 5)};
      // Small slopes make ties, where the walk steps in one direction only.
      const int scale = 1 << Between(10, 22);
      const Offset slope{Between(-8, 8), Between(-8, 8)};
      const int back = Between(1, 4);
      points = {near + Offset{slope.x * scale + Between(-2, 2), slope.y * scale},
                near - Offset{slope.x * scale * back, slope.y * scale * back + Between(-2, 2)}};
    }
    const CapStyle cap = round % 3 ? CapStyle::Butt : CapStyle::NotLast;
    Canvas canvas{box};
    ScanThinLine(canvas, points, cap);

    Canvas expected{box};
    const auto paint = [&](Offset pixel) {
      if (box.Contains(pixel.x, pixel.y)) expected.PaintBox(Ink::Foreground, BoxAt(pixel.x, pixel.y, 1, 1));
    };
    for (std::size_t i = 1; i < points.size(); ++i) {
      const Offset from = points[i - 1];
      const Offset to = points[i];
      const bool shallow = std::abs(std::int64_t{to.x} - from.x) > std::abs(std::int64_t{to.y} - from.y);
      const std::int64_t start = shallow ? from.x : from.y;
      const std::int64_t end = shallow ? to.x : to.y;
      // Only the steps whose major coordinate lies in the box can show.
      const std::int64_t low = shallow ? box.x1 : box.y1;
      const std::int64_t high = (shallow ? box.x2 : box.y2) - 1;
      // The steps that put the major coordinate in low to high. From -100 to 200 with a box of 0
      // to 63 these are 100 to 163, so last, which is excluded, is 164. For equal points last is
      // at most 0 and MidpointPixel is not called.
      const std::int64_t first = std::max<std::int64_t>(0, end >= start ? low - start : start - high);
      const std::int64_t last = std::min(std::abs(end - start), end >= start ? high - start + 1 : start - low + 1);
      for (std::int64_t step = first; step < last; ++step) paint(MidpointPixel(from, to, step));
    }
    // A closed line has already painted its last point as its first; two equal points are a dot
    // and follow the cap.
    const bool closed = points.back() == points.front() && points.size() > 2;
    if (cap != CapStyle::NotLast && !closed) paint(points.back());
    ASSERT_EQ(canvas.Picture(), expected.Picture()) << "round " << round;
  }
}

TEST(ThinLine, ClippingReportsWhatWasCutAway) {
  // This box takes in its far edges, so a cut end lies at 9. From (3, 3) to (6, 20) the cut at y =
  // 9 comes after 6 of 17 rows, so x is 3 + 18 / 17, rounded to 4.
  const ClipBox box{0, 0, 9, 9};
  struct Case {
    Offset start, end;
    ClipResult result;
    Offset clippedStart, clippedEnd;
    unsigned startClipped, endClipped;
  };
  using namespace outcode;
  const Case cases[] = {
      {{-5, 2}, {20, 2}, ClipResult::Accepted, {0, 2}, {9, 2}, kLeft, kRight},
      {{20, 2}, {-5, 2}, ClipResult::Accepted, {9, 2}, {0, 2}, kRight, kLeft},
      {{3, 3}, {6, 20}, ClipResult::Accepted, {3, 3}, {4, 9}, 0, kBelow},
      {{-3, -3}, {12, 12}, ClipResult::Accepted, {0, 0}, {9, 9}, kLeft | kAbove, kRight | kBelow},
      {{-20, -1}, {20, -10}, ClipResult::Rejected, {-20, -1}, {20, -10}, kLeft | kAbove, kRight | kAbove},
      // Cut at the left, the start is above the box too.
      {{-8, 5}, {5, -8}, ClipResult::Rejected, {-8, 5}, {5, -8}, kAbove, kAbove},
  };
  for (const Case& c : cases) {
    Offset start = c.start;
    Offset end = c.end;
    unsigned startClipped = 99;
    unsigned endClipped = 99;
    const ClipResult result =
        miClipThinLine(box, start, end, std::abs(end.x - start.x), std::abs(end.y - start.y), startClipped, endClipped,
                       Octant(start, end), Outcode(box, start), Outcode(box, end));
    EXPECT_EQ(result, c.result) << c.start.x << ',' << c.start.y;
    EXPECT_EQ(start, c.clippedStart) << c.start.x << ',' << c.start.y;
    EXPECT_EQ(end, c.clippedEnd) << c.start.x << ',' << c.start.y;
    EXPECT_EQ(startClipped, c.startClipped) << c.start.x << ',' << c.start.y;
    EXPECT_EQ(endClipped, c.endClipped) << c.start.x << ',' << c.start.y;
  }
}

TEST(ThinLine, PaintsEachJointOnceAndTheLastPointByTheCap) {
  Canvas closed;
  ScanThinLine(closed, Points{{1, 1}, {9, 1}, {9, 9}, {1, 1}}, CapStyle::Butt);
  EXPECT_FALSE(closed.Overlapped());

  Canvas canvas;
  ScanThinLine(canvas, Points{{0, 0}, {3, 0}}, CapStyle::NotLast);
  ScanThinLine(canvas, Points{{5, 0}, {5, 0}}, CapStyle::Butt);
  ScanThinLine(canvas, Points{{7, 0}, {7, 0}}, CapStyle::NotLast);
  EXPECT_EQ(canvas.Row(0, 0, 8), "###..#..");
}

TEST(WideLine, AxisAlignedCapsAndDots) {
  // A repeated end point must not disturb the cap. A dot with projecting caps is a square of the
  // line's width, and the empty box says that a butt dot paints nothing.
  const struct {
    Points points;
    CapStyle cap;
    BoxRec box;
  } cases[] = {
      {{{10, 10}, {30, 10}}, CapStyle::Butt, {10, 8, 30, 12}},
      {{{30, 10}, {10, 10}}, CapStyle::Projecting, {8, 8, 32, 12}},
      {{{10, 30}, {10, 10}, {10, 10}}, CapStyle::Projecting, {8, 8, 12, 32}},
      {{{10, 10}}, CapStyle::Projecting, {8, 8, 12, 12}},
      {{{10, 10}}, CapStyle::Butt, {}},
  };
  for (const auto& test : cases) {
    Canvas canvas;
    ScanWideLine(canvas, test.points, {.width = 4, .cap = test.cap});
    EXPECT_TRUE(canvas.ShowsBox(test.box));
  }
}

TEST_F(RandomFigures, WideLinesCoverTheirIdealShapeOnce) {
  for (int round = 0; round < 3 * kRounds; ++round) {
    Points p = AnyPoints(3, 0, 63);
    // Segments along the axes too, in either direction.
    if (round % 3 == 1) p[0].y = p[1].y;
    if (round % 3 == 2) p[2].x = p[1].x;
    if (p[0] == p[1] || p[1] == p[2]) continue;
    const int width = Between(3, 15);
    const auto cap = static_cast<CapStyle>(Between(1, 3));
    const auto join = static_cast<JoinStyle>(Between(0, 2));
    if (cap == CapStyle::Projecting && join == JoinStyle::Round) continue;
    Canvas canvas;
    ScanWideLine(canvas, p, {.width = width, .cap = cap, .join = join, .overlapShows = true});
    ASSERT_FALSE(canvas.Overlapped());

    const double half = width / 2.0;
    const double projection = cap == CapStyle::Projecting ? half : 0;
    // Distance behind a point for one looking towards the other: seen from (0, 0) towards (10, 0),
    // a pixel at x = -3 is 3 behind.
    const auto behind = [](double x, double y, Offset at, Offset towards) {
      return -((x - at.x) * (towards.x - at.x) + (y - at.y) * (towards.y - at.y)) / Distance(at, towards);
    };
    // The cosine of the angle between the segments, and the sine of half of it.
    const double cosine = -behind(p[0].x, p[0].y, p[1], p[2]) / Distance(p[0], p[1]);
    const double halfSine = std::sqrt(std::max(1 - cosine, 0.0) / 2);
    // Below an angle of 11 degrees between the segments a miter gives way to a bevel.
    const bool mitered = join == JoinStyle::Miter && halfSine >= std::sin(5.5 * std::numbers::pi / 180);
    // A straight line would make 2 + 2 * cosine 0 below, and one that folds back has no clear
    // outer side; both have been checked for overlap by then.
    if (std::abs(cosine) > 1 - 1e-9) continue;

    const auto depth = [&](double x, double y) {
      const auto disc = [&](Offset at) { return half - std::hypot(x - at.x, y - at.y); };
      const auto beside = [&](Offset to) { return DepthInStrip(x, y, p[1], to, width, -1e9, 1e9); };
      const double back0 = behind(x, y, p[1], p[0]);
      const double back2 = behind(x, y, p[1], p[2]);
      // Distance from the joint along the outward bisector; the root is the length of the sum of
      // the two unit vectors. A bevel cuts it at half * halfSine, 1.41 for a right angle and a
      // width of 4.
      const double outward = (back0 + back2) / std::sqrt(2 + 2 * cosine);
      const double tip = join == JoinStyle::Round ? disc(p[1])
                         : mitered                ? std::min(beside(p[0]), beside(p[2]))
                                                  : half * halfSine - outward;
      // Both strips start from their free end, so that the projection is added there and not at
      // the joint. The tip counts just where the pixel is behind the joint for both segments.
      double deepest = std::max({DepthInStrip(x, y, p[0], p[1], width, -projection, Distance(p[0], p[1])),
                                 DepthInStrip(x, y, p[2], p[1], width, -projection, Distance(p[2], p[1])),
                                 std::min({tip, back0, back2})});
      if (cap != CapStyle::Round) return deepest;
      if (join == JoinStyle::Round) return std::max({deepest, disc(p[0]), disc(p[1]), disc(p[2])});
      for (const Offset end : {p[0], p[2]}) deepest = std::max(deepest, std::min(disc(end), behind(x, y, end, p[1])));
      return deepest;
    };
    ASSERT_TRUE(canvas.Shows(depth, 1e-3)) << "round " << round;
  }
}

// The pattern runs on across the joint at x = 7. An offset of 11 is two rounds of 5 and one pixel,
// leaving two pixels of the first dash; with three entries, dash and gap change roles in the
// second round.
TEST(DashedLine, FollowsTheDashList) {
  const struct {
    LineStyle style;
    std::vector<std::uint8_t> dashes;
    int offset;
    const char* row;
  } cases[] = {
      {LineStyle::OnOffDash, {3, 2}, 0, "###..###..###..###...."},
      {LineStyle::OnOffDash, {3, 2}, 11, "##..###..###..###..#.."},
      {LineStyle::OnOffDash, {1, 2, 3}, 0, "#..###.##...#..###.#.."},
      {LineStyle::DoubleDash, {3, 2}, 0, "###oo###oo###oo###oo.."},
  };
  for (const auto& test : cases) {
    Canvas canvas;
    ScanDashedLine(canvas, Points{{0, 5}, {7, 5}, {20, 5}},
                   {.style = test.style, .dashes = test.dashes, .dashOffset = test.offset});
    EXPECT_EQ(canvas.Row(5, 0, 22), test.row);
  }
}

TEST_F(RandomFigures, DashesHaveTheirCaps) {
  const std::uint8_t dashes[] = {6, 14};
  for (int round = 0; round < kRounds; ++round) {
    Points p = AnyPoints(2);
    if (round % 4 == 0) p[1] = {p[0].x, 32 - p[0].y * 2};
    const int width = Between(2, 11);
    const auto cap = static_cast<CapStyle>(Between(1, 3));
    Canvas canvas;
    ScanDashedLine(canvas, p, {.width = width, .style = LineStyle::OnOffDash, .cap = cap, .dashes = dashes});

    const double length = Distance(p[0], p[1]);
    const auto depth = [&](double x, double y) {
      double deepest = -1;
      for (double begin = 0; begin < length; begin += dashes[0] + dashes[1]) {
        const double end = std::min(begin + dashes[0], length);
        const double projection = cap == CapStyle::Projecting ? width / 2.0 : 0;
        // Caps of neighbours do not meet: at the greatest width, 11, two projections take 11 of
        // the 14 pixels of a gap. The last dash is cut at the line's end and capped there.
        deepest = std::max(deepest, DepthInStrip(x, y, p[0], p[1], width, begin - projection, end + projection));
        for (const double at : {begin / length, end / length}) {
          const double away = std::hypot(x - p[0].x - at * (p[1].x - p[0].x), y - p[0].y - at * (p[1].y - p[0].y));
          if (cap == CapStyle::Round) deepest = std::max(deepest, width / 2.0 - away);
        }
      }
      return deepest;
    };
    ASSERT_TRUE(canvas.Shows(depth, cap == CapStyle::Round ? 0.15 : 1e-6)) << "round " << round;
  }
}

TEST(DashedLine, AClosedLineThatEndsInAGapProjectsBehindItsStart) {
  const std::uint8_t dashes[] = {10, 200};
  // The line is about 86 long, so the gap of 200 reaches past its end and the closing point has no
  // dash to join. The one dash, from y = 40 to 30, then projects by 2 at both ends.
  Canvas canvas;
  ScanDashedLine(canvas, Points{{20, 40}, {20, 10}, {40, 10}, {20, 40}},
                 {.width = 4, .style = LineStyle::OnOffDash, .cap = CapStyle::Projecting, .dashes = dashes});
  EXPECT_TRUE(canvas.ShowsBox({18, 28, 22, 42}));
}

TEST_F(RandomFigures, DoubleDashesFillTheSolidLineWithoutOverlap) {
  const std::uint8_t dashes[] = {4, 3};
  for (int round = 0; round < kRounds; ++round) {
    const Points points = AnyPoints(4);
    Stroke stroke{.width = Between(3, 9), .dashes = dashes, .overlapShows = true};
    Canvas solid;
    ScanWideLine(solid, points, stroke);
    stroke.style = LineStyle::DoubleDash;
    Canvas dashed;
    ScanDashedLine(dashed, points, stroke);

    ASSERT_FALSE(dashed.Overlapped());
    std::string picture = dashed.Picture();
    // The gaps must complete the solid line pixel by pixel, so the two inks are made one before
    // comparing.
    std::ranges::replace(picture, 'o', '#');
    ASSERT_EQ(picture, solid.Picture()) << "round " << round;
  }
}

// A dot of any width is a disc whose rows reach half the chord of the circle of that diameter at the row, rounded
// outwards on the right and inwards on the left.
TEST(WideLine, DotsAreDiscsOfWholePixels) {
  const auto expectDisc = [](const BoxRec& bounds, Offset center, int diameter) {
    Canvas canvas{bounds};
    ScanWideLine(canvas, Points{center, center}, {.width = diameter, .cap = CapStyle::Round, .join = JoinStyle::Round});
    Canvas expected{bounds};
    const int top = center.y - diameter / 2;
    for (int y = std::max<int>(top, bounds.y1); y < std::min<int>(top + diameter, bounds.y2); ++y) {
      const double twiceRise = 2.0 * (y - center.y);
      const double halfChord = std::sqrt(std::max(1.0 * diameter * diameter - twiceRise * twiceRise, 0.0)) / 2;
      const int left = std::max<int>(center.x - static_cast<int>(std::floor(halfChord)), bounds.x1);
      // At least one pixel: with diameter 4 the top row is 2 above the centre, its chord is 0 and
      // the row would be empty.
      const int right = std::min<int>(center.x + std::max(static_cast<int>(std::ceil(halfChord)), 1), bounds.x2);
      if (left < right) expected.PaintBox(Ink::Foreground, BoxAt(left, y, right - left, 1));
    }
    return canvas.Picture() == expected.Picture() ? ::testing::AssertionSuccess()
                                                  : ::testing::AssertionFailure() << diameter << canvas.Picture();
  };
  for (int diameter = 1; diameter <= 60; ++diameter) EXPECT_TRUE(expectDisc({0, 0, 64, 64}, {32, 32}, diameter));
  // Steps of 7 give odd and even diameters, and the centre is moved so that the right or the
  // bottom edge of the disc crosses the canvas.
  for (int diameter = 61; diameter <= 3000; diameter += 7) {
    EXPECT_TRUE(expectDisc({0, 0, 64, 64}, {32 - diameter / 2, 20}, diameter));
    EXPECT_TRUE(expectDisc({0, 0, 64, 64}, {40, 30 - diameter / 2}, diameter));
  }
}

TEST(WideLine, ExtremeCoordinatesStayExact) {
  Canvas canvas;
  // Coordinate differences are 65534 here, whose square overflows a 32-bit int.
  const Points points{{-32767, -32767}, {32767, 32767}};
  ScanWideLine(canvas, points, {.width = 20});
  EXPECT_TRUE(canvas.Shows([](double x, double y) { return 10 - std::abs(x - y) / std::sqrt(2.0); }));

  Canvas covered;
  ScanWideLine(covered, points, {.width = 65535, .cap = CapStyle::Round});
  EXPECT_TRUE(covered.ShowsBox(covered.Bounds()));
}

}  // namespace
}  // namespace xserver
