// The compact requests of a proxy, which run as the core requests they stand for, and the server grabs of others.
#include <gtest/gtest.h>
#include <xcb/xproto.h>

#include "xserver/ext/lbx/lbx.h"
#include "xserver/ext/tests/lbx_wire_proxy.h"
#include "xserver/testing/simulation/blank_screen.h"
#include "xserver/testing/simulation/simulated_server.h"

namespace testing {
namespace {

constexpr uint8_t kPutImage = 33;
constexpr uint8_t kGetImage = 34;
constexpr uint8_t kFaxG42D = 2;
constexpr uint8_t kListenToOne = 5;
constexpr uint8_t kListenToAll = 6;

// Without delta caches, unless the server's is asked for: 16 messages of up to 255 words.
base::ByteVector Options(bool serverDeltas = false) {
  base::ByteWriter list;
  list.U8(4);
  list.U8(0).U8(8).U8(0).U8(0).U8(0).U8(0).U8(0).U8(0);
  list.U8(1).U8(8).U8(0).U8(0).U8(serverDeltas ? 16 : 0).U8(0).U8(0).U8(serverDeltas ? 255 : 0);
  list.U8(5).U8(3).U8(0);
  list.U8(3).U8(14).U8(1).U8(10).Text("XC-FaxG42D");
  return list.Take();
}

class LbxCompact : public TestWithParam<base::ByteOrder> {
 protected:
  void SetUp() override {
    proxy_.emplace(wire_, GetParam());
    ASSERT_EQ(proxy_->Start(Options(), false)[1], 4);
    const ProxyMessage answer = proxy_->AddClient(1);
    ASSERT_EQ(answer.U8(0), 1);
    window_ = answer.U32(12) + 1;
    gc_ = window_ + 1;
    bitmap_ = window_ + 2;
    bitmapGc_ = window_ + 3;
    proxy_->Send(1, XCB_CREATE_WINDOW, 0,
                 proxy_->Body().U32(window_).U32(wire_.Root()).U32(0).U16(50).U16(50).U16(0).U16(1).U32(0).U32(0));
    proxy_->Send(1, XCB_MAP_WINDOW, 0, proxy_->Body().U32(window_));
    proxy_->Send(1, XCB_CREATE_GC, 0, proxy_->Body().U32(gc_).U32(window_).U32(0));
    proxy_->Send(1, XCB_CREATE_PIXMAP, 1, proxy_->Body().U32(bitmap_).U32(window_).U16(64).U16(64));
    proxy_->Send(1, XCB_CREATE_GC, 0, proxy_->Body().U32(bitmapGc_).U32(bitmap_).U32(0));
    EXPECT_EQ(Error(), 0);
  }

  // Runs what was sent; the error code of its first error, or 0.
  int Error() {
    const uint16_t sync = proxy_->Send(1, XCB_GET_INPUT_FOCUS, 0);
    int error = 0;
    for (;;) {
      const ProxyMessage message = proxy_->Next(1);
      if (message.bytes.empty()) return -1;
      if (message.U8(0) == 0 && error == 0) error = message.U8(1);
      if (message.U8(0) == 1 && message.U16(2) == sync) return error;
    }
  }

  base::ByteWriter Explicit() const { return proxy_->Body().U32(window_).U32(gc_); }

