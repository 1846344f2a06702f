// Real clients, and a long life.
#include "xserver/gdi/tests/painter.h"

namespace testing {
namespace {

TEST(Clients, MoreObjectsThanGdiHasHandlesCanComeAndGo) {
  const Painter x;
  const XClient& client = x.client;
  const xcb_pixmap_t bitmap = x.Pixmap(16, 16, Noise(1, 1), 1);
  const uint32_t pixmap = client.NewId();
  const uint32_t gc = client.NewId();
  const uint32_t cursor = client.NewId();
  // Windows allows a session at most 65536 GDI handles, so one left behind per round would exhaust
  // them before the end. The ids are reused, so each free must have worked before the next round.
  for (uint32_t round = 1; round <= 70000; ++round) {
    xcb_create_pixmap(client, 24, pixmap, client.Root(), 1 + round % 20, 4);
    xcb_create_gc(client, gc, pixmap, XCB_GC_FOREGROUND, &round);
    x.Fill(pixmap, gc, {0, 0, 2, 2});
    xcb_create_cursor(client, cursor, bitmap, bitmap, 0, 0, 0, 1, 1, 1, 0, 0);
    xcb_free_cursor(client, cursor);
    xcb_free_gc(client, gc);
    xcb_free_pixmap(client, pixmap);
  }
  // Errors of unchecked requests arrive in xcb's event queue, so an empty one means that no
  // request failed.
  EXPECT_TRUE(client.TakeEvents().empty());
  EXPECT_TRUE(x.Shows(x.Pixmap(5, 5, Noise(2)), 5, 5, Noise(2)));
  EXPECT_EQ(x.server.Run("x11perf -repeat 1 -time 1 -rect10").status, 0);
}

// Each recolouring makes a new Windows cursor; the one before must go, in either mode.
TEST(Clients, RecolouredCursorsLeaveNoWindowsCursorsBehind) {
  constexpr int64_t kAllowedGrowth = 12 << 20;  // the heap settles; a cursor left behind holds about 300 bytes
  for (const int screenWindow : {0, 1}) {
    const Painter x{{{Setting::ScreenWindowMode, screenWindow}}};
    const XClient& client = x.client;
    const xcb_pixmap_t bitmap = x.Pixmap(16, 16, Noise(1, 1), 1);
    const uint32_t cursor = client.NewId();
    xcb_create_cursor(client, cursor, bitmap, bitmap, 0, 0, 0, 1, 1, 1, 0, 0);
    const auto recolour = [&](int times) {
      // No two requests of a run name the same colours, as n stays below 65536.
      for (int n = 0; n < times; ++n) xcb_recolor_cursor(client, cursor, n, 0, 0, 0, 0, 0xFFFF - n);
      // The memory may be read only after the server has handled the requests.
      EXPECT_TRUE(client.Sync());
      return x.server.Process().CurrentUsage().memoryBytes;
    };
    const int64_t before = recolour(5000);
    // 60000 cursors of 300 bytes would be 18 million bytes, above the 12582912 allowed.
    EXPECT_LT(recolour(60000) - before, kAllowedGrowth) << "screen window mode " << screenWindow;
  }
}

TEST(Clients, TheLogoIsDrawnInBlackOnWhite) {
  const XServer server;
  const auto logo = server.StartClient("xlogo -geometry 200x200");
  const Window window = XServer::TopLevel("xlogo");
  WaitFor([&] {
    // The window is 200 by 200, so a sum of 40000 leaves no room for a third colour, while the two
    // minimums keep a blank window from passing.
    const Image picture = window.Pixels();
    return picture.Count(0) > 5000 && picture.Count(0xFFFFFF) > 20000 &&
           picture.Count(0) + picture.Count(0xFFFFFF) == 40000;
  });
}

}  // namespace
}  // namespace testing
