// Visuals, colormaps, and the colours that reach the Windows screen.
#include "xserver/gdi/tests/painter.h"

namespace testing {
namespace {

// Asks for a shared cell of the default colormap, with components of 16 bits, and returns the
// pixel the server chose.
uint32_t Allocate(const XClient& client, uint16_t red, uint16_t green, uint16_t blue) {
  return client
      .Reply(xcb_alloc_color_reply, xcb_alloc_color(client, client.Screen().default_colormap, red, green, blue))
      ->pixel;
}

TEST(Color, RedIsInTheLowByteAndLooksRed) {
  const Painter x;
  const std::string description = x.server.Run("xdpyinfo").output;
  EXPECT_NE(description.find("24 planes"), std::string::npos);
  EXPECT_NE(description.find("0xff, 0xff00, 0xff0000"), std::string::npos);

  const uint32_t red = Allocate(x.client, 65535, 0, 0);
  EXPECT_EQ(red, 0x0000FF);
  const xcb_window_t window = x.Window(20, 10);
  x.Paint(window, 10, 10, 24, [&](int, int) { return red; });
  x.Fill(window, x.client.CreateGC(window, {{XCB_GC_FOREGROUND, red}}), {10, 0, 10, 10});
  // The screenshot bypasses the X connection, so the drawing has to be finished first.
  x.client.Sync();
  // A screenshot has red in the high byte, the reverse of the X pixel. Both halves count, the one
  // put as an image and the one filled: 20 by 10 is 200.
  EXPECT_EQ(Desktop::Screenshot().Crop({37, 21, 20, 10}).Count(0xFF0000), 200);
}

TEST(Color, EmulatedPseudoColorDrawsTheColoursOfItsCells) {
  const Painter x{{{Setting::DefaultVisualClass, XCB_VISUAL_CLASS_PSEUDO_COLOR}}};
  const XClient& client = x.client;
  ASSERT_EQ(client.Screen().root_depth, 8);
  const xcb_colormap_t colormap = client.NewId();
  client.Check(xcb_create_colormap_checked(client, XCB_COLORMAP_ALLOC_ALL, colormap, client.Root(),
                                           client.Screen().root_visual));
  // Each item is a pixel, its red, green and blue, and the three do-flags as 7. Cell 255 is green,
  // 0 blue and 9 red, while 15 is what 255 becomes when cut to four planes.
  const xcb_coloritem_t cells[] = {
      {255, 0, 65535, 0, 7, 0}, {0, 0, 0, 65535, 7, 0}, {9, 65535, 0, 0, 7, 0}, {15, 0, 0, 40000, 7, 0}};
  client.Check(xcb_store_colors_checked(client, colormap, 4, cells));

  const xcb_window_t window =
      x.Window(30, 10, {{XCB_CW_COLORMAP, colormap}, {XCB_CW_EVENT_MASK, XCB_EVENT_MASK_COLOR_MAP_CHANGE}});
  const xcb_gcontext_t gc = client.CreateGC(window, {{XCB_GC_FOREGROUND, 255}});
  x.Fill(window, gc, {0, 0, 10, 10});
  x.PutImage(window, gc, {10, 0, 10, 10}, 8, [](int, int) { return 9; });
  // Reading back gives the cell numbers; the screenshot shows the colours stored in them.
  EXPECT_TRUE(x.Shows(window, 30, 10, [](int i, int) { return i < 10 ? 255 : i < 20 ? 9 : 0; }));
  EXPECT_TRUE(Matches(Desktop::Screenshot().Crop({37, 21, 30, 10}), [](int i, int) {
    return i < 10 ? 0x00FF00 : i < 20 ? 0xFF0000 : 0x0000FF;
  }));

  // Planes are those of the cells, not of their colours.
  const auto read = [&](uint8_t format, uint32_t planeMask) {
    const auto reply = client.Reply(xcb_get_image_reply, xcb_get_image(client, format, window, 0, 0, 30, 1, planeMask));
    const uint8_t* data = xcb_get_image_data(reply.get());
    return std::vector(data, data + xcb_get_image_data_length(reply.get()));
  };
  // A row of 30 pixels of 8 bits is padded to 32 bytes. Under the mask 0x0F, 255 reads as 0x0F and
  // 9 stays 9.
  std::vector<uint8_t> cut(32, 0);
  std::fill_n(cut.begin(), 10, 0x0F);
  std::fill_n(cut.begin() + 10, 10, 0x09);
  EXPECT_EQ(read(XCB_IMAGE_FORMAT_Z_PIXMAP, 0x0F), cut);
  // Plane 0x04 is set in 255 but not in 9 (binary 1001), so the row is ten ones, 0xFF and 0xC0,
  // then zeros up to 32 bits.
  EXPECT_EQ(read(XCB_IMAGE_FORMAT_XY_PIXMAP, 0x04), (std::vector<uint8_t>{0xFF, 0xC0, 0, 0}));

  // Eight planes of one row, each padded to 4 bytes. Drawn, they would alternate pixels of 0 and
  // 255, but the test expects the fill of 255 to remain and the log to hold its message once for
  // two requests.
  const std::vector<uint8_t> planes(8 * 4, 0x55);
  for (int twice = 0; twice < 2; ++twice) {
    client.Check(xcb_put_image_checked(client, XCB_IMAGE_FORMAT_XY_PIXMAP, window, gc, 8, 1, 0, 0, 0, 8, planes.size(),
                                       planes.data()));
  }
  EXPECT_EQ(client.Pixels(window, {0, 0, 8, 1}).Count(255), 8);
  const std::string log = x.server.Log();
  EXPECT_NE(log.find("(ZT5802)"), std::string::npos);
  EXPECT_EQ(log.find("(ZT5802)"), log.rfind("(ZT5802)"));

  // Drops what came before, so that the last notice below belongs to the uninstall.
  client.TakeEvents();
  xcb_install_colormap(client, colormap);
  xcb_uninstall_colormap(client, colormap);
  const auto notices = x.Events<xcb_colormap_notify_event_t>(XCB_COLORMAP_NOTIFY);
  ASSERT_FALSE(notices.empty());
  EXPECT_EQ(notices.back().state, XCB_COLORMAP_STATE_UNINSTALLED);
}

// Pixel 0 and all ones need not be black and white: the functions that give them draw the colours of those cells.
TEST(Color, EmulatedPseudoColorClearsAndSetsToTheColoursOfTheEndCells) {
  const Painter x{{{Setting::DefaultVisualClass, XCB_VISUAL_CLASS_PSEUDO_COLOR}}};
  const XClient& client = x.client;
  const xcb_colormap_t colormap = client.NewId();
  client.Check(xcb_create_colormap_checked(client, XCB_COLORMAP_ALLOC_ALL, colormap, client.Root(),
                                           client.Screen().root_visual));
  const xcb_coloritem_t cells[] = {{0, 0, 65535, 0, 7, 0}, {255, 0, 0, 65535, 7, 0}, {9, 65535, 0, 0, 7, 0}};
  client.Check(xcb_store_colors_checked(client, colormap, 3, cells));

  const xcb_window_t window = x.Window(30, 10, {{XCB_CW_BACK_PIXEL, 0}, {XCB_CW_COLORMAP, colormap}});
  // Cell 9 goes under everything first, so a part that the next three requests miss would show as
  // red.
  x.Fill(window, client.CreateGC(window, {{XCB_GC_FOREGROUND, 9}}), {0, 0, 30, 10});
  // AND with 0 gives pixel 0 and SET gives 255, whatever was there; the clear paints the
  // background pixel 0.
  x.Fill(window, client.CreateGC(window, {{XCB_GC_FUNCTION, XCB_GX_AND}, {XCB_GC_FOREGROUND, 0}}), {0, 0, 10, 10});
  x.Fill(window, client.CreateGC(window, {{XCB_GC_FUNCTION, XCB_GX_SET}}), {10, 0, 10, 10});
  xcb_clear_area(client, false, window, 20, 0, 10, 10);
  EXPECT_TRUE(x.Shows(window, 30, 10, [](int i, int) { return i >= 10 && i < 20 ? 255 : 0; }));
  EXPECT_TRUE(Matches(Desktop::Screenshot().Crop({37, 21, 30, 10}),
                      [](int i, int) { return i >= 10 && i < 20 ? 0x0000FF : 0x00FF00; }));
}

TEST(Color, AnUnsupportedClassFallsBackConsistently) {
  const Painter x{{{Setting::DefaultVisualClass, XCB_VISUAL_CLASS_STATIC_GRAY}}};
  ASSERT_EQ(x.client.Screen().root_depth, 8);
  // The test doesn't fix which pixel the server picks; it must come back unchanged from a pixmap
  // of depth 8.
  const uint32_t pixel = Allocate(x.client, 0x1200, 0x3400, 0x5600);
  EXPECT_TRUE(x.Shows(x.Pixmap(
                          5, 3, [&](int, int) { return pixel; }, 8),
                      5, 3, [&](int, int) { return pixel; }));
}

}  // namespace
}  // namespace testing
