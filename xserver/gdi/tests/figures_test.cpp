// Lines, outlines and arcs as they reach a drawable, by the scan converters and by GDI.
#include "xserver/gdi/tests/painter.h"

namespace testing {
namespace {

// Serves as a plane mask too: all ones, or the ink itself, drawn through it onto zero gives the
// ink.
constexpr uint32_t kInk = 0x2040FF;

PixelRule Only(xcb_rectangle_t area) {
  return [area](int x, int y) { return Inside(area, x, y) ? kInk : 0; };
}

// Draws in one window of 64 by 64, made by the first Pen of a test. Pen must therefore come before
// Line and Picture, which use window_ as it stands.
class Figures : public Test {
 protected:
  // Starts on a cleared window.
  xcb_gcontext_t Pen(const Painter& x, XValues values) {
    if (!window_) window_ = x.Window(64, 64);
    // A width and height of 0 reach to the window's edges, so this clears it whole.
    xcb_clear_area(x.client, false, window_, 0, 0, 0, 0);
    values.insert({XCB_GC_FOREGROUND, kInk});
    return x.client.CreateGC(window_, values);
  }

  void Line(const Painter& x, xcb_gcontext_t gc, const std::vector<xcb_point_t>& points) const {
    xcb_poly_line(x.client, XCB_COORD_MODE_ORIGIN, window_, gc, points.size(), points.data());
  }

  Image Picture(const Painter& x) const { return x.client.Pixels(window_, {0, 0, 64, 64}); }

