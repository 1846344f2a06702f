// Functions, plane masks, fill styles, clips and images.
#include <cstring>

#include "xserver/gdi/tests/painter.h"

namespace testing {
namespace {

constexpr uint16_t kWidth = 45;
constexpr uint16_t kHeight = 12;
// The area leaves a margin inside the 45 x 12 target, columns 0 to 2 and 40 to 44 and rows 0, 1,
// 10 and 11, so drawing beyond it shows up as well.
constexpr xcb_rectangle_t kArea{3, 2, 37, 8};

// A way of drawing on kArea, and the source pixel that it supplies at each place, if any.
struct Drawing {
  const char* name;
  XValues values;
  std::function<void(xcb_gcontext_t)> draw;
  std::function<std::optional<uint32_t>(int x, int y)> source;
};

std::vector<Drawing> FillStyles(const Painter& x, int depth, uint32_t fg, uint32_t bg) {
  std::vector<Drawing> styles{{"solid", {}, {}, [=](int, int) { return fg; }}};
  // One pattern small enough to be a brush, and one too large.
  for (const uint16_t width : {3, 41}) {
    // The mask is 1 for depth 1 and 0xFFFFFF for depth 24. The origin 1, 2 repeats the tile origin
    // set in the GC below, so pixel (1, 2) takes pixel (0, 0) of the pattern.
    const PixelRule tile = Repeated(Noise(1, (1u << depth) - 1), width, 5, 1, 2);
    const PixelRule bit = Repeated(Noise(2, 1), width, 5, 1, 2);
    const XValues patterns{{XCB_GC_TILE, x.Pixmap(width, 5, Noise(1, (1u << depth) - 1), depth)},
                           {XCB_GC_STIPPLE, x.Pixmap(width, 5, Noise(2, 1), 1)},
                           {XCB_GC_TILE_STIPPLE_ORIGIN_X, 1},
                           {XCB_GC_TILE_STIPPLE_ORIGIN_Y, 2}};
    const auto add = [&](const char* name, uint32_t style, auto source) {
      // The draw function stays empty here; AllDrawings must set it before the drawing is used.
      styles.push_back({name, patterns, {}, source});
      styles.back().values[XCB_GC_FILL_STYLE] = style;
    };
    add("tiled", XCB_FILL_STYLE_TILED, tile);
    // A clear bit of the stipple supplies no source, so the destination has to stay as it was.
    add("stippled", XCB_FILL_STYLE_STIPPLED,
        [=](int i, int j) { return bit(i, j) ? std::optional{fg} : std::nullopt; });
    add("opaque", XCB_FILL_STYLE_OPAQUE_STIPPLED, [=](int i, int j) { return bit(i, j) ? fg : bg; });
  }
  return styles;
}

std::vector<Drawing> AllDrawings(const Painter& x, xcb_drawable_t target, int depth, uint32_t fg, uint32_t bg) {
  const XClient& c = x.client;
  std::vector<Drawing> drawings;
  // The loop copies each style and pushes it three times with another draw function. The expected
  // source stays the same, so all three shapes must cover exactly the pixels of kArea.
  for (Drawing style : FillStyles(x, depth, fg, bg)) {
    style.draw = [&x, target](xcb_gcontext_t gc) { x.Fill(target, gc, kArea); };
    drawings.push_back(style);
    style.draw = [&c, target](xcb_gcontext_t gc) {
      // The points are relative to each other: (3, 2), (40, 2), (40, 10), (3, 10). A polygon
      // leaves out its right and bottom edges, which gives columns 3 to 39 and rows 2 to 9.
      const xcb_point_t corners[] = {{3, 2}, {37, 0}, {0, 8}, {-37, 0}};
      xcb_fill_poly(c, target, gc, XCB_POLY_SHAPE_COMPLEX, XCB_COORD_MODE_PREVIOUS, 4, corners);
    };
    drawings.push_back(style);
    // Filled arcs of one pixel, each of which is that pixel.
    style.draw = [&c, target](xcb_gcontext_t gc) {
      std::vector<xcb_arc_t> dots;
      for (int16_t j = kArea.y; j < kArea.y + kArea.height; ++j) {
        for (int16_t i = kArea.x; i < kArea.x + kArea.width; ++i) dots.push_back({i, j, 1, 1, 0, 360 * 64});
      }
      xcb_poly_fill_arc(c, target, gc, dots.size(), dots.data());
    };
    drawings.push_back(style);
  }

  const PixelRule picture = Noise(3, (1u << depth) - 1);
  // The plane that the copy and bitmap drawings take from the picture. Depth 1 has no plane but
  // the first.
  const uint32_t plane = depth == 1 ? 1 : 0x400;
  const xcb_pixmap_t source = x.Pixmap(kArea.width, kArea.height, picture, depth);
  const auto pixels = [=](int i, int j) { return picture(i - kArea.x, j - kArea.y); };
  const auto colours = [=](int i, int j) { return pixels(i, j) & plane ? fg : bg; };
  const auto [left, top, width, height] = kArea;
  // The left pad of 5 must equal the one given to Bits for the data, or the image would shift
  // sideways.
  const auto put = [&c, target](xcb_gcontext_t gc, int format, int imageDepth, const std::vector<uint8_t>& data) {
    xcb_put_image(c, format, target, gc, kArea.width, kArea.height, kArea.x, kArea.y, 5, imageDepth, data.size(),
                  data.data());
  };
  std::vector<uint8_t> planes;
  // XYPixmap data holds whole planes, the most significant first. A row of 5 + 37 bits takes 8
  // bytes, so a plane of 8 rows has 64 bytes and depth 24 has 1536.
  for (int bit = depth - 1; bit >= 0; --bit) {
    std::ranges::copy(Painter::Bits(width, height, picture, 5, 1u << bit), std::back_inserter(planes));
  }
  const std::vector<uint8_t> bitmap = Painter::Bits(width, height, picture, 5, plane);

  const auto add = [&](const char* name, auto draw, auto rule) { drawings.push_back({name, {}, draw, rule}); };
  add(
      "copy",
      [=, &c](auto gc) { xcb_copy_area(c, source, target, gc, 0, 0, kArea.x, kArea.y, kArea.width, kArea.height); },
      pixels);
  add(
      "plane",
      [=, &c](auto gc) {
        xcb_copy_plane(c, source, target, gc, 0, 0, kArea.x, kArea.y, kArea.width, kArea.height, plane);
      },
      colours);
  add(
      "z image", [=, &x](auto gc) { x.PutImage(target, gc, kArea, depth, picture); }, pixels);
  add(
      "xy image", [=](auto gc) { put(gc, XCB_IMAGE_FORMAT_XY_PIXMAP, depth, planes); }, pixels);
  add(
      "bitmap", [=](auto gc) { put(gc, XCB_IMAGE_FORMAT_XY_BITMAP, 1, bitmap); }, colours);
  return drawings;
}

// Compares the whole target with a result computed pixel by pixel from the noise that was there
// before, so changes outside the drawn area count as failures too.
void ExpectEveryFunctionAndMask(const Painter& x, xcb_drawable_t target, int depth, uint32_t fg, uint32_t bg) {
  const uint32_t planes = (1u << depth) - 1;
  const PixelRule before = Noise(4, planes);
  const xcb_pixmap_t original = x.Pixmap(kWidth, kHeight, before, depth);
  // This GC has no clip and resets the target between tests. Graphics exposures are off so that
  // these copies queue no events.
  const xcb_gcontext_t plain = x.client.CreateGC(target, {{XCB_GC_GRAPHICS_EXPOSURES, 0}});
  // With the clip origin at (1, -1) the rectangles cover columns 1 to 9 from row -1 and columns 15
  // to 54 from row 3. Within kArea that cuts out columns 10 to 14, and row 2 to the right of them.
  const xcb_rectangle_t clip[] = {{0, 0, 9, 20}, {14, 4, 40, 20}};

  for (Drawing& drawing : AllDrawings(x, target, depth, fg, bg)) {
    drawing.values.insert({{XCB_GC_FOREGROUND, fg}, {XCB_GC_BACKGROUND, bg}, {XCB_GC_GRAPHICS_EXPOSURES, 0}});
    const xcb_gcontext_t gc = x.client.CreateGC(target, drawing.values);
    xcb_set_clip_rectangles(x.client, XCB_CLIP_ORDERING_UNSORTED, gc, 1, -1, 2, clip);
    for (uint32_t test = 0; test < 32; ++test) {
      // Tests 0 to 15 use all planes, tests 16 to 31 the partial mask. At depth 1 the partial mask
      // is 1 & 0x0F0F0E = 0, so nothing may change. The order of the values follows the bits of
      // the change mask.
      const uint32_t values[] = {test % 16, test < 16 ? planes : planes & 0x0F0F0E};
      // Each test starts from the same pixels, or the result of one function would feed the next.
      xcb_copy_area(x.client, original, target, plain, 0, 0, 0, 0, kWidth, kHeight);
      xcb_change_gc(x.client, gc, XCB_GC_FUNCTION | XCB_GC_PLANE_MASK, values);
      drawing.draw(gc);
      ASSERT_TRUE(x.Shows(target, kWidth, kHeight,
                          [&](int i, int j) {
                            const bool drawn =
                                Inside(kArea, i, j) && (Inside(clip[0], i - 1, j + 1) || Inside(clip[1], i - 1, j + 1));
                            const auto source = drawn ? drawing.source(i, j) : std::nullopt;
                            return source ? ApplyFunction(values[0], *source, before(i, j), values[1]) : before(i, j);
                          }))
          << drawing.name << ", depth " << depth << ", function " << values[0] << ", mask " << values[1];
    }
  }
}

TEST(Raster, EveryFunctionAndPlaneMaskOnWindowsAndPixmaps) {
  const Painter x;
  ExpectEveryFunctionAndMask(x, x.Window(kWidth, kHeight), 24, 0x35C6A9, 0xCA5317);
  ExpectEveryFunctionAndMask(x, x.client.CreatePixmap(kWidth, kHeight), 24, kAllPlanes, 0);
  for (const uint32_t fg : {0, 1}) ExpectEveryFunctionAndMask(x, x.client.CreatePixmap(kWidth, kHeight, 1), 1, fg, !fg);
}

TEST(Raster, TheFasterWaysOfFillingGiveTheSamePixels) {
  const Painter x{{{Setting::GdiPatternFills, 1},
                   {Setting::PatternPolygonHeightLimit, 100},
                   {Setting::BestPatternSize, 8},
                   {Setting::SpansAsLines, 1},
                   {Setting::MaskedSpansAsLines, 1},
                   {Setting::ScreenWindowMode, 1}}};
  // The settings must leave the pixels alone, so the expectation is the very one used for the
  // window above.
  ExpectEveryFunctionAndMask(x, x.Window(kWidth, kHeight), 24, 0x35C6A9, 0xCA5317);
}

TEST(Raster, ImagesComeBackAsTheyWerePut) {
  const Painter x;
  for (const int depth : {1, 24}) {
    // One plane of 31 pixels still fits one 32-bit unit a row, while 33 pixels need two.
    for (const uint16_t width : {1, 31, 33}) {
      const PixelRule picture = Noise(width, (1u << depth) - 1);
      const xcb_pixmap_t pixmap = x.Pixmap(width, 7, picture, depth);
      EXPECT_TRUE(x.Shows(pixmap, width, 7, picture));
      // The part read runs to the right and bottom edges: for width 33 it starts at column 16 and
      // is 17 wide.
      const xcb_rectangle_t corner{static_cast<int16_t>(width / 2), 2, static_cast<uint16_t>(width - width / 2), 5};
      EXPECT_TRUE(Matches(x.client.Pixels(pixmap, corner), [&](int i, int j) { return picture(i + corner.x, j + 2); }));
    }
  }

  const xcb_pixmap_t pixmap = x.Pixmap(33, 2, Noise(5));
  // The mask 0x10002 picks two planes, which come back one after the other, the higher first. Each
  // has 2 rows of 8 bytes.
  const auto reply = x.client.Reply(xcb_get_image_reply,
                                    xcb_get_image(x.client, XCB_IMAGE_FORMAT_XY_PIXMAP, pixmap, 0, 0, 33, 2, 0x10002));
  std::vector<uint8_t> planes = Painter::Bits(33, 2, Noise(5), 0, 0x10000);
  std::ranges::copy(Painter::Bits(33, 2, Noise(5), 0, 2), std::back_inserter(planes));
  const uint8_t* data = xcb_get_image_data(reply.get());
  EXPECT_EQ(std::vector(data, data + xcb_get_image_data_length(reply.get())), planes);
  EXPECT_EQ(x.client.ErrorOf(xcb_create_pixmap_checked(x.client, 24, x.client.NewId(), pixmap, 65535, 65535)),
            XCB_ALLOC);
}

// The values that GetImage sends: pixels of 32 bits for ZPixmap, or one plane after the other for XYPixmap.
std::vector<uint32_t> ImageValues(const XClient& client, xcb_drawable_t drawable, uint8_t format, xcb_rectangle_t area,
                                  uint32_t planeMask) {
  const auto reply = client.Reply(
      xcb_get_image_reply, xcb_get_image(client, format, drawable, area.x, area.y, area.width, area.height, planeMask));
  const uint8_t* data = xcb_get_image_data(reply.get());
  std::vector<uint32_t> values(xcb_get_image_data_length(reply.get()) / 4);
  std::memcpy(values.data(), data, values.size() * 4);
  return values;
}

TEST(Raster, GetImageReadsOnlyThePlanesOfTheMask) {
  const Painter x;
  const PixelRule picture = Noise(6);
  const xcb_window_t window = x.Window(40, 6);
  x.PutImage(window, x.client.CreateGC(window), {0, 0, 40, 6}, 24, picture);
  const xcb_pixmap_t pixmap = x.Pixmap(40, 6, picture);
  constexpr uint32_t kMask = 0x0F0F0E;
  for (const xcb_drawable_t drawable : {window, pixmap}) {
    for (const xcb_rectangle_t area : {xcb_rectangle_t{0, 0, 40, 6}, {3, 1, 33, 4}}) {
      const std::vector<uint32_t> pixels = ImageValues(x.client, drawable, XCB_IMAGE_FORMAT_Z_PIXMAP, area, kMask);
      ASSERT_EQ(pixels.size(), area.width * area.height);
      for (int i = 0; i < area.width * area.height; ++i) {
        // Index i runs along the rows: in the 33-wide area at (3, 1), i = 35 is column 2 of row 1,
        // so picture(5, 2). Planes outside the mask must read as 0.
        ASSERT_EQ(pixels[i], picture(area.x + i % area.width, area.y + i / area.width) & kMask) << i;
      }
      // Two planes of a 33-pixel row take two words each.
      const std::vector<uint32_t> planes = ImageValues(x.client, drawable, XCB_IMAGE_FORMAT_XY_PIXMAP, area, 0x800100);
      const auto bits = [&](uint32_t plane) {
        std::vector<uint8_t> bits = Painter::Bits(
            area.width, area.height, [&](int i, int j) { return picture(area.x + i, area.y + j); }, 0, plane);
        std::vector<uint32_t> words(bits.size() / 4);
        std::memcpy(words.data(), bits.data(), bits.size());
        return words;
      };
      std::vector<uint32_t> expected = bits(0x800000);
      std::ranges::copy(bits(0x100), std::back_inserter(expected));
      EXPECT_EQ(planes, expected);
    }
  }
}

TEST(Raster, CopyingInvertedInPlaceInvertsThePlanesOfTheMask) {
  const Painter x;
  const xcb_window_t window = x.Window(40, 6);
  x.PutImage(window, x.client.CreateGC(window), {0, 0, 40, 6}, 24, Noise(7));
  constexpr uint32_t kMask = 0x0F0F0E;
  for (const xcb_drawable_t drawable : {window, x.Pixmap(40, 6, Noise(7))}) {
    const xcb_gcontext_t gc = x.client.CreateGC(
        drawable,
        {{XCB_GC_FUNCTION, XCB_GX_COPY_INVERTED}, {XCB_GC_PLANE_MASK, kMask}, {XCB_GC_GRAPHICS_EXPOSURES, 0}});
    // Source and destination are the same place, yet the copy still has work to do: in the masked
    // planes it inverts each bit, which equals an exclusive or with the mask.
    xcb_copy_area(x.client, drawable, drawable, gc, 2, 1, 2, 1, 30, 4);
    EXPECT_TRUE(x.Shows(drawable, 40, 6, [](int i, int j) {
      return Inside({2, 1, 30, 4}, i, j) ? Noise(7)(i, j) ^ kMask : Noise(7)(i, j);
    }));
  }
}

TEST(Raster, PatternsAndClipMasksFollowTheirPixmaps) {
  const Painter x{{{Setting::BestPatternSize, 8}}};
  const xcb_pixmap_t target = x.Blank(600, 20);
  // As a brush, as a brush made from a quarter, and as an expanded copy.
  for (const auto& [side, period] : {std::pair{8, 8}, {16, 8}, {16, 16}}) {
    const xcb_pixmap_t tile = x.client.CreatePixmap(side, side);
    const xcb_gcontext_t gc = x.client.CreateGC(target, {{XCB_GC_FILL_STYLE, XCB_FILL_STYLE_TILED}});
    for (const uint32_t seed : {1, 2}) {
      x.Paint(tile, side, side, 24, Repeated(Noise(seed), period, period));
      // The tile is set anew after the pixmap is repainted. The protocol leaves open whether a GC
      // notices a change to a pixmap it already holds.
      x.client.ChangeGC(gc, {{XCB_GC_TILE, tile}, {XCB_GC_TILE_STIPPLE_ORIGIN_X, -11}});
      x.Fill(target, gc, {-5, -5, 700, 30});
      // With the origin at -11, column 0 shows column 11 of the pattern, or column 3 when the
      // period is 8.
      EXPECT_TRUE(x.Shows(target, 600, 20, Repeated(Noise(seed), period, period, -11)));
    }
  }

  const xcb_pixmap_t masked = x.Blank(50, 20);
  const xcb_pixmap_t mask = x.Pixmap(40, 9, Noise(3, 1), 1);
  const XValues values{
      {XCB_GC_FOREGROUND, 7}, {XCB_GC_BACKGROUND, 9}, {XCB_GC_CLIP_MASK, mask}, {XCB_GC_CLIP_ORIGIN_X, 4}};
  const xcb_gcontext_t gc = x.client.CreateGC(masked, values);
  const auto through = [](uint32_t pixel) {
    return [pixel](int i, int j) { return Inside({4, 0, 40, 9}, i, j) && Noise(3, 1)(i - 4, j) ? pixel : 0; };
  };
  // The pixmap is source and clip mask at once, at the same offset. Its clear bits would paint the
  // background 9, but the clip leaves those places out, so 9 must not appear.
  xcb_copy_plane(x.client, mask, masked, gc, 0, 0, 4, 0, 40, 9, 1);
  EXPECT_TRUE(x.Shows(masked, 50, 20, through(7)));
  x.client.ChangeGC(gc, {{XCB_GC_FOREGROUND, 5}});
  x.Fill(masked, gc, {0, 0, 50, 20});
  EXPECT_TRUE(x.Shows(masked, 50, 20, through(5)));

  // On a bitmap as well, where copies do not take colours.
  const xcb_pixmap_t bitmap = x.Pixmap(
      50, 20, [](int, int) { return 1; }, 1);
  const xcb_gcontext_t clear = x.client.CreateGC(
      bitmap, {{XCB_GC_FOREGROUND, 0}, {XCB_GC_BACKGROUND, 1}, {XCB_GC_CLIP_MASK, mask}, {XCB_GC_CLIP_ORIGIN_X, 4}});
  xcb_copy_plane(x.client, mask, bitmap, clear, 0, 0, 4, 0, 40, 9, 1);
  // Set bits of the mask paint 0 over the ones, so the expected picture is the reverse of
  // through(1).
  EXPECT_TRUE(x.Shows(bitmap, 50, 20, [&](int i, int j) { return through(1)(i, j) ? 0 : 1; }));
}

// With a brush size of 12 a 16 x 16 tile whose last four rows and columns repeat its first four still does not repeat
// every 12 pixels, and is not filled as a 12 x 12 brush.
TEST(Raster, ATileIsCutToTheBrushSizeOnlyWhenItRepeatsWithIt) {
  const Painter x{{{Setting::BestPatternSize, 12}}};
  // Columns 12 to 15 become 0 to 3. In the tiled target column 16 must then show column 0 of the
  // tile, where a 12-wide brush would show column 4.
  const auto fold = [](int side) { return side >= 12 ? side - 12 : side; };
  const PixelRule tile = [&](int i, int j) { return Noise(6)(fold(i), fold(j)); };
  const xcb_pixmap_t target = x.Blank(100, 40);
  const xcb_gcontext_t gc =
      x.client.CreateGC(target, {{XCB_GC_FILL_STYLE, XCB_FILL_STYLE_TILED}, {XCB_GC_TILE, x.Pixmap(16, 16, tile)}});
  x.Fill(target, gc, {0, 0, 100, 40});
  EXPECT_TRUE(x.Shows(target, 100, 40, Repeated(tile, 16, 16)));
}

TEST(Raster, CopiesReportWhatTheyCouldNotRead) {
  const Painter x;
  const xcb_pixmap_t pixmap = x.Pixmap(50, 50, Noise(1));
  const xcb_window_t window = x.Window(50, 50, {{XCB_CW_BACK_PIXEL, 0x123456}});
  const xcb_gcontext_t gc = x.client.CreateGC(window);
  x.Fill(window, gc, {0, 0, 50, 50});
  // The source spans columns 40 to 59, but the pixmap ends at 49. Columns 10 to 19 of the
  // destination have no source, so they get the window's background and are reported.
  xcb_copy_area(x.client, pixmap, window, gc, 40, 0, 0, 0, 20, 10);

  const auto events = x.Events<xcb_graphics_exposure_event_t>(XCB_GRAPHICS_EXPOSURE);
  ASSERT_EQ(events.size(), 1);
  const auto& e = events[0];
  EXPECT_EQ(std::tuple(e.x, e.y, e.width, e.height, e.count, e.major_opcode), std::tuple(10, 0, 10, 10, 0, 62));
  EXPECT_TRUE(x.Shows(window, 20, 10, [](int i, int j) { return i < 10 ? Noise(1)(i + 40, j) : 0x123456; }));

  xcb_copy_area(x.client, pixmap, window, gc, 0, 0, 0, 0, 20, 10);
  EXPECT_EQ(x.Events<xcb_no_exposure_event_t>(XCB_NO_EXPOSURE).size(), 1);
  // The source starts far beyond the pixmap, and its right end, 98295, does not fit 16 bits.
  // Nothing can be read, and the report is cut to the window's 50 columns.
  xcb_copy_area(x.client, pixmap, window, gc, 32760, 0, 0, 0, 65535, 10);
  EXPECT_EQ(x.Events<xcb_graphics_exposure_event_t>(XCB_GRAPHICS_EXPOSURE).at(0).width, 50);
}

}  // namespace
}  // namespace testing
