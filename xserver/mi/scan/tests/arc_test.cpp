/*
 * Random and hand-picked arcs go through ScanFilledArcs and ScanArcOutlines into a Canvas, and the
 * painted pixels are compared with a figure worked out apart in plain floating-point geometry.
 * That figure is mostly a depth function, whose sign tells inside from outside and whose values
 * near 0 leave a pixel free to be either. DepthInRange answers for the angles, and DepthInOutline
 * adds the distance from the ellipse. Elsewhere an equal polyline, a row spelt out or the canvas's
 * own bounds check takes its place.
 */
#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "xserver/mi/scan/arithmetic.h"
#include "xserver/mi/scan/tests/canvas.h"

namespace xserver {
namespace {

using Arcs = std::vector<ArcRec>;

constexpr std::int16_t Degrees(int degrees) { return static_cast<std::int16_t>(degrees * kAngleUnitsPerDegree); }

double Radians(double angle) { return angle * std::numbers::pi / kHalfCircle; }

std::string Describe(const ArcRec& arc) {
  return std::to_string(arc.width) + " x " + std::to_string(arc.height) + " from " + std::to_string(arc.angle1) +
         " over " + std::to_string(arc.angle2);
}

// A new fixture is made for each test, with a generator that starts from the same seed, so a
// failing round comes back whatever other tests ran before it.
class RandomArcs : public ::testing::Test {
 protected:
  // Both ends are included. A plain remainder, unlike a standard distribution, gives the same
  // numbers with every standard library.
  int Between(int low, int high) { return low + static_cast<int>(random_() % static_cast<unsigned>(high - low + 1)); }
  std::int16_t AnyAngle() {
    return Between(0, 3) == 0 ? Degrees(90 * Between(-4, 4)) : static_cast<std::int16_t>(Between(-25000, 25000));
  }
  ArcRec AnyArc(int smallest) {
    const auto width = static_cast<std::uint16_t>(Between(smallest, 44));
    const auto height = Between(0, 2) == 0 ? width : static_cast<std::uint16_t>(Between(smallest, 44));
    return {10, 10, width, height, AnyAngle(), AnyAngle()};
  }