  xcb_window_t window_ = 0;
};

TEST_F(Figures, ScanConvertedFiguresHaveTheProtocolsPixels) {
  const Painter x;
  // A stroke of width 4 covers two rows above row 10 and two from it on, 8 to 11. Butt caps end at
  // the points; projecting ones add half the width, 2, at each end.
  Line(x, Pen(x, {{XCB_GC_LINE_WIDTH, 4}}), {{10, 10}, {30, 10}});
  EXPECT_TRUE(Matches(Picture(x), Only({10, 8, 20, 4})));
  Line(x, Pen(x, {{XCB_GC_LINE_WIDTH, 4}, {XCB_GC_CAP_STYLE, XCB_CAP_STYLE_PROJECTING}}), {{10, 10}, {30, 10}});
  EXPECT_TRUE(Matches(Picture(x), Only({8, 8, 24, 4})));

  for (const uint32_t gap : {0, 0x777777}) {
    // A gap of 0 stands for on-off dashes, which leave the gaps unpainted, so the cleared 0 shows
    // there as well.
    const uint32_t style = gap ? XCB_LINE_STYLE_DOUBLE_DASH : XCB_LINE_STYLE_ON_OFF_DASH;
    const xcb_gcontext_t gc = Pen(x, {{XCB_GC_LINE_WIDTH, 1}, {XCB_GC_LINE_STYLE, style}, {XCB_GC_BACKGROUND, gap}});
    const uint8_t dashes[] = {3, 2};
    xcb_set_dashes(x.client, gc, 0, 2, dashes);
    Line(x, gc, {{0, 5}, {20, 5}});
    EXPECT_TRUE(Matches(Picture(x), [&](int i, int j) { return j != 5 || i >= 20 ? 0 : i % 5 < 3 ? kInk : gap; }));
  }

  const std::vector<xcb_point_t> bend{{5, 50}, {30, 8}, {58, 40}};
  Line(x, Pen(x, {{XCB_GC_LINE_WIDTH, 9}}), bend);
  const Image copied = Picture(x);
  // The thick segments overlap at the bend. A pixel drawn twice would cancel under XOR, so an
  // equal picture shows that the line touches each pixel once.
  Line(x, Pen(x, {{XCB_GC_LINE_WIDTH, 9}, {XCB_GC_FUNCTION, XCB_GX_XOR}}), bend);
  EXPECT_EQ(Picture(x), copied);

  const xcb_point_t star[] = {{32, 2}, {50, 58}, {2, 22}, {62, 22}, {14, 58}};
  for (const uint32_t rule : {XCB_FILL_RULE_EVEN_ODD, XCB_FILL_RULE_WINDING}) {
    // GDI fills under the first function, the scan converter under the second.
    std::vector<Image> pictures;
    // Onto a cleared window both functions store the source, since AND_REVERSE is source AND NOT
    // destination.
    for (const uint32_t function : {XCB_GX_COPY, XCB_GX_AND_REVERSE}) {
      const xcb_gcontext_t gc = Pen(x, {{XCB_GC_FILL_RULE, rule}, {XCB_GC_FUNCTION, function}});
      xcb_fill_poly(x.client, window_, gc, XCB_POLY_SHAPE_COMPLEX, XCB_COORD_MODE_ORIGIN, 5, star);
      pictures.push_back(Picture(x));
    }
    // The star's edges wind twice around its centre, which is outside by the even-odd rule and
    // inside by the winding rule.
    EXPECT_EQ(pictures[0].At(32, 32), rule == XCB_FILL_RULE_WINDING ? kInk : 0);
    EXPECT_EQ(pictures[0], pictures[1]);
  }
}

TEST_F(Figures, OutlinesOfRectanglesAreDrawnOnce) {
  const Painter x;
  // An odd number, so that under XOR the 27 equal outlines leave the picture of one, provided each
  // touches its pixels once.
  const std::vector<xcb_rectangle_t> rectangles(27, {10, 12, 30, 20});
  for (const uint32_t width : {0, 1, 5}) {
    for (const uint32_t planes : {kAllPlanes, kInk}) {
      for (const size_t count : {size_t{1}, rectangles.size()}) {
        const auto gc =
            Pen(x, {{XCB_GC_LINE_WIDTH, width}, {XCB_GC_FUNCTION, XCB_GX_XOR}, {XCB_GC_PLANE_MASK, planes}});
        xcb_poly_rectangle(x.client, window_, gc, count, rectangles.data());
        const int reach = width / 2;
        EXPECT_TRUE(Matches(Picture(x),
                            [&](int i, int j) {
                              // The signed distance to the outline, positive inside. For width 5
                              // the reach is 2: the pixel 8, 10 gives -2 and is ink, so the
                              // corners are square.
                              const int depth = std::min({i - 10, 40 - i, j - 12, 32 - j});
                              return std::abs(depth) <= reach ? kInk : 0;
                            }))
            << width << ' ' << planes << ' ' << count;
      }
    }
  }
}

TEST_F(Figures, ArcsRespectTheFillStyleAndTheirAngles) {
  const Painter x;
  const xcb_arc_t circle{12, 12, 40, 40, 0, 360 * 64};
  const auto tiled =
      Pen(x, {{XCB_GC_FILL_STYLE, XCB_FILL_STYLE_TILED}, {XCB_GC_TILE, x.Pixmap(1, 1, [](int, int) { return 5; })}});
  xcb_poly_arc(x.client, window_, tiled, 1, &circle);
  EXPECT_EQ(Picture(x).At(12, 32), 5);
  EXPECT_EQ(Picture(x).Count(kInk), 0);

  // A filled arc too small to have an inside still shows its stroke, in the fill.
  const xcb_arc_t flat{50, 5, 0, 1, 0, 360 * 64};
  xcb_poly_fill_arc(x.client, window_, tiled, 1, &flat);
  // The arc has no width and a height of 1, so it shows in rows 5 and 6. The circle drawn before
  // doesn't reach these rows.
  EXPECT_EQ(Picture(x).Crop({50, 3, 1, 6}).Count(5), 2);
  EXPECT_EQ(Picture(x).Count(kInk), 0);

  // Equal angles are an arc like any other.
  const xcb_arc_t quarter{12, 12, 40, 40, 90 * 64, 90 * 64};
  for (const uint32_t width : {0, 4}) {
    const auto gc = Pen(x, {{XCB_GC_LINE_WIDTH, width}, {XCB_GC_CAP_STYLE, XCB_CAP_STYLE_ROUND}});
    xcb_poly_arc(x.client, window_, gc, 1, &quarter);
    const Image picture = Picture(x);
    EXPECT_GT(picture.Count(kInk), 20);
    // The upper left part holds every inked pixel, a width of 4 and round caps included, and the
    // middle holds none, which rules out a chord or a fill.
    EXPECT_EQ(picture.Crop({10, 10, 25, 25}).Count(kInk), picture.Count(kInk));
    EXPECT_EQ(picture.Crop({22, 22, 20, 20}).Count(kInk), 0);
  }
}

// Two horizontal dashed lines and a vertical one, drawn as arcs of no height or width, come out as their dashes with
// round caps: a rectangle each, and short rows at either end.
TEST_F(Figures, ThreeDashedStraightArcsAreDrawnAsTheirDashes) {
  const Painter x;
  const auto gc = Pen(x, {{XCB_GC_LINE_WIDTH, 4},
                          {XCB_GC_LINE_STYLE, XCB_LINE_STYLE_ON_OFF_DASH},
                          {XCB_GC_CAP_STYLE, XCB_CAP_STYLE_ROUND}});
  // An angle of 11520 is 180 degrees. The first and third run from left to right through the
  // bottom, the second from the top to the bottom; with one side 0 they flatten to lines at row
  // 20, column 60 and row 40.
  const xcb_arc_t arcs[] = {{2, 20, 50, 0, 11520, 11520}, {60, 2, 0, 60, 5760, 11520}, {2, 40, 20, 0, 11520, 11520}};
  xcb_poly_arc(x.client, window_, gc, 3, arcs);

  std::vector<xcb_rectangle_t> ink = {{2, 18, 15, 4}, {30, 18, 15, 4}, {58, 8, 4, 15}, {58, 36, 4, 15}, {2, 38, 15, 4}};
  for (const int16_t left : {2, 30}) {
    for (const int16_t top : {18, 38}) {
      // The arc at row 40 ends at column 22 and has no second dash.
      if (left == 30 && top == 38) continue;
      // The left cap takes three short rows, the right one a single column. For the dash at 2, 18
      // they are pixel 1, 19, pixels 0 and 1 of row 20, pixel 1, 21, and column 17 from row 19 to
      // 21.
      const std::vector<xcb_rectangle_t> caps = {{int16_t(left - 1), int16_t(top + 1), 1, 1},
                                                 {int16_t(left - 2), int16_t(top + 2), 2, 1},
                                                 {int16_t(left - 1), int16_t(top + 3), 1, 1},
                                                 {int16_t(left + 15), int16_t(top + 1), 1, 3}};
      ink.insert(ink.end(), caps.begin(), caps.end());
    }
  }
  const std::vector<xcb_rectangle_t> verticalCaps = {{60, 6, 1, 1},  {59, 7, 3, 1},  {59, 23, 3, 1},
                                                     {60, 34, 1, 1}, {59, 35, 3, 1}, {59, 51, 3, 1}};
  ink.insert(ink.end(), verticalCaps.begin(), verticalCaps.end());
  EXPECT_TRUE(Matches(Picture(x), [&](int px, int py) {
    return std::ranges::any_of(ink, [&](const xcb_rectangle_t& area) { return Inside(area, px, py); }) ? kInk : 0;
  }));
}

// The same request with the same GC is drawn after each change of the GC, of its drawable and of the drawable's clip.
TEST_F(Figures, AGCFollowsEveryChangeBetweenTwoEqualDrawings) {
  constexpr uint32_t kOtherInk = 0x00C020;
  const Painter x;
  const xcb_gcontext_t gc = Pen(x, {});
  const xcb_rectangle_t whole{0, 0, 64, 64};
  // Clears the window even when it draws elsewhere, so no ink from an earlier step can pass for
  // the present one.
  const auto fill = [&](xcb_drawable_t drawable) {
    xcb_clear_area(x.client, false, window_, 0, 0, 0, 0);
    xcb_poly_fill_rectangle(x.client, drawable, gc, 1, &whole);
  };
  const auto around = [](xcb_rectangle_t hole, uint32_t ink) {
    return [=](int px, int py) { return Inside(hole, px, py) ? 0 : ink; };
  };
  fill(window_);
  EXPECT_TRUE(Matches(Picture(x), Only(whole)));

  xcb_rectangle_t child{10, 12, 20, 16};
  // A GC clips by children unless told otherwise, so the mapped child leaves a hole in the next
  // fill; its own background is 0 as well.
  const xcb_window_t inside = x.client.CreateWindow(window_, child, {{XCB_CW_BACK_PIXEL, 0}});
  x.client.MapAndWait(inside);
  fill(window_);
  EXPECT_TRUE(Matches(Picture(x), around(child, kInk)));

  const xcb_pixmap_t pixmap = x.client.CreatePixmap(8, 8);
  x.client.ChangeGC(gc, {{XCB_GC_FOREGROUND, kOtherInk}});
  fill(pixmap);
  EXPECT_TRUE(Matches(x.client.Pixels(pixmap, {0, 0, 8, 8}), [](int, int) { return kOtherInk; }));
  fill(window_);
  EXPECT_TRUE(Matches(Picture(x), around(child, kOtherInk)));

  child.x = 40;
  const uint32_t left = child.x;
  // The move uncovers columns 10 to 29, now to be inked, and puts the hole at columns 40 to 59.
  xcb_configure_window(x.client, inside, XCB_CONFIG_WINDOW_X, &left);
  fill(window_);
  EXPECT_TRUE(Matches(Picture(x), around(child, kOtherInk)));
}

TEST_F(Figures, PensDrawWhenGdiLinesAreOn) {
  const Painter x{{{Setting::GdiLines, 1}, {Setting::GdiCircles, 1}, {Setting::GdiPartialArcs, 1}}};
  Line(x, Pen(x, {}), {{0, 3}, {10, 3}});
  EXPECT_TRUE(Matches(Picture(x), Only({0, 3, 10, 1})));
  Line(x, Pen(x, {{XCB_GC_FOREGROUND, kAllPlanes}, {XCB_GC_PLANE_MASK, kInk}}), {{0, 3}, {10, 3}});
  EXPECT_TRUE(Matches(Picture(x), Only({0, 3, 10, 1})));

  // A segment without length, among those drawn as rectangles, is an empty one.
  std::vector<xcb_segment_t> uprights(60, {20, 40, 20, 10});
  uprights.front() = {5, 5, 5, 5};
  const xcb_gcontext_t wide = Pen(x, {{XCB_GC_LINE_WIDTH, 3}});
  xcb_poly_segment(x.client, window_, wide, uprights.size(), uprights.data());
  // The 59 others run upwards from row 40 to 10 in the same place; width 3 gives columns 19 to 21
  // and rows 10 to 39.
  EXPECT_TRUE(Matches(Picture(x), Only({19, 10, 3, 30})));

  const xcb_arc_t upperHalf{2, 2, 60, 60, 0, 180 * 64};
  const xcb_gcontext_t gc = Pen(x, {});
  xcb_poly_fill_arc(x.client, window_, gc, 1, &upperHalf);
  // Half a disc of radius 30 has about 1413 pixels; 80 allows for the edge. Its flat side is at
  // row 32, the last of this crop.
  EXPECT_NEAR(Picture(x).Crop({0, 0, 64, 33}).Count(kInk), 3.14 * 30 * 30 / 2, 80);
  EXPECT_EQ(Picture(x).Crop({0, 33, 64, 31}).Count(kInk), 0);
}

TEST_F(Figures, ShortcutsForRepetitionKeepThePicture) {
  const Painter x{{{Setting::RepeatedRectangleShortcuts, 1},
                   {Setting::RepeatBatching, 1},
                   {Setting::PatternPolygonHeightLimit, 100}}};
  const std::vector<xcb_rectangle_t> repeated(31, {1, 2, 60, 10});
  for (const uint32_t function : {XCB_GX_XOR, XCB_GX_INVERT, XCB_GX_COPY}) {
    for (const size_t count : {30, 31}) {
      // The cleared window holds 0, so XOR and INVERT alternate between ink and nothing: 30
      // rectangles leave it empty, 31 leave one, while COPY shows the rectangle both times. The
      // plane mask lets INVERT yield the ink rather than all ones.
      const auto gc = Pen(x, {{XCB_GC_FUNCTION, function}, {XCB_GC_PLANE_MASK, kInk}});
      xcb_poly_fill_rectangle(x.client, window_, gc, count, repeated.data());
      EXPECT_TRUE(Matches(Picture(x), Only(count % 2 || function == XCB_GX_COPY ? repeated[0] : xcb_rectangle_t{})));
    }
  }

  std::vector<xcb_rectangle_t> stairs;
  for (int16_t step = 0; step < 25; ++step) stairs.push_back({step, step, 10, 10});
  xcb_gcontext_t gc = Pen(x, {});
  xcb_poly_fill_rectangle(x.client, window_, gc, stairs.size(), stairs.data());
  EXPECT_TRUE(
      Matches(Picture(x), [](int i, int j) { return i < 34 && j < 34 && i - j < 10 && j - i <= 10 ? kInk : 0; }));
  // A tile drawn through a plane mask keeps to the planes of the mask, square by square.
  const xcb_pixmap_t tile = x.Pixmap(2, 2, [](int, int) { return 0x0F0F0F; });
  gc = Pen(x, {{XCB_GC_FILL_STYLE, XCB_FILL_STYLE_TILED}, {XCB_GC_TILE, tile}, {XCB_GC_PLANE_MASK, 0x00FF00}});
  xcb_poly_fill_rectangle(x.client, window_, gc, stairs.size(), stairs.data());
  EXPECT_TRUE(
      Matches(Picture(x), [](int i, int j) { return i < 34 && j < 34 && std::abs(i - j) < 10 ? 0x000F00 : 0; }));

  // Points fill 32 rows, then move two columns on, starting at column -2, outside the window. The
  // last 6 of the 1030 fall in column 62, on odd rows up to 11.
  std::vector<xcb_point_t> grid;
  for (int16_t i = 0; i < 1030; ++i)
    grid.push_back({static_cast<int16_t>(i / 32 * 2 - 2), static_cast<int16_t>(i % 32 * 2 + 1)});
  gc = Pen(x, {});
  xcb_poly_point(x.client, XCB_COORD_MODE_ORIGIN, window_, gc, grid.size(), grid.data());
  EXPECT_TRUE(
      Matches(Picture(x), [](int i, int j) { return i % 2 == 0 && j % 2 == 1 && (i < 62 || j < 12) ? kInk : 0; }));
}

TEST_F(Figures, AnyNumbersAreDrawnOrRefused) {
  for (const int pens : {0, 1}) {
    const Painter x{{{Setting::GdiLines, pens}, {Setting::GdiCircles, pens}, {Setting::GdiPartialArcs, pens}}};
    const xcb_drawable_t targets[] = {x.Window(64, 64), x.Blank(64, 64)};
    const xcb_gcontext_t gc = x.client.CreateGC(targets[0], {{XCB_GC_GRAPHICS_EXPOSURES, 0}});
    std::mt19937 random{7};
    const int16_t extremes[] = {0, 1, -1, 2, 30, 61, 1500, 23040, 32767, -32768};
    const auto any = [&] { return extremes[random() % std::size(extremes)]; };
    for (int round = 0; round < 150; ++round) {
      // In the order of the mask's bits, as the protocol demands. A width of -1 becomes 65535.
      const uint32_t style[] = {static_cast<uint32_t>(random() % 16),
                                static_cast<uint16_t>(any()),
                                static_cast<uint32_t>(random() % 3),
                                static_cast<uint32_t>(random() % 4),
                                static_cast<uint32_t>(random() % 3),
                                static_cast<uint32_t>(random() % 4),
                                255};
      xcb_change_gc(x.client, gc,
                    XCB_GC_FUNCTION | XCB_GC_LINE_WIDTH | XCB_GC_LINE_STYLE | XCB_GC_CAP_STYLE | XCB_GC_JOIN_STYLE |
                        XCB_GC_FILL_STYLE | XCB_GC_DASH_LIST,
                    style);
      // The same 12 numbers serve as 6 points, 3 segments, 3 rectangles or 2 arcs, which the
      // counts below must not exceed.
      int16_t n[12];
      std::ranges::generate(n, any);
      const xcb_drawable_t to = targets[round % 2];
      xcb_poly_line(x.client, round % 3 == 0, to, gc, 6, reinterpret_cast<xcb_point_t*>(n));
      xcb_poly_segment(x.client, to, gc, 3, reinterpret_cast<xcb_segment_t*>(n));
      xcb_poly_rectangle(x.client, to, gc, 3, reinterpret_cast<xcb_rectangle_t*>(n));
      xcb_poly_fill_rectangle(x.client, to, gc, 3, reinterpret_cast<xcb_rectangle_t*>(n));
      xcb_poly_arc(x.client, to, gc, 2, reinterpret_cast<xcb_arc_t*>(n));
      xcb_poly_fill_arc(x.client, to, gc, 2, reinterpret_cast<xcb_arc_t*>(n));
      xcb_fill_poly(x.client, to, gc, round % 3, round % 5 == 0, 6, reinterpret_cast<xcb_point_t*>(n));
      xcb_copy_area(x.client, targets[random() % 2], to, gc, n[0], n[1], n[2], n[3], n[4], n[5]);
      xcb_copy_plane(x.client, targets[random() % 2], to, gc, n[6], n[7], n[8], n[9], n[10], n[11], 4);
      xcb_image_text_8(x.client, 3, to, gc, n[0], n[1], "abc");
      // Nothing is asked of the pictures, just that the connection still answers; syncing each
      // round names the one that broke it.
      ASSERT_TRUE(x.client.Sync()) << "round " << round;
    }
  }
}

}  // namespace
}  // namespace testing
