/*
 * Figures are drawn with a GC whose ops only record what they are given, and the tests judge the
 * spans and points that arrive, not pixels. Tests clear the shared lists before drawing, since the
 * ops append to them. Between them the tests cover the coordinate limit of thin lines, the sorted
 * flag, the size of batches, the ends of wide lines and the lifetime of the arc table cache.
 */
#include "xserver/mi/drawing/figure_ops.h"

#include <gtest/gtest.h>

#include <vector>

#include "xserver/core/dispatch/client.h"
#include "xserver/core/resources/resources.h"
#include "xserver/mi/scan/figures.h"

namespace xserver {
namespace {

// One entry for each FillSpans call, so that both the flag and the borders between batches can be
// checked.
struct FilledSpans {
  std::vector<Span> spans;
  bool sorted = false;
};
std::vector<FilledSpans> filled;
std::vector<Point> points;

constexpr GCOps kOps{
    .FillSpans =
        [](DrawableRec&, GCRec&, std::span<const Span> spans, bool sorted) {
          filled.push_back({{spans.begin(), spans.end()}, sorted});
        },
    .PolyPoint =
        [](DrawableRec&, GCRec&, CoordMode mode, std::span<const Point> drawn) {
          // Points have to arrive as absolute positions, or the collected list could not be
          // compared directly.
          EXPECT_EQ(mode, CoordMode::Origin);
          points.insert(points.end(), drawn.begin(), drawn.end());
        },
};

// The last column that a line along a row of the drawable reaches on the screen.
int LastColumn(DrawableRec& drawable, bool translate) {
  filled.clear();
  GCRec gc;
  gc.ops = &kOps;
  gc.miTranslate = translate;
  // The points are relative to one another: they stand at x 0, 32767 and 65534, so the line runs
  // far beyond the last column expected of it.
  const Point across[] = {{0, 3}, {32767, 0}, {32767, 0}};
  miThinLine(drawable, gc, CoordMode::Previous, across);
  // Stays -1 when no span was drawn at all, which no test expects.
  int last = -1;
  for (const FilledSpans& call : filled) {
    for (const Span& span : call.spans) last = std::max(last, span.x + span.width - 1);
  }
  return last;
}

TEST(ThinLine, StopsAtTheLastColumnThatSpansCanHold) {
  DrawableRec pixmap{.type = DrawableType::Pixmap, .width = 40000, .height = 10};
  EXPECT_EQ(LastColumn(pixmap, false), 32767);

  // The window's offset of 100 does not push the limit out: the last column is counted after
  // translation.
  DrawableRec window{.x = 100, .y = 0, .width = 40000, .height = 10};
  EXPECT_EQ(LastColumn(window, true), 32767);

  // Here the window's own edge comes first: 100 + 500 - 1 = 599.
  DrawableRec narrow{.x = 100, .y = 0, .width = 500, .height = 10};
  EXPECT_EQ(LastColumn(narrow, true), 599);
}

// Arc outlines hand their tables to the server's own resources.
class Figures : public ::testing::Test {
 protected:
  Figures() {
    CreateServerClient();
    InitClientResources(ServerClient());
  }
  ~Figures() override {
    // The resources go before the client that owns them.
    FreeAllResources();
    FreeServerClient();
  }
};

// FillSpans is told when the spans come in rows from the top.
TEST_F(Figures, SayWhetherTheirSpansAreSorted) {
  DrawableRec pixmap{.type = DrawableType::Pixmap, .width = 50, .height = 50};
  GCRec gc;
  gc.ops = &kOps;
  const Point triangle[] = {{1, 1}, {30, 5}, {10, 40}};
  // Arc angles count in 64ths of a degree, so 23040 is a full circle: 360 × 64.
  const ArcRec arc{5, 5, 30, 20, 0, 23040};
  struct Case {
    const char* figure;
    // One signature for all the figures: each entry ignores the argument it has no use for.
    void (*draw)(DrawableRec&, GCRec&, std::span<const Point>, const ArcRec&);
    bool sorted;
  };
  const Case cases[] = {
      {"polygon",
       [](DrawableRec& d, GCRec& g, std::span<const Point> p, const ArcRec&) {
         miFillPolygon(d, g, PolyShape::Complex, CoordMode::Origin, p);
       },
       true},
      {"convex polygon",
       [](DrawableRec& d, GCRec& g, std::span<const Point> p, const ArcRec&) {
         miFillPolygon(d, g, PolyShape::Convex, CoordMode::Origin, p);
       },
       true},
      {"thin line",
       [](DrawableRec& d, GCRec& g, std::span<const Point> p, const ArcRec&) {
         miThinLine(d, g, CoordMode::Origin, p);
       },
       false},
      {"thin arc",
       [](DrawableRec& d, GCRec& g, std::span<const Point>, const ArcRec& a) {
         miPolyArc(d, g, {&a, 1});
       },
       true},
      {"filled arc",
       [](DrawableRec& d, GCRec& g, std::span<const Point>, const ArcRec& a) {
         miPolyFillArc(d, g, {&a, 1});
       },
       false},
  };
  for (const Case& c : cases) {
    filled.clear();
    c.draw(pixmap, gc, triangle, arc);
    // Without this a figure that drew nothing would pass, because the loop over its calls would
    // have nothing to check.
    ASSERT_FALSE(filled.empty()) << c.figure;
    for (const FilledSpans& call : filled) EXPECT_EQ(call.sorted, c.sorted) << c.figure;
  }
}

TEST_F(Figures, PolygonsArePaintedInBatches) {
  DrawableRec pixmap{.type = DrawableType::Pixmap, .width = 20, .height = 7000};
  GCRec gc;
  gc.ops = &kOps;
  // A rectangle 6500 rows high gives one span for each row. The convex filler hands them over as
  // 5000 + 1500, the general one as 32 batches of 200 and a last one of 100.
  const Point tall[] = {{0, 0}, {10, 0}, {10, 6500}, {0, 6500}};
  const auto batches = [&](PolyShape shape) {
    filled.clear();
    miFillPolygon(pixmap, gc, shape, CoordMode::Origin, tall);
    std::vector<std::size_t> sizes;
    for (const FilledSpans& call : filled) sizes.push_back(call.spans.size());
    return sizes;
  };
  EXPECT_EQ(batches(PolyShape::Convex), (std::vector<std::size_t>{5000, 1500}));
  std::vector<std::size_t> general(32, 200);
  general.push_back(100);
  EXPECT_EQ(batches(PolyShape::Complex), general);
}

// The window stands at (100, 50), so the ends (5, 5) and (20, 9) are (105, 55) and (120, 59) on
// the screen. A solid fill sends them to PolyPoint in the window's coordinates, while a tiled one
// sends spans that are already translated.
TEST_F(Figures, TheRoundEndsOfALineOnePixelWideArePoints) {
  DrawableRec window{.x = 100, .y = 50, .width = 50, .height = 50};
  GCRec gc;
  gc.ops = &kOps;
  gc.miTranslate = true;
  gc.lineWidth = 1;
  gc.capStyle = CapStyle::Round;
  const Point line[] = {{5, 5}, {20, 9}};
  for (const FillStyle fill : {FillStyle::Solid, FillStyle::Tiled}) {
    filled.clear();
    points.clear();
    gc.fillStyle = fill;
    miWideLine(window, gc, CoordMode::Origin, line);
    std::vector<Span> pixels;
    for (const FilledSpans& call : filled) {
      for (const Span& span : call.spans) {
        // Picks the end pixels out from the spans of the line's body, by their width and by the
        // columns of the two ends.
        if (span.width == 1 && (span.x == 105 || span.x == 120)) pixels.push_back(span);
      }
    }
    if (fill == FillStyle::Solid) {
      EXPECT_EQ(points, (std::vector<Point>{{5, 5}, {20, 9}}));
    } else {
      EXPECT_TRUE(points.empty());
      EXPECT_EQ(pixels, (std::vector<Span>{{105, 55, 1}, {120, 59, 1}}));
    }
  }
}

TEST_F(Figures, TheArcTableCacheGoesWithTheServersResources) {
  DrawableRec pixmap{.type = DrawableType::Pixmap, .width = 50, .height = 50};
  GCRec gc;
  gc.ops = &kOps;
  gc.lineWidth = 3;
  const ArcRec arc{5, 5, 30, 20, 0, 5000};
  for (int generation = 0; generation < 2; ++generation) {
    // Each pass starts with an empty cache, so a table found after drawing was put there by this
    // pass.
    FreeArcSpanCache();
    miPolyArc(pixmap, gc, {&arc, 1});
    EXPECT_FALSE(ArcSpanCacheIsEmpty());
    FreeAllResources();
    EXPECT_TRUE(ArcSpanCacheIsEmpty()) << generation;
    // Freeing the resources took the client's table with it. The next pass needs a new one to hand
    // its arc table to, and the second pass shows that the cache can be registered again.
    ASSERT_TRUE(InitClientResources(ServerClient()));
  }
}

}  // namespace
}  // namespace xserver
