// The checks and the lookups of the drawing requests.
#include <gtest/gtest.h>
#include <xcb/xproto.h>

#include "xserver/core/gc/scratch_gc.h"
#include "xserver/core/records/screen.h"
#include "xserver/core/records/window.h"
#include "xserver/core/resources/lookups.h"
#include "xserver/core/resources/resources.h"
#include "xserver/testing/simulation/blank_screen.h"
#include "xserver/testing/simulation/simulated_server.h"

namespace testing {
namespace {

// Sends raw drawing requests from a simulated client and checks which drawing operation is
// reached, which error comes back, or which image bytes are returned. The fixture connects one
// client in the byte order given by the test parameter and prepares a depth 24 pixmap, a depth 1
// pixmap and a GC made for the deeper one. The helpers pack request bodies, and the tests either
// compare the outcome with a table or swap a screen or client hook to watch the path taken. The
// last test needs no client and borrows scratch GCs straight from the screen.
struct Drawing : TestWithParam<base::ByteOrder> {
  uint32_t Pixmap(int depth, uint16_t size = 100) {
    const uint32_t id = client.NewId();
    client.Check(XCB_CREATE_PIXMAP, depth, client.Body().U32(id).U32(client.Root()).U16(size).U16(size));
    return id;
  }

  uint32_t GC(uint32_t drawable) {
    const uint32_t id = client.NewId();
    client.Check(XCB_CREATE_GC, 0, client.Body().U32(id).U32(drawable).U32(0));
    return id;
  }

  uint32_t Window(int windowClass, int16_t x) {
    const uint32_t id = client.NewId();
    // The eight zero bytes are the visual and the value mask, so the window copies its parent's
    // visual and sets no attributes.
    client.Send(
        XCB_CREATE_WINDOW, 0,
        client.Body().U32(id).U32(client.Root()).I16(x).I16(0).U16(100).U16(100).U16(0).U16(windowClass).Zeros(8));
    client.Check(XCB_MAP_WINDOW, 0, client.Body().U32(id));
    return id;
  }

  base::ByteWriter On(uint32_t drawable, uint32_t context) { return client.Body().U32(drawable).U32(context); }

  XPacket GetImage(int format, uint32_t drawable, int16_t x, uint16_t size, uint32_t planes = ~0u) {
    return client.Ask(XCB_GET_IMAGE, format, client.Body().U32(drawable).I16(x).I16(0).U16(size).U16(size).U32(planes));
  }