  SimulatedServer server_{{.initExtensions = &xserver::LbxExtensionInit}};
  SimulatedClient wire_ = server_.Connect(GetParam());
  std::optional<WireProxy> proxy_;
  uint32_t window_ = 0;
  uint32_t gc_ = 0;
  uint32_t bitmap_ = 0;
  uint32_t bitmapGc_ = 0;
};

TEST_P(LbxCompact, EachDrawingRequestRunsAsTheCoreOne) {
  const struct {
    uint8_t minor;
    std::initializer_list<uint8_t> prefix;  // before the pad count and the ids
    std::initializer_list<uint8_t> list;
    std::string call;
  } kCases[] = {
      {13, {0xFF}, {1, 2, 3, 4, 0x80, 0x48, 0x90}, "PolyPoint 3"},
      {14, {0xFF}, {10, 10, 0x8F, 0xA8, 0x80, 0x48}, "Polylines 2"},
      {15, {0xFF}, {1, 1, 5, 5}, "PolySegment 1"},
      {16, {0xFF}, {1, 1, 5, 5, 0x90, 0x90, 0xF0, 0x00, 7}, "PolyRectangle 2"},
      {17, {0xFF}, {1, 1, 20, 20, 90, 108}, "PolyArc 1"},
      {18, {0xFF, XCB_POLY_SHAPE_CONVEX}, {0, 0, 10, 0, 0, 10}, "FillPolygon 3"},
      {19, {0xFF}, {0, 0, 9, 9}, "PolyFillRect 1"},
      {20, {0xFF}, {1, 1, 20, 20, 0x01, 0x00, 127}, "PolyFillArc 1"},
  };
  for (const auto& request : kCases) {
    drawingCalls.clear();
    base::ByteWriter body = proxy_->Body();
    for (const uint8_t byte : request.prefix) body.U8(byte);
    // The bytes that pad the request to whole units.
    body.U8(static_cast<uint8_t>((4 - (4 + request.prefix.size() + 1 + 8 + request.list.size()) % 4) % 4));
    body.Bytes(Explicit().View());
    for (const uint8_t byte : request.list) body.U8(byte);
    proxy_->Send(1, proxy_->Major(), request.minor, body);
    EXPECT_EQ(Error(), 0) << int(request.minor);
    EXPECT_EQ(drawingCalls, std::vector<std::string>{request.call}) << int(request.minor);
  }
  // Both ids are now at the front of their caches.
  drawingCalls.clear();
  proxy_->Send(1, proxy_->Major(), 13, proxy_->Body().U8(0x00).U8(0).U8(1).U8(1));
  EXPECT_EQ(Error(), 0);
  EXPECT_EQ(drawingCalls, std::vector<std::string>{"PolyPoint 1"});
  // Source and destination in full, the GC from its cache; positions 0, 0, 2, 2 and a size of 5 by 5.
  drawingCalls.clear();
  proxy_->Send(1, proxy_->Major(), 26,
               proxy_->Body().U8(0x0F).U8(0x0F).U32(window_).U32(window_).U8(0).U8(0).U8(2).U8(2).U8(5).U8(5));
  EXPECT_EQ(Error(), 0);
  EXPECT_EQ(drawingCalls, std::vector<std::string>{"CopyArea 1"});
  // A list that ends inside a value.
  proxy_->Send(1, proxy_->Major(), 13, proxy_->Body().U8(0x00).U8(3).U8(0x80).U8(1).U8(0x80));
  EXPECT_EQ(Error(), XCB_LENGTH);
}

TEST_P(LbxCompact, BitmapsTravelInG4BothWays) {
  // Two white lines of 16: V0 each, then EOFB.
  const auto put = [&](uint8_t method, std::initializer_list<uint8_t> data) {
    base::ByteWriter body = proxy_->Body();
    body.U8(method).U8(0xFF).U8(0x80 | XCB_IMAGE_FORMAT_XY_BITMAP << 5).U8(16).U8(2).U8(0).U8(0);
    body.U32(bitmap_).U32(bitmapGc_);
    for (const uint8_t byte : data) body.U8(byte);
    proxy_->Send(1, proxy_->Major(), kPutImage, body);
    return Error();
  };
  drawingCalls.clear();
  EXPECT_EQ(put(kFaxG42D, {0xC0, 0x04, 0x00, 0x40}), 0);
  EXPECT_EQ(put(0, {0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0}), 0);
  EXPECT_EQ(drawingCalls.size(), 2u);
  EXPECT_EQ(put(7, {0}), XCB_VALUE);  // a method that was not agreed on
  EXPECT_EQ(put(0, {0xFF}), XCB_LENGTH);

  const uint16_t sequence = proxy_->Send(
      1, proxy_->Major(), kGetImage,
      proxy_->Body().U32(bitmap_).U16(0).U16(0).U16(64).U16(64).U32(1).U8(XCB_IMAGE_FORMAT_XY_PIXMAP).Zeros(3));
  const ProxyMessage image = proxy_->AnswerTo(1, sequence);
  ASSERT_EQ(image.U8(0), 1);
  EXPECT_EQ(image.U8(1), 1);      // depth
  EXPECT_EQ(image.U32(8), 128u);  // 64 lines of 8 bytes, uncompressed
  EXPECT_EQ(image.U8(16), kFaxG42D);
  EXPECT_LT(image.U32(4), 128u);
  EXPECT_EQ(image.bytes.size(), 32 + 4 * image.U32(4));
}

// An image reply that fits the proxy's cache goes as a whole through the cache like any other, so that both sides
// keep the same entries; the second of two equal ones is a delta.
TEST_P(LbxCompact, ASmallCompressedImageIsCachedAsAWholeReply) {
  SimulatedClient wire = server_.Connect(GetParam());
  WireProxy proxy{wire, GetParam()};
  ASSERT_EQ(proxy.Start(Options(true), false)[0], 1);
  const uint32_t bitmap = proxy.AddClient(1).U32(12) + 1;
  proxy.Send(1, XCB_CREATE_PIXMAP, 1, proxy.Body().U32(bitmap).U32(wire.Root()).U16(1024).U16(48));
  // The simulated screen's images hold the plane mask in every byte: none here, so the lines are white.
  const auto getImage = [&] {
    return proxy.Send(
        1, proxy.Major(), kGetImage,
        proxy.Body().U32(bitmap).U16(0).U16(0).U16(1024).U16(48).U32(0).U8(XCB_IMAGE_FORMAT_Z_PIXMAP).Zeros(3));
  };
  const ProxyMessage image = proxy.AnswerTo(1, getImage());
  ASSERT_EQ(image.U8(0), 1);
  EXPECT_EQ(image.U8(16), kFaxG42D);
  // Small enough for the cache, and sent past the stream compressor.
  ASSERT_LE(image.bytes.size(), 1020u);
  ASSERT_LE(image.U32(4), image.U32(8) / 4);
  getImage();
  const ProxyMessage again = proxy.Next(1);
  EXPECT_EQ(std::tuple(again.U8(0), again.U8(1), again.U8(4)), std::tuple(proxy.EventBase(), 2, 1));
}

TEST_P(LbxCompact, RequestsWaitWhileAnotherClientHoldsTheServer) {
  SimulatedClient grabber = server_.Connect();
  grabber.Send(XCB_GRAB_SERVER);
  ASSERT_TRUE(grabber.RoundTrip());
  const uint16_t waiting = proxy_->Send(1, XCB_GET_INPUT_FOCUS, 0);
  const ProxyMessage told = proxy_->Next(0);
  EXPECT_EQ(told.U8(0), proxy_->EventBase());
  EXPECT_EQ(told.U8(1), kListenToOne);
  EXPECT_EQ(told.U32(4), 0xFFFFFFFFu);  // the grabbing client is none of this proxy's
  grabber.Send(XCB_UNGRAB_SERVER);
  ASSERT_TRUE(grabber.RoundTrip());
  EXPECT_EQ(proxy_->AnswerTo(1, waiting).U8(0), 1);
  const ProxyMessage all = proxy_->Next(0);
  EXPECT_EQ(all.U8(1), kListenToAll);
}

INSTANTIATE_TEST_SUITE_P(BothOrders, LbxCompact, Values(base::ByteOrder::Little, base::ByteOrder::Big));

}  // namespace
}  // namespace testing
