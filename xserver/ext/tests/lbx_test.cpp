// LBX through a small proxy on the wire: a compressed stream that carries two clients.
#include "xserver/ext/tests/extension_client.h"
#include "xserver/ext/tests/lbx_wire_proxy.h"

namespace testing {
namespace {

constexpr uint8_t kGetModifierMapping = 10;
constexpr uint8_t kPolyFillRectangle = 19;
constexpr uint8_t kQueryFont = 22;
constexpr uint8_t kPolyText8 = 28;
constexpr uint8_t kImageText8 = 30;

// No delta caches and events at full size, so that every message can be read as it is; "XC-ZLIB" at level 6.
base::ByteVector CompressedOptions() {
  base::ByteWriter list;
  list.U8(4);
  list.U8(0).U8(8).U8(0).U8(0).U8(0).U8(0).U8(0).U8(0);
  list.U8(1).U8(8).U8(0).U8(0).U8(0).U8(0).U8(0).U8(0);
  list.U8(5).U8(3).U8(0);
  list.U8(2).U8(14).U8(1).U8(7).Text("XC-ZLIB").U8(3).U8(1).U8(6);
  return list.Take();
}

struct Carried {
  uint32_t id;
  uint32_t idBase;
};

// A mapped window of 40 by 30, filled with the pixel, by a core request or by the compact form of the proxy.
uint32_t FilledWindow(WireProxy& proxy, Carried client, uint32_t root, uint32_t pixel, int16_t x, bool compact) {
  const uint32_t window = client.idBase + 1;
  const uint32_t gc = client.idBase + 2;
  proxy.Send(client.id, XCB_CREATE_WINDOW, 0,
             base::ByteWriter{}
                 .U32(window)
                 .U32(root)
                 .I16(x)
                 .I16(100)
                 .U16(40)
                 .U16(30)
                 .U16(0)
                 .U16(XCB_WINDOW_CLASS_INPUT_OUTPUT)
                 .U32(0)
                 .U32(XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT)
                 .U32(0)
                 .U32(1));
  proxy.Send(client.id, XCB_MAP_WINDOW, 0, base::ByteWriter{}.U32(window));
  proxy.Send(client.id, XCB_CREATE_GC, 0, base::ByteWriter{}.U32(gc).U32(window).U32(XCB_GC_FOREGROUND).U32(pixel));
  if (compact) {
    // Drawable and GC given in full, one rectangle 0, 0, 40, 30 in one-byte codes, 2 bytes of padding.
    proxy.Send(client.id, proxy.Major(), kPolyFillRectangle,
               base::ByteWriter{}.U8(0xFF).U8(2).U32(window).U32(gc).U8(0).U8(0).U8(40).U8(30));
  } else {
    proxy.Send(client.id, XCB_POLY_FILL_RECTANGLE, 0,
               base::ByteWriter{}.U32(window).U32(gc).I16(0).I16(0).U16(40).U16(30));
  }
  return window;
}

// The pixel in the middle of the window, read through the proxy.
uint32_t MiddlePixel(WireProxy& proxy, Carried client, uint32_t window) {
  const uint16_t sequence = proxy.Send(client.id, XCB_GET_IMAGE, XCB_IMAGE_FORMAT_Z_PIXMAP,
                                       base::ByteWriter{}.U32(window).I16(20).I16(15).U16(1).U16(1).U32(~0u));
  const ProxyMessage image = proxy.AnswerTo(client.id, sequence);
  EXPECT_EQ(image.U8(0), 1) << "error " << int(image.U8(1));
  return image.U32(32) & 0xFFFFFF;
}

TEST(Lbx, AProxyCarriesTwoClientsOverACompressedStream) {
  const XServer server{{.numbers = {{Setting::ScreenWindowMode, 1}}}};
  RawClient bystander = server.ConnectRaw();
  RawClient wire = server.ConnectRaw();
  WireProxy proxy{wire};
  const std::string reply = proxy.Start(CompressedOptions(), true);
  ASSERT_EQ(reply.size(), 32u);
  EXPECT_EQ(reply[1], 4);
  // Every option answered in its order; the stream option names the first compressor of its list.
  EXPECT_EQ(reply.substr(8, 14), std::string("\x00\x04\x00\x00\x01\x04\x00\x00\x02\x03\x00\x03\x03\x00", 14));

  std::vector<Carried> clients;
  for (const uint32_t id : {7u, 9u}) {
    const ProxyMessage answer = proxy.AddClient(id);
    ASSERT_EQ(answer.client, id);  // the switch event before it named the client
    ASSERT_EQ(answer.U8(0), 1) << answer.bytes;
    clients.push_back({id, answer.U32(12)});
  }
  ASSERT_NE(clients[0].idBase, clients[1].idBase);
  const uint32_t red = FilledWindow(proxy, clients[0], wire.Root(), 0xFF0000, 100, false);
  const uint32_t green = FilledWindow(proxy, clients[1], wire.Root(), 0x00FF00, 200, true);
  EXPECT_EQ(MiddlePixel(proxy, clients[0], red), 0xFF0000u);
  EXPECT_EQ(MiddlePixel(proxy, clients[1], green), 0x00FF00u);

  const ProxyMessage first = proxy.AnswerTo(7, proxy.Send(7, proxy.Major(), kGetModifierMapping));
  ASSERT_EQ(first.U8(0), 1);
  EXPECT_NE(first.U32(8), 0u);
  EXPECT_EQ(first.U32(4), 2u * first.U8(1));
  EXPECT_EQ(first.bytes.size(), 32u + 8u * first.U8(1));
  const ProxyMessage second = proxy.AnswerTo(9, proxy.Send(9, proxy.Major(), kGetModifierMapping));
  EXPECT_EQ(second.U32(8), first.U32(8));
  EXPECT_EQ(second.U32(4), 0u);

  // A font's information, once for this proxy.
  const uint32_t font = clients[0].idBase + 5;
  proxy.Send(7, XCB_OPEN_FONT, 0, base::ByteWriter{}.U32(font).U16(5).U16(0).Text("fixed"));
  const ProxyMessage info = proxy.AnswerTo(7, proxy.Send(7, proxy.Major(), kQueryFont, base::ByteWriter{}.U32(font)));
  ASSERT_EQ(info.U8(0), 1) << "error " << int(info.U8(1));
  EXPECT_NE(info.U32(8), 0u);
  EXPECT_GE(info.bytes.size(), 32u + 52u);
  EXPECT_EQ(info.bytes.size(), 32 + 4 * info.U32(4));
  const ProxyMessage known = proxy.AnswerTo(9, proxy.Send(9, proxy.Major(), kQueryFont, base::ByteWriter{}.U32(font)));
  EXPECT_EQ(std::tuple(known.U32(4), known.U32(8)), std::tuple(0u, info.U32(8)));

  // Text in the compact form. The rebuilt core request holds the string, or the whole items, padded to whole units,
  // whatever padding the compact form had; positions of -1 take two bytes each.
  const uint32_t gc = clients[0].idBase + 2;
  proxy.Send(7, XCB_CHANGE_GC, 0, base::ByteWriter{}.U32(gc).U32(XCB_GC_FONT).U32(font));
  const auto text = [&](uint8_t minor, std::initializer_list<uint8_t> prefix, std::initializer_list<uint8_t> bytes) {
    base::ByteWriter body;
    for (const uint8_t byte : prefix) body.U8(byte);
    body.U32(red).U32(gc).U8(0xFF).U8(0xFF).U8(0xFF).U8(0xFF);
    for (const uint8_t byte : bytes) body.U8(byte);
    const uint16_t sequence = proxy.Send(7, proxy.Major(), minor, body);
    const uint16_t sync = proxy.Send(7, XCB_GET_INPUT_FOCUS, 0);
    int error = 0;
    for (;;) {
      const ProxyMessage message = proxy.Next(7);
      if (message.bytes.empty()) return -1;
      if (message.U8(0) == 0 && message.U16(2) == sequence) error = message.U8(1);
      if (message.U8(0) == 1 && message.U16(2) == sync) return error;
    }
  };
  // 19 bytes after the header leave one byte of padding, where a string of 5 needs 3.
  EXPECT_EQ(text(kImageText8, {0xFF, 5}, {'h', 'e', 'l', 'l', 'o'}), 0);
  EXPECT_EQ(text(kImageText8, {0xFF, 7}, {'h', 'e', 'l', 'l', 'o'}), XCB_LENGTH);
  // One item of 5 characters in 7 bytes, with no padding at all.
  EXPECT_EQ(text(kPolyText8, {0xFF}, {5, 0, 'h', 'e', 'l', 'l', 'o'}), 0);
  EXPECT_EQ(text(kPolyText8, {0xFF}, {5, 0, 'h', 'e', 'l', 'l', 'o', 9, 0, 'x', 'y', 'z'}), XCB_LENGTH);

  wire.Connection().Close();
  const auto exists = [&](uint32_t window) {
    return bystander.Ask(XCB_GET_WINDOW_ATTRIBUTES, 0, bystander.Body().U32(window)).ErrorCode() != XCB_WINDOW;
  };
  WaitFor([&] { return !exists(red) && !exists(green); }, "the carried clients' windows to go");
}

}  // namespace
}  // namespace testing
