/*
 * Draws the same requests with copy batching off and on and expects equal pictures. CopyAtRandom
 * and CopyBeyondAndClipped each return a list of pictures for one setting, and their tests compare
 * the two lists entry by entry, so a helper must issue the same requests on both calls. The last
 * test turns on repeat batching instead and compares with a computed picture.
 */
#include "xserver/gdi/tests/painter.h"

namespace testing {
namespace {

// The pictures that runs of scrolls and overlapping copies leave in a tall pixmap, a short one and a window.
std::vector<Image> CopyAtRandom(int batching) {
  const Painter x{{{Setting::CopyBatching, batching}}};
  const xcb_pixmap_t tall = x.client.CreatePixmap(600, 1200);
  const xcb_gcontext_t tiled =
      x.client.CreateGC(tall, {{XCB_GC_FILL_STYLE, XCB_FILL_STYLE_TILED}, {XCB_GC_TILE, x.Pixmap(13, 1200, Noise(1))}});
  const std::pair<xcb_drawable_t, uint16_t> targets[] = {
      {tall, 1200}, {x.Blank(600, 400), 400}, {x.Window(600, 400), 400}};
  const xcb_gcontext_t gc = x.client.CreateGC(tall, {{XCB_GC_GRAPHICS_EXPOSURES, 0}});

  // The fixed seed gives both calls the same copies; a varying one would make their pictures
  // differ.
  std::mt19937 random{1};
  std::vector<Image> pictures;
  // The run number chooses the case: 3 sources by 3 targets by 2 sideways shifts by 3 directions
  // make 54. Run 31 copies the short pixmap onto itself, 7 pixels to the right, with either
  // direction allowed.
  for (int run = 0; run < 54; ++run) {
    const auto [from, fromHeight] = targets[run % 3];
    const auto [to, toHeight] = targets[run / 3 % 3];
    x.Fill(from, tiled, {0, 0, 600, fromHeight});
    const int sideways = run / 9 % 2 ? 7 : 0;
    const int direction = run / 18 - 1;  // up, either way, down
    for (int copy = 0; copy < 8; ++copy) {
      const int row = from != to && run % 2 ? fromHeight - 100 : static_cast<int>(random() % 60);
      const int distance =
          direction != 0 ? direction * static_cast<int>(random() % 30) : static_cast<int>(random() % 60) - 30;
      // Source rows stay inside the drawable: a row of at most 59 plus the height less 70 ends
      // short of the bottom, and a row 100 above the bottom has room for 90.
      const int height = from == to ? fromHeight - 70 : 90;
      xcb_copy_area(x.client, from, to, gc, 5, row, 5 + sideways, row % 300 + distance, 120, height);
      if (copy == 4) xcb_copy_area(x.client, from, to, gc, 5 + sideways, row % 300 + distance, 5, row, 120, height);
    }
    pictures.push_back(x.client.Pixels(to, {0, 0, 140, toHeight}));
  }
  return pictures;
}

TEST(Batching, BatchedCopiesEqualCopiesDrawnInOrder) {
  const std::vector<Image> plain = CopyAtRandom(0);
  const std::vector<Image> batched = CopyAtRandom(1);
  for (size_t run = 0; run < plain.size(); ++run) EXPECT_TRUE(plain[run] == batched[run]) << "run " << run;
}

// Copies that cannot stand for the ones before them: one whose source lies partly outside its drawable leaves some
// destination pixels as they were, and one that the GC clips leaves rows that a later scroll reads.
std::vector<Image> CopyBeyondAndClipped(int batching) {
  const Painter x{{{Setting::CopyBatching, batching}}};
  const xcb_pixmap_t source = x.Pixmap(150, 150, Noise(5));
  const xcb_pixmap_t target = x.Pixmap(300, 300, Noise(6));
  const xcb_gcontext_t gc = x.client.CreateGC(target, {{XCB_GC_GRAPHICS_EXPOSURES, 0}});
  const xcb_gcontext_t clipped = x.client.CreateGC(target, {{XCB_GC_GRAPHICS_EXPOSURES, 0}});
  const xcb_rectangle_t clip[] = {{0, 0, 300, 120}, {0, 140, 300, 160}};
  xcb_set_clip_rectangles(x.client, XCB_CLIP_ORDERING_YX_BANDED, clipped, 0, 0, 2, clip);

  std::vector<Image> pictures;
  // From the second copy on the source passes the right edge (20 + 140 is over 150), and from the
  // fourth also the bottom (30 + 130).
  for (int16_t copy = 0; copy < 6; ++copy) {
    xcb_copy_area(x.client, source, target, gc, 20 * copy, 10 * copy, 15 * copy, 12 * copy, 140, 130);
  }
  pictures.push_back(x.client.Pixels(target, {0, 0, 300, 300}));
  // These are not one scroll of 60 rows: rows 120 to 139 are clipped and never change, so rows 110
  // to 119 take the same ten rows each time.
  for (int scroll = 0; scroll < 6; ++scroll) xcb_copy_area(x.client, target, target, clipped, 0, 110, 0, 100, 300, 190);
  pictures.push_back(x.client.Pixels(target, {0, 0, 300, 300}));
  return pictures;
}

TEST(Batching, CopiesThatCannotStandForEarlierOnesAreDrawnInOrder) {
  const std::vector<Image> plain = CopyBeyondAndClipped(0);
  const std::vector<Image> batched = CopyBeyondAndClipped(1);
  for (size_t step = 0; step < plain.size(); ++step) EXPECT_TRUE(plain[step] == batched[step]) << "step " << step;
}

TEST(Batching, ADrawAndEraseCycleEndsInTheRightPicture) {
  const Painter x{{{Setting::RepeatBatching, 1}, {Setting::BatchDrawCount, 1}, {Setting::BatchPeriod, 4}}};
  const xcb_pixmap_t pixmap = x.Blank(20, 20);
  const xcb_gcontext_t pens[] = {x.client.CreateGC(pixmap, {{XCB_GC_FOREGROUND, 1}}),
                                 x.client.CreateGC(pixmap, {{XCB_GC_FOREGROUND, 2}})};
  for (const int passes : {1, 2, 3, 4, 80}) {
    for (int pass = 0; pass < passes; ++pass) {
      for (const int16_t row : {3, 9}) {
        const xcb_point_t steps[] = {{2, row}, {5, 0}, {5, 0}};
        xcb_poly_line(x.client, XCB_COORD_MODE_PREVIOUS, pixmap, pens[pass % 2], 3, steps);
      }
    }
    // Pass 0 uses the first pen, so an odd number of passes ends with pixel 1 and an even number
    // with 2.
    const uint32_t last = passes % 2 ? 1 : 2;
    EXPECT_TRUE(x.Shows(pixmap, 20, 20, [&](int i, int j) {
      return (j == 3 || j == 9) && i >= 2 && i <= 12 ? last : 0;
    })) << passes;
  }
}

}  // namespace
}  // namespace testing