  static constexpr int kRounds = 300;
  std::mt19937 random_{3};
};

// How far an angle lies inside the arc's range, in radians.
double DepthInRange(const ArcRec& arc, double angle) {
  if (arc.IsWhole()) return 1;
  // The remainder brings the difference into -pi to pi, so a range may run across the half turn or
  // backwards. From 170 over 40 degrees the middle is 190; a point at -175 is 365 away, which
  // becomes 5, so it lies 20 - 5 = 15 degrees deep.
  const double middle = Radians(arc.angle1 + arc.angle2 / 2.0);
  return Radians(std::abs(arc.angle2) / 2.0) - std::abs(std::remainder(angle - middle, 2 * std::numbers::pi));
}

TEST_F(RandomArcs, FilledArcsHoldThePixelsInsideThem) {
  for (int round = 0; round < 2 * kRounds; ++round) {
    const ArcRec arc = AnyArc(2);
    const ArcMode mode = round % 2 ? ArcMode::Chord : ArcMode::PieSlice;
    Canvas canvas;
    ScanFilledArcs(canvas, Arcs{arc}, mode);
    ASSERT_FALSE(canvas.Overlapped());

    // Stretches the ellipse to a unit circle with v upwards. Arc angles are measured in that
    // stretched frame, so atan2 of v and u can be compared with them as it is.
    const auto depth = [&](double x, double y) {
      const double u = (x - arc.x) * 2 / arc.width - 1;
      const double v = 1 - (y - arc.y) * 2 / arc.height;
      const double radius = std::hypot(u, v);
      if (arc.IsWhole() || arc.angle2 == 0) return arc.angle2 == 0 ? -1 : 1 - radius;
      // The product is twice the distance from the centre line in pixels: at height 10 the limit
      // exempts the centre row alone, at height 11 the two rows half a pixel from the centre.
      if (std::abs(v) * arc.height < 1.5) return 0.0;  // the middle rows are given to one half as a whole
      if (mode == ArcMode::PieSlice) return std::min(1 - radius, radius * DepthInRange(arc, std::atan2(v, u)));
      const double middle = Radians(arc.angle1 + arc.angle2 / 2.0);
      // The chord lies at the cosine of half the extent from the centre, along the middle
      // direction: 0.71 for a quarter, and -0.71, beyond the centre, for three quarters.
      return std::min(1 - radius, u * std::cos(middle) + v * std::sin(middle) - std::cos(Radians(arc.angle2 / 2.0)));
    };
    ASSERT_TRUE(canvas.Shows(depth, 1e-3)) << Describe(arc);
  }
}

// For a line thinner than the ellipse's tightest bend: the nearest point of the ellipse decides.
double DepthInOutline(const ArcRec& arc, int lineWidth, double x, double y) {
  const double w = arc.width / 2.0;
  const double h = arc.height / 2.0;
  const double u = x - arc.x - w;
  const double v = arc.y + h - y;
  double angle = std::atan2(v / h, u / w);
  const auto distance = [&](double t) { return std::hypot(u - w * std::cos(t), v - h * std::sin(t)); };
  if (distance(angle) > 2.0 * lineWidth) return -1;
  // Moves to the nearer neighbour as long as that helps and halves the step otherwise. The last
  // steps, about 1e-5 radians, are some 0.015 pixels on a radius of 1500, the largest checked with
  // this function.
  for (double step = 0.25; step > 1e-5;) {
    const double better = distance(angle + step) < distance(angle - step) ? angle + step : angle - step;
    if (distance(better) < distance(angle)) {
      angle = better;
    } else {
      step /= 2;
    }
  }
  // The centre column belongs to the right half, so an end that lies beside it may be off by a pixel.
  const double fromEnds = DepthInRange(arc, angle) * std::min(w, h);
  // An angle times the smaller half axis is roughly a distance in pixels, so the nearer of side
  // and end decides. Setting the end's part to 0 still leaves pixels beyond the sides negative.
  return std::min(lineWidth / 2.0 - distance(angle), std::abs(u) < 1 && std::abs(fromEnds) < 1 ? 0 : fromEnds);
}

// Sides of at least 22 keep the bend wide enough for DepthInOutline: the tightest, at 22 by 44,
// has a radius of 11 * 11 / 22 = 5.5, more than half of the widest line, 4.
TEST_F(RandomArcs, OutlinesHoldThePixelsNearTheEllipse) {
  for (int round = 0; round < kRounds; ++round) {
    const ArcRec arc = AnyArc(22);
    const int width = Between(0, 8);
    Canvas canvas;
    ScanArcOutlines(canvas, Arcs{arc}, {.width = width});
    ASSERT_FALSE(canvas.Overlapped());
    const auto depth = [&](double x, double y) { return DepthInOutline(arc, std::max(width, 1), x, y); };
    ASSERT_TRUE(canvas.Shows(depth, 1e-3)) << Describe(arc);
  }
}

TEST_F(RandomArcs, WideOutlinesOfNarrowEllipsesHaveNoGaps) {
  for (int round = 0; round < kRounds / 5; ++round) {
    ArcRec arc = AnyArc(1);
    arc.angle2 = Degrees(360);
    const int width = Between(1, 18);
    Canvas canvas;
    ScanArcOutlines(canvas, Arcs{arc}, {.width = width});

    std::vector<std::pair<double, double>> path;
    for (int angle = 0; angle < kFullCircle; angle += kAngleUnitsPerDegree) {
      path.emplace_back(arc.x + arc.width * (1 + std::cos(Radians(angle))) / 2,
                        arc.y + arc.height * (1 + std::sin(Radians(angle))) / 2);
    }
    // The points of the path are at most 0.38 pixels apart, so a true distance of 0.5 comes out as
    // 0.54 at worst, well within the margin of 0.1.
    const auto depth = [&](double x, double y) {
      double nearest = 1e9;
      for (const auto& [px, py] : path) nearest = std::min(nearest, (x - px) * (x - px) + (y - py) * (y - py));
      return width / 2.0 - std::sqrt(nearest);
    };
    ASSERT_TRUE(canvas.Shows(depth, 0.1)) << "round " << round;
  }
}

// Half a turn from the left end of an arc without height leads to its right end, and half a turn
// from the top of one without width to its bottom; the two meet at (40, 20).
TEST(ArcOutline, FlatArcsAreRectanglesWithCapsAndJoins) {
  const ArcRec rightwards{10, 20, 30, 0, Degrees(180), Degrees(180)};
  const ArcRec downwards{40, 20, 0, 20, Degrees(90), Degrees(180)};
  Canvas butt;
  ScanArcOutlines(butt, Arcs{rightwards}, {.width = 4});
  EXPECT_TRUE(butt.ShowsBox({10, 18, 40, 22}));

  Canvas corner;
  ScanArcOutlines(corner, Arcs{rightwards, downwards}, {.width = 4, .cap = CapStyle::Projecting});
  Canvas line;
  ScanWideLine(line, std::vector<Offset>{{10, 20}, {40, 20}, {40, 40}}, {.width = 4, .cap = CapStyle::Projecting});
  EXPECT_EQ(corner.Picture(), line.Picture());
  EXPECT_FALSE(corner.Overlapped());

  // The offset of 9 is one pixel into the second round of 5 + 3, so the first dash has four pixels
  // left.
  const std::uint8_t dashes[] = {5, 3};
  Canvas dashed;
  ScanArcOutlines(dashed, Arcs{rightwards},
                  {.width = 2, .style = LineStyle::DoubleDash, .dashes = dashes, .dashOffset = 9});
  EXPECT_EQ(dashed.Row(20, 9, 41), ".####ooo#####ooo#####ooo#####oo.");
}

// Compared exactly: the sine of pi in doubles is about 1.2e-16 and not 0, so going through Radians
// would fail.
TEST(DegreeTrigonometry, IsExactAlongTheAxesInBothDirections) {
  for (const int turns : {-3, -2, -1, 0, 1, 2}) {
    const double whole = 360.0 * turns;
    EXPECT_EQ(DegCos(whole), 1) << whole;
    EXPECT_EQ(DegSin(whole), 0) << whole;
    EXPECT_EQ(DegSin(whole + 90), 1) << whole;
    EXPECT_EQ(DegCos(whole + 180), -1) << whole;
    EXPECT_EQ(DegSin(whole + 270), -1) << whole;
  }
}

TEST(ArcOutline, ArcsTooTallToCacheAreDrawnAsOthers) {
  // The top of the outline, in pieces that each need the arc's table.
  const ArcRec tall{-1000, 10, 2000, 3001, Degrees(60), Degrees(60)};
  const std::uint8_t dashes[] = {7, 3};
  for (const LineStyle style : {LineStyle::Solid, LineStyle::DoubleDash}) {
    Canvas canvas{BoxAt(-32, 0, 64, 64)};
    ScanArcOutlines(canvas, Arcs{tall, tall}, {.width = 6, .style = style, .dashes = dashes});
    const auto depth = [&](double x, double y) { return DepthInOutline(tall, 6, x, y); };
    EXPECT_TRUE(canvas.Shows(depth, 0.05));
  }
}

TEST(ArcOutline, RoundCapsAndDashesAlongACircle) {
  const ArcRec upperHalf{12, 12, 40, 40, 0, Degrees(180)};
  Canvas capped;
  ScanArcOutlines(capped, Arcs{upperHalf}, {.width = 10, .cap = CapStyle::Round});
  EXPECT_TRUE(capped.Shows(
      [&](double x, double y) {
        return std::max(DepthInOutline(upperHalf, 10, x, y), 5 - std::hypot(std::abs(x - 32) - 20, y - 32));
      },
      0.1));

  const std::uint8_t dashes[] = {10, 6};
  for (const int direction : {1, -1}) {
    const ArcRec circle{12, 12, 40, 40, 0, Degrees(360 * direction)};
    Canvas dashed;
    ScanArcOutlines(dashed, Arcs{circle}, {.width = 4, .style = LineStyle::OnOffDash, .dashes = dashes});
    EXPECT_TRUE(dashed.Shows(
        [&](double x, double y) {
          // Length along the circle from the start at (52, 32): there atan2(0, -20) is pi and the
          // length 0; at the top, going counterclockwise, it is 20 * pi / 2 = 31.4.
          const double along = 20 * (std::numbers::pi - std::atan2(direction * (32 - y), 32 - x));
          // On the start's row the sign of a zero would choose between 0 and a whole turn.
          if (y == 32) return 0.0;
          return std::min(2 - std::abs(std::hypot(x - 32, y - 32) - 20), 5 - std::abs(std::fmod(along, 16) - 5));
        },
        0.1));
  }
}

// No picture is compared; PaintBox fails the test when a span leaves the bounds.
TEST_F(RandomArcs, ExtremeArcsStayWithinTheBounds) {
  const std::uint8_t dashes[] = {200, 255, 7};
  const int sizes[] = {0, 1, 2, 3, 31, 1600, 65535};
  const auto anySize = [&] { return static_cast<std::uint16_t>(sizes[Between(0, 6)]); };
  for (int round = 0; round < kRounds / 3; ++round) {
    const auto corner = static_cast<std::int16_t>(round % 2 ? -32768 : 5);
    const Arcs arcs{{corner, corner, anySize(), anySize(), AnyAngle(), AnyAngle()}, AnyArc(0)};
    Canvas canvas{{0, 0, 16, 16}};
    ScanFilledArcs(canvas, arcs, static_cast<ArcMode>(Between(0, 1)));
    ScanArcOutlines(canvas, arcs,
                    {sizes[Between(0, 5)], static_cast<LineStyle>(Between(0, 2)), static_cast<CapStyle>(Between(0, 3)),
                     static_cast<JoinStyle>(Between(0, 2)), dashes});
  }
}

// Round caps and joins far wider than the arcs. A flat arc becomes a stadium of the line's width; a horizontal and a
// vertical one that meet are two bars joined by a quarter disc. Each is painted once.
TEST(ArcOutline, WideRoundEndsAreCircularSectors) {
  for (const int width : {300, 601}) {
    const double radius = width / 2.0;
    // Distance to a segment along an axis, where clamping each coordinate by itself finds the
    // nearest point.
    const auto distance = [](double x, double y, double x1, double y1, double x2, double y2) {
      return std::hypot(x - std::clamp(x, x1, x2), y - std::clamp(y, y1, y2));
    };

    Canvas capped{{-310, -10, 610, 610}};
    ScanArcOutlines(capped, Arcs{{100, 300, 200, 0, Degrees(180), Degrees(180)}},
                    {.width = width, .cap = CapStyle::Round});
    EXPECT_FALSE(capped.Overlapped());
    EXPECT_TRUE(capped.Shows([&](double x, double y) { return radius - distance(x, y, 100, 300, 300, 300); }, 1.5))
        << "width " << width;

    Canvas joined{{90, -10, 610, 510}};
    const Arcs corner{{100, 300, 200, 0, Degrees(180), Degrees(180)}, {300, 300, 0, 200, Degrees(90), Degrees(180)}};
    ScanArcOutlines(joined, corner, {.width = width, .cap = CapStyle::Butt, .join = JoinStyle::Round});
    EXPECT_FALSE(joined.Overlapped());
    EXPECT_TRUE(joined.Shows(
        [&](double x, double y) {
          const double bars = std::max(std::min({x - 100, 300 - x, radius - std::abs(y - 300)}),
                                       std::min({y - 300, 500 - y, radius - std::abs(x - 300)}));
          // The join fills the gap on the outer side of the turn.
          return std::max(bars, std::min({radius - std::hypot(x - 300, y - 300), x - 300, 300 - y}));
        },
        1.5))
        << "width " << width;
  }
}

// Thousands of dashes whose round caps each cover the whole drawable: every pixel is painted, once in each phase, and
// the request does not hold the server for minutes.
TEST(ArcOutline, CapsLargerThanTheDrawableCoverItExactly) {
  const std::uint8_t dashes[] = {1};
  // The centre is (0.5, 0.5), and the radius of 32767.5 equals half the line's width.
  const Arcs arcs{{-32767, -32767, 65535, 65535, 0, Degrees(360)}};
  for (const LineStyle style : {LineStyle::OnOffDash, LineStyle::DoubleDash}) {
    Canvas canvas{{0, 0, 16, 16}};
    ScanArcOutlines(canvas, arcs, {.width = 65535, .style = style, .cap = CapStyle::Round, .dashes = dashes});
    EXPECT_TRUE(canvas.ShowsBox(canvas.Bounds()));
    EXPECT_EQ(canvas.Overlapped(), style == LineStyle::DoubleDash);
  }
}

}  // namespace
}  // namespace xserver