  // Initialisation follows declaration order: the client needs the server, the pixmaps need the
  // client, and the GC needs `deep`, whose depth it takes.
  SimulatedServer server;
  SimulatedClient client = server.Connect(GetParam());
  uint32_t deep = Pixmap(24);
  uint32_t bitmap = Pixmap(1);
  uint32_t gc = GC(deep);
};

INSTANTIATE_TEST_SUITE_P(BothOrders, Drawing, Values(base::ByteOrder::Little, base::ByteOrder::Big));

TEST_P(Drawing, RequestsReachTheirOperationOrGiveTheFirstError) {
  // The 12 zero bytes are both positions and an empty size. CopyPlane takes the same body with the
  // bit plane appended.
  const auto copy = [&](uint32_t source) { return client.Body().U32(source).U32(deep).U32(gc).Zeros(12); };
  const auto image = [&](uint16_t size, int leftPad, int depth) {
    return On(deep, gc).U16(size).U16(size).Zeros(4).U8(leftPad).U8(depth).Zeros(2);
  };
  const uint32_t inputOnly = Window(XCB_WINDOW_CLASS_INPUT_ONLY, 0);
  // Many rows pin the order of the checks. PolySegment with context 77 and 12 bytes also has a bad
  // length, as a segment takes 8, yet error 13 comes first. For PutImage, the left pad of 31 plus
  // 2 pixels makes 33 bits, padded to 8 bytes a line: 8 * 2 lines * 24 planes = 384. A 32768
  // square at 4 bytes a pixel needs exactly 2^32 bytes, which would wrap to 0 in 32 bits and match
  // the empty data.
  const struct {
    uint8_t opcode;
    uint8_t data;
    base::ByteWriter body;
    std::string outcome;
  } cases[] = {
      {XCB_POLY_POINT, 1, On(deep, gc).Zeros(12), "PolyPoint 3"},
      {XCB_POLY_POINT, 2, On(0, 0), "error 2 2"},
      {XCB_POLY_LINE, 0, On(deep, gc).Zeros(4), ""},
      {XCB_POLY_LINE, 0, On(deep, gc).Zeros(8), "Polylines 2"},
      {XCB_POLY_SEGMENT, 0, On(deep, gc).Zeros(16), "PolySegment 2"},
      {XCB_POLY_SEGMENT, 0, On(deep, gc).Zeros(12), "error 16"},
      {XCB_POLY_SEGMENT, 0, On(deep, 77).Zeros(12), "error 13 77"},
      {XCB_POLY_RECTANGLE, 0, On(0, gc), "error 9 0"},
      {XCB_POLY_ARC, 0, On(deep, gc), ""},
      {XCB_POLY_ARC, 0, On(deep, gc).Zeros(16), "error 16"},
      {XCB_POLY_FILL_ARC, 0, On(deep, gc).Zeros(24), "PolyFillArc 2"},
      {XCB_POLY_FILL_RECTANGLE, 0, On(bitmap, gc), "error 8"},
      {XCB_POLY_FILL_RECTANGLE, 0, On(inputOnly, gc), "error 8"},
      {XCB_FILL_POLY, 0, On(0, 0).U8(3).U8(5).Zeros(2), "error 2 3"},
      {XCB_FILL_POLY, 0, On(deep, gc).U8(2).U8(1).Zeros(14), "FillPolygon 3"},
      {XCB_CLEAR_AREA, 2, client.Body().U32(client.Root()).Zeros(8), "error 2 2"},
      {XCB_CLEAR_AREA, 0, client.Body().U32(inputOnly).Zeros(8), "error 8"},
      {XCB_COPY_AREA, 0, copy(client.Root()), "CopyArea 1"},
      {XCB_COPY_AREA, 0, copy(bitmap), "error 8"},
      {XCB_COPY_AREA, 0, copy(55), "error 9 55"},
      {XCB_COPY_PLANE, 0, copy(bitmap).U32(1), "CopyPlane 1"},
      {XCB_COPY_PLANE, 0, copy(bitmap).U32(2), "error 2 2"},
      {XCB_COPY_PLANE, 0, copy(deep).U32(3), "error 2 3"},
      {XCB_PUT_IMAGE, XCB_IMAGE_FORMAT_Z_PIXMAP, image(2, 0, 24).Zeros(16), "PutImage 16"},
      {XCB_PUT_IMAGE, XCB_IMAGE_FORMAT_Z_PIXMAP, image(32768, 0, 24), "error 16"},
      {XCB_PUT_IMAGE, XCB_IMAGE_FORMAT_Z_PIXMAP, image(2, 1, 24).Zeros(16), "error 8"},
      {XCB_PUT_IMAGE, XCB_IMAGE_FORMAT_XY_PIXMAP, image(2, 31, 24).Zeros(384), "PutImage 384"},
      {XCB_PUT_IMAGE, XCB_IMAGE_FORMAT_XY_BITMAP, image(2, 0, 24).Zeros(8), "error 8"},
      {XCB_PUT_IMAGE, 3, image(0, 0, 24), "error 2 3"},
  };
  for (const auto& [opcode, data, body, expected] : cases) {
    drawingCalls.clear();
    const XPacket error = client.Check(opcode, data, body);
    // The operation and the error share one string, so a request that drew and then failed would
    // show both and match no row.
    std::string outcome = drawingCalls.empty() ? "" : drawingCalls.front();
    const int code = error.ErrorCode();
    if (code != 0) outcome += "error " + std::to_string(code);
    // Length and Match errors carry no meaningful value in the protocol, so only their code is
    // compared.
    if (code != 0 && code != XCB_LENGTH && code != XCB_MATCH) outcome += " " + std::to_string(error.ErrorValue());
    EXPECT_EQ(outcome, expected) << "opcode " << int{opcode};
  }
}

TEST_P(Drawing, GetImageKeepsToTheDrawableAndTheScreen) {
  EXPECT_EQ(GetImage(XCB_IMAGE_FORMAT_Z_PIXMAP, Pixmap(24, 600), 0, 600).bytes.size(), 32 + 600 * 600 * 4);
  // Of the mask 0xFF000012 only planes 0x10 and 0x02 lie within depth 24. Each gives one line
  // padded to 4 bytes, the higher plane first.
  EXPECT_EQ(GetImage(XCB_IMAGE_FORMAT_XY_PIXMAP, deep, 0, 1, 0xFF000012).bytes.substr(32), "\x10\x10\x10\x10\2\2\2\2");
  EXPECT_EQ(GetImage(XCB_IMAGE_FORMAT_XY_PIXMAP, deep, 0, 10, 0).bytes.size(), 32);
  EXPECT_EQ(GetImage(XCB_IMAGE_FORMAT_XY_BITMAP, deep, 0, 1).ErrorCode(), XCB_VALUE);
  // Columns 1 to 100 are asked for, but the last column of the pixmap is 99.
  EXPECT_EQ(GetImage(XCB_IMAGE_FORMAT_Z_PIXMAP, deep, 1, 100).ErrorCode(), XCB_MATCH);
  // 32767 * 32767 * 4 is 4,294,705,156 bytes, just under 2^32, so the size still fits 32 bits and
  // it is the allocation that is refused.
  EXPECT_EQ(GetImage(XCB_IMAGE_FORMAT_Z_PIXMAP, Pixmap(24, 32767), 0, 32767).ErrorCode(), XCB_ALLOC);
  // The window's first 50 columns lie left of the screen. Reading from column 49 touches a hidden
  // one and fails, while column 50 is the first that can be read.
  const uint32_t halfHidden = Window(XCB_WINDOW_CLASS_INPUT_OUTPUT, -50);
  EXPECT_EQ(GetImage(XCB_IMAGE_FORMAT_Z_PIXMAP, halfHidden, 49, 10).ErrorCode(), XCB_MATCH);
  EXPECT_NE(GetImage(XCB_IMAGE_FORMAT_Z_PIXMAP, halfHidden, 50, 10).U32(offsetof(xcb_get_image_reply_t, visual)), 0);
}

TEST_P(Drawing, GetImageReadsBandsOfAtMost32768BytesOrOneLine) {
  // Being static, it can be used by the hook below, which captures nothing. It outlives one run,
  // so it is cleared for the second byte order.
  static std::vector<int> bands;
  bands.clear();
  xserver::ScreenRec& screen = *xserver::RootWindow()->screen;
  const auto blank = screen.GetImage;
  screen.GetImage = [](xserver::DrawableRec&, xserver::Rect band, xserver::ImageFormat, xserver::Pixel,
                       std::span<uint8_t>) { bands.push_back(band.height); };
  ASSERT_EQ(GetImage(XCB_IMAGE_FORMAT_Z_PIXMAP, Pixmap(24, 600), 0, 600).bytes.size(), 32 + 600 * 600 * 4);
  // A line is 600 * 4 = 2400 bytes, so 13 lines fit in 32768. 46 such bands cover 598 lines and
  // the last band has the remaining 2.
  std::vector<int> expected(46, 32768 / 2400);
  expected.push_back(600 - 46 * 13);
  EXPECT_EQ(bands, expected);
  bands.clear();
  // A line of 8192 pixels takes exactly 32768 bytes, so each band holds a single line.
  const auto tall = client.Body().U32(Pixmap(24, 8192)).U32(0).U16(8192).U16(2).U32(~0u);
  EXPECT_EQ(client.Ask(XCB_GET_IMAGE, XCB_IMAGE_FORMAT_Z_PIXMAP, tall).bytes.size(), 32 + 2 * 32768);
  EXPECT_EQ(bands, (std::vector{1, 1}));
  screen.GetImage = blank;
}

TEST_P(Drawing, TheLookupCacheNeverSkipsACheck) {
  // With no rectangles in the request, the result depends only on the checks of the drawable and
  // the context.
  const auto fill = [&](uint32_t drawable, uint32_t context) {
    return client.Check(XCB_POLY_FILL_RECTANGLE, 0, On(drawable, context)).ErrorCode();
  };
  const uint32_t bitmapGC = GC(bitmap);
  EXPECT_EQ(fill(bitmap, bitmapGC), 0);
  client.Send(XCB_FREE_PIXMAP, 0, client.Body().U32(bitmap));
  // The context was just accepted with `bitmap`, but its depth of 1 must still be compared with
  // the root's.
  EXPECT_EQ(fill(client.Root(), bitmapGC), XCB_MATCH);
  // This repeats the last accepted pair after the pixmap was freed, so a remembered drawable must
  // not stand in for it.
  EXPECT_EQ(fill(bitmap, bitmapGC), XCB_DRAWABLE);

  EXPECT_EQ(fill(deep, gc), 0);
  xserver::RefreshAllClientGCs(nullptr, [](xserver::GCRec&) {});
  // Ids of zero must not count as a match for a cache that the refresh has emptied.
  EXPECT_EQ(fill(0, 0), XCB_DRAWABLE);

  const uint32_t inputOnly = Window(XCB_WINDOW_CLASS_INPUT_ONLY, 0);
  EXPECT_EQ(client.Check(XCB_UNMAP_WINDOW, 0, client.Body().U32(inputOnly)).ErrorCode(), 0);

  // An id of another type that draws on a window, as an image buffer does, is still no window.
  const uint32_t window = Window(XCB_WINDOW_CLASS_INPUT_OUTPUT, 0);
  // The delete procedure does nothing because the record stays owned by the window's own id.
  const auto buffers = xserver::CreateNewResourceType<xserver::DrawableRec>(
      [](xserver::DrawableRec&, xserver::XID) {}, xserver::ResourceClass::Drawable | xserver::ResourceClass::Cached);
  const uint32_t buffer = client.NewId();
  ASSERT_TRUE(xserver::AddResource(buffer, buffers, xserver::LookupIDByType(window, xserver::kWindowResource)));
  EXPECT_EQ(fill(buffer, gc), 0);
  EXPECT_EQ(client.Check(XCB_DESTROY_WINDOW, 0, client.Body().U32(buffer)).ErrorCode(), XCB_WINDOW);
  EXPECT_NE(xserver::LookupIDByType(window, xserver::kWindowResource), nullptr);

  client.Record().trustLevel = xserver::TrustLevel::Untrusted;
  // Resources of client index 0, such as the root, may only be read. Drawing asks for more, so the
  // root that was found before is now reported as a bad drawable.
  client.Record().CheckAccess = [](auto&, uint32_t id, auto, xserver::Access access, void*) {
    return xserver::ClientIndexOf(id) != 0 || access == xserver::Access::Read;
  };
  EXPECT_EQ(fill(client.Root(), gc), XCB_DRAWABLE);
}

TEST(ScratchGCs, EachDepthLendsItsOwnGCToOneBorrowerAtATime) {
  SimulatedServer server;
  xserver::ScreenRec& screen = xserver::TheScreen();
  ASSERT_NE(screen.GCperDepth[0], nullptr);
  EXPECT_EQ(screen.GCperDepth[0]->depth, 1);
  EXPECT_EQ(screen.rgf, 0u);
  xserver::BorrowedGC first = xserver::GetScratchGC(1, screen);
  EXPECT_EQ(first.get(), screen.GCperDepth[0]);
  // The GC at index 0 is marked by bit 1 of `rgf`, hence 2 and not 1.
  EXPECT_EQ(screen.rgf, 2u);
  xserver::BorrowedGC second = xserver::GetScratchGC(1, screen);
  ASSERT_NE(second, nullptr);
  // While the depth's own GC is lent out, a second borrower gets a different one instead of
  // sharing it.
  EXPECT_NE(second.get(), first.get());
  first.reset();
  second.reset();
  EXPECT_EQ(screen.rgf, 0u);
  // The borrowed GC lives until the end of the statement, so its pointer can still be compared
  // here.
  EXPECT_EQ(xserver::GetScratchGC(1, screen).get(), screen.GCperDepth[0]);
}

}  // namespace
}  // namespace testing
