// GLX on a raw socket: the queries, a context on a window, rendering and reading pixels back.
#include <xcb/glx.h>

#include "xserver/ext/tests/extension_client.h"

namespace testing {
namespace {

enum Op : uint8_t {
  kRender = 1,
  kCreateContext = 3,
  kDestroyContext = 4,
  kUseXFont = 12,
  kMakeCurrent = 5,
  kQueryVersion = 7,
  kCreateGLXPixmap = 13,
  kGetVisualConfigs = 14,
  kDestroyGLXPixmap = 15,
  kVendorPrivate = 16,
  kVendorPrivateWithReply = 17,
  kQueryExtensionsString = 18,
  kQueryServerString = 19,
  kFinish = 108,
  kReadPixels = 111,
};
enum GlxError : int { kBadContext = 0, kBadContextTag = 4, kBadRenderRequest = 6, kUnsupportedPrivate = 8 };
enum RenderOp : uint16_t { kCallLists = 2, kColor3fv = 8, kRectfv = 46, kClear = 127, kClearColor = 130 };

constexpr uint32_t kColorBufferBit = 0x4000;
constexpr uint32_t kRgba = 0x1908;
constexpr uint32_t kUnsignedByte = 0x1401;
constexpr uint32_t kUnsignedInt = 0x1405;

class Glx : public ExtensionTest {
 protected:
  // A mapped window of the root visual, with a context current on it.
  uint32_t Current(uint32_t& window) {
    window = client_.CreateWindow(client_.Root(), 20, 20, 0);
    client_.Send(XCB_MAP_WINDOW, 0, client_.Body().U32(window));
    const uint32_t visual = client_.Ask(XCB_GET_WINDOW_ATTRIBUTES, 0, client_.Body().U32(window)).U32(8);
    const uint32_t context = client_.NewId();
    EXPECT_EQ(
        client_.CheckMinor(kCreateContext, client_.Body().U32(context).U32(visual).U32(0).U32(0).U32(0)).ErrorCode(),
        0);
    const XPacket made = client_.AskMinor(kMakeCurrent, client_.Body().U32(window).U32(context).U32(0));
    EXPECT_TRUE(made.IsReply()) << made.ErrorCode();
    return made.U32(8);
  }

  // The pixel of a colour in the default colormap, as the screen's visual lays it out.
  uint32_t PixelOf(uint16_t red, uint16_t green, uint16_t blue) {
    const uint32_t colormap = client_.Ask(XCB_GET_WINDOW_ATTRIBUTES, 0, client_.Body().U32(client_.Root())).U32(28);
    return client_.Ask(XCB_ALLOC_COLOR, 0, client_.Body().U32(colormap).U16(red).U16(green).U16(blue).U16(0)).U32(16);
  }

  XPacket Render(uint32_t tag, const base::ByteWriter& commands) {
    return client_.CheckMinor(kRender, client_.Body().U32(tag).Bytes(commands.View()));
  }

  ExtensionClient client_ = Connect("GLX");
};

INSTANTIATE_TEST_SUITE_P(, Glx, kBothByteOrders);

TEST_P(Glx, AnswersItsQueries) {
  EXPECT_EQ(client_.AskMinor(kQueryVersion, client_.Body().U32(1).U32(2)).U32(8), 1);
  const XPacket extensions = client_.AskMinor(kQueryServerString, client_.Body().U32(0).U32(3));
  EXPECT_EQ(std::tuple(extensions.U32(12), extensions.U32(4)), std::tuple(41, 11));
  EXPECT_EQ(client_.AskMinor(kQueryServerString, client_.Body().U32(0).U32(2)).Text(32, 3), "1.0");
  EXPECT_EQ(client_.AskMinor(kQueryServerString, client_.Body().U32(0).U32(9)).ErrorValue(), 9);
  EXPECT_EQ(client_.AskMinor(kQueryServerString, client_.Body().U32(1).U32(2)).ErrorCode(), XCB_VALUE);
  const XPacket counted = client_.AskMinor(kQueryExtensionsString, client_.Body().U32(0));
  EXPECT_EQ(std::tuple(counted.U32(12), counted.U32(4)), std::tuple(42, 11));

  const XPacket configs = client_.AskMinor(kGetVisualConfigs, client_.Body().U32(0));
  ASSERT_GE(configs.U32(8), 1);
  EXPECT_EQ(std::tuple(configs.U32(12), configs.U32(4)), std::tuple(32, 32 * configs.U32(8)));
  EXPECT_EQ(std::tuple(configs.U32(32 + 4), configs.U32(32 + 8)), std::tuple(4, 1));  // TrueColor, RGBA

  EXPECT_EQ(client_.CheckMinor(kVendorPrivate, client_.Body().U32(0)).ErrorCode(), 0);
  EXPECT_EQ(client_.AskMinor(kVendorPrivateWithReply, client_.Body().U32(0)).ErrorCode(),
            client_.Error(kUnsupportedPrivate));
  for (const uint8_t op : {0, 21, 200})
    EXPECT_EQ(client_.CheckMinor(op, client_.Body().U32(0)).ErrorCode(), XCB_REQUEST);
  const XPacket untagged = Render(0, client_.Body());
  EXPECT_EQ(std::tuple(untagged.ErrorCode(), untagged.ErrorValue()), std::tuple(client_.Error(kBadContextTag), 0));
  EXPECT_EQ(client_.CheckMinor(kCreateContext, client_.Body().U32(0x1234).U32(0).U32(0).U32(0).U32(0)).ErrorCode(),
            client_.Error(kBadContext));
}

TEST_P(Glx, ClearsToRedAndReadsItBack) {
  uint32_t window = 0;
  const uint32_t tag = Current(window);
  EXPECT_EQ(tag, 1);
  base::ByteWriter commands = client_.Body();
  commands.U16(20).U16(kClearColor).F32(1).F32(0).F32(0).F32(1);
  commands.U16(8).U16(kClear).U32(kColorBufferBit);
  EXPECT_EQ(Render(tag, commands).ErrorCode(), 0);

  const XPacket pixels = client_.AskMinor(
      kReadPixels,
      client_.Body().U32(tag).U32(0).U32(0).U32(1).U32(1).U32(kRgba).U32(kUnsignedByte).U8(0).U8(0).U16(0));
  ASSERT_TRUE(pixels.IsReply()) << pixels.ErrorCode();
  EXPECT_EQ(pixels.U32(4), 1);
  EXPECT_EQ(pixels.bytes.substr(32, 4), std::string("\xFF\x00\x00\xFF", 4));

  // Finishing shows the picture in the window, the right way up: green below, red above.
  base::ByteWriter rectangle = client_.Body();
  rectangle.U16(16).U16(kColor3fv).F32(0).F32(1).F32(0).U16(20).U16(kRectfv).F32(-1).F32(-1).F32(1).F32(0);
  EXPECT_EQ(Render(tag, rectangle).ErrorCode(), 0);
  EXPECT_TRUE(client_.AskMinor(kFinish, client_.Body().U32(tag)).IsReply());
  const auto pixelAt = [&](int16_t x, int16_t y) {
    const XPacket image = client_.Ask(XCB_GET_IMAGE, XCB_IMAGE_FORMAT_Z_PIXMAP,
                                      client_.Body().U32(window).I16(x).I16(y).U16(1).U16(1).U32(0xFFFFFFFF));
    const XPacket shown{image.bytes, base::ByteOrder::Little};  // images keep the server's order
    return shown.U32(32) & 0xFFFFFF;
  };
  EXPECT_EQ(pixelAt(0, 0), PixelOf(0xFFFF, 0, 0));
  EXPECT_EQ(pixelAt(19, 2), PixelOf(0xFFFF, 0, 0));
  EXPECT_EQ(pixelAt(0, 19), PixelOf(0, 0xFFFF, 0));
  EXPECT_EQ(pixelAt(19, 12), PixelOf(0, 0xFFFF, 0));
}

TEST_P(Glx, RefusesCommandsThatClaimMoreThanTheyHold) {
  uint32_t window = 0;
  const uint32_t tag = Current(window);
  // A million list names in 16 bytes.
  base::ByteWriter lists = client_.Body();
  lists.U16(16).U16(kCallLists).U32(1'000'000).U32(kUnsignedInt).U32(1);
  EXPECT_EQ(Render(tag, lists).ErrorCode(), client_.Error(kBadRenderRequest));
  base::ByteWriter shortColor = client_.Body();
  shortColor.U16(8).U16(kClearColor).F32(1);
  EXPECT_EQ(Render(tag, shortColor).ErrorCode(), client_.Error(kBadRenderRequest));
  base::ByteWriter overlong = client_.Body();
  overlong.U16(64).U16(kClear).U32(kColorBufferBit);
  EXPECT_EQ(Render(tag, overlong).ErrorCode(), client_.Error(kBadRenderRequest));
  base::ByteWriter unknown = client_.Body();
  unknown.U16(4).U16(4000);
  EXPECT_EQ(Render(tag, unknown).ErrorCode(), client_.Error(kBadRenderRequest));
  EXPECT_TRUE(client_.RoundTrip());
}

TEST_P(Glx, MakeCurrentChecksItsArgumentsAndPassesTagsOn) {
  uint32_t window = 0;
  const uint32_t tag = Current(window);
  const uint32_t visual = client_.Ask(XCB_GET_WINDOW_ATTRIBUTES, 0, client_.Body().U32(window)).U32(8);
  const uint32_t second = client_.NewId();
  client_.SendMinor(kCreateContext, client_.Body().U32(second).U32(visual).U32(0).U32(0).U32(0));
  EXPECT_EQ(client_.AskMinor(kMakeCurrent, client_.Body().U32(window).U32(0).U32(0)).ErrorCode(), XCB_MATCH);
  EXPECT_EQ(client_.AskMinor(kMakeCurrent, client_.Body().U32(0).U32(second).U32(0)).ErrorCode(), XCB_MATCH);
  EXPECT_EQ(client_.AskMinor(kMakeCurrent, client_.Body().U32(window).U32(second).U32(9)).ErrorCode(),
            client_.Error(kBadContextTag));
  const uint32_t pixmap = client_.NewId();
  client_.Send(XCB_CREATE_PIXMAP, 24, client_.Body().U32(pixmap).U32(window).U16(4).U16(4));
  EXPECT_EQ(client_.AskMinor(kMakeCurrent, client_.Body().U32(pixmap).U32(second).U32(0)).ErrorCode(),
            client_.Error(2));  // a plain pixmap is no GLX drawable
  // The second context takes the first one's tag over.
  EXPECT_EQ(client_.AskMinor(kMakeCurrent, client_.Body().U32(window).U32(second).U32(tag)).U32(8), tag);
  EXPECT_EQ(client_.AskMinor(kMakeCurrent, client_.Body().U32(0).U32(0).U32(tag)).U32(8), 0);
  const XPacket released = Render(tag, client_.Body());
  EXPECT_EQ(std::tuple(released.ErrorCode(), released.ErrorValue()), std::tuple(client_.Error(kBadContextTag), tag));
}

TEST_P(Glx, DrawsIntoAGlxPixmapAndCopiesItToTheXPixmap) {
  const uint32_t visual = client_.Ask(XCB_GET_WINDOW_ATTRIBUTES, 0, client_.Body().U32(client_.Root())).U32(8);
  const uint32_t pixmap = client_.NewId();
  client_.Send(XCB_CREATE_PIXMAP, 24, client_.Body().U32(pixmap).U32(client_.Root()).U16(8).U16(8));
  const auto createGlxPixmap = [&](uint32_t drawable, uint32_t id) {
    return client_.CheckMinor(kCreateGLXPixmap, client_.Body().U32(0).U32(visual).U32(drawable).U32(id)).ErrorCode();
  };
  EXPECT_EQ(createGlxPixmap(client_.Root(), client_.NewId()), XCB_PIXMAP);
  EXPECT_EQ(createGlxPixmap(pixmap, 0x1234), XCB_ID_CHOICE);
  const uint32_t glxPixmap = client_.NewId();
  ASSERT_EQ(createGlxPixmap(pixmap, glxPixmap), 0);

  const uint32_t context = client_.NewId();
  client_.SendMinor(kCreateContext, client_.Body().U32(context).U32(visual).U32(0).U32(0).U32(0));
  const uint32_t tag = client_.AskMinor(kMakeCurrent, client_.Body().U32(glxPixmap).U32(context).U32(0)).U32(8);
  ASSERT_NE(tag, 0);
  base::ByteWriter commands = client_.Body();
  commands.U16(20).U16(kClearColor).F32(0).F32(1).F32(0).F32(1).U16(8).U16(kClear).U32(kColorBufferBit);
  EXPECT_EQ(Render(tag, commands).ErrorCode(), 0);
  EXPECT_TRUE(client_.AskMinor(kFinish, client_.Body().U32(tag)).IsReply());
  const XPacket image = client_.Ask(XCB_GET_IMAGE, XCB_IMAGE_FORMAT_Z_PIXMAP,
                                    client_.Body().U32(pixmap).I16(3).I16(3).U16(1).U16(1).U32(0xFFFFFFFF));
  const XPacket shown{image.bytes, base::ByteOrder::Little};
  EXPECT_EQ(shown.U32(32) & 0xFFFFFF, PixelOf(0, 0xFFFF, 0));
  EXPECT_EQ(client_.CheckMinor(kDestroyGLXPixmap, client_.Body().U32(glxPixmap)).ErrorCode(), 0);
  EXPECT_EQ(client_.CheckMinor(kDestroyGLXPixmap, client_.Body().U32(glxPixmap)).ErrorCode(), XCB_PIXMAP);
}

// Only a font that a Windows font draws has glyphs that WGL can make display lists of.
TEST_P(Glx, UsesOnlyFontsThatWindowsDraws) {
  uint32_t window = 0;
  const uint32_t tag = Current(window);
  const auto useFont = [&](uint32_t font) {
    return client_.CheckMinor(kUseXFont, client_.Body().U32(tag).U32(font).U32(32).U32(96).U32(1000)).ErrorCode();
  };
  EXPECT_EQ(useFont(0x1234), XCB_FONT);
  const uint32_t font = client_.NewId();
  client_.Send(XCB_OPEN_FONT, 0, client_.Body().U32(font).U16(5).U16(0).Text("fixed"));
  EXPECT_EQ(useFont(font), XCB_FONT);  // a bitmap font of the server's own
  EXPECT_TRUE(client_.RoundTrip());
}

// A client that goes while its context is current takes its GL thread and contexts with it.
TEST_P(Glx, AClientThatGoesFreesItsContexts) {
  for (int round = 0; round < 3; ++round) {
    ExtensionClient other = Connect("GLX");
    const uint32_t window = other.CreateWindow(other.Root(), 8, 8, 0);
    const uint32_t visual = other.Ask(XCB_GET_WINDOW_ATTRIBUTES, 0, other.Body().U32(window)).U32(8);
    const uint32_t context = other.NewId();
    other.SendMinor(kCreateContext, other.Body().U32(context).U32(visual).U32(0).U32(0).U32(0));
    const uint32_t tag = other.AskMinor(kMakeCurrent, other.Body().U32(window).U32(context).U32(0)).U32(8);
    ASSERT_EQ(tag, 1);
    EXPECT_TRUE(other.AskMinor(kFinish, other.Body().U32(tag)).IsReply());
    if (round == 0) {
      // Destroyed while current, it is gone for its tag's requests, and freed at the release.
      other.SendMinor(kDestroyContext, other.Body().U32(context));
      EXPECT_EQ(other.AskMinor(kFinish, other.Body().U32(tag)).ErrorCode(), other.Error(kBadContextTag));
      EXPECT_EQ(other.AskMinor(kMakeCurrent, other.Body().U32(0).U32(0).U32(tag)).U32(8), 0);
    }
  }
  EXPECT_TRUE(client_.RoundTrip());
}

// A context belongs to its creator, but another client may bind it; either may go first.
TEST_P(Glx, AContextBoundByAnotherClientOutlivesNeitherClient) {
  for (const bool creatorFirst : {true, false}) {
    std::optional<ExtensionClient> creator{Connect("GLX")};
    std::optional<ExtensionClient> binder{Connect("GLX")};
    const uint32_t visual = creator->Ask(XCB_GET_WINDOW_ATTRIBUTES, 0, creator->Body().U32(creator->Root())).U32(8);
    const uint32_t context = creator->NewId();
    creator->CheckMinor(kCreateContext, creator->Body().U32(context).U32(visual).U32(0).U32(0).U32(0));
    const uint32_t window = binder->CreateWindow(binder->Root(), 8, 8, 0);
    const uint32_t tag = binder->AskMinor(kMakeCurrent, binder->Body().U32(window).U32(context).U32(0)).U32(8);
    ASSERT_EQ(tag, 1);
    if (creatorFirst) {
      creator.reset();
      EXPECT_TRUE(client_.RoundTrip());
      EXPECT_EQ(binder->CheckMinor(kRender, binder->Body().U32(tag)).ErrorCode(), binder->Error(kBadContextTag));
    }
    binder.reset();
    creator.reset();
    EXPECT_TRUE(client_.RoundTrip());
  }
}

// The same through libxcb's GLX library, as real clients go.
TEST(GlxClients, ClearsToRedThroughXcb) {
  const XServer server{{.numbers = {{Setting::ScreenWindowMode, 1}}}};
  const XClient client = server.Connect();
  const xcb_window_t window = client.CreateWindow(client.Root(), {0, 0, 16, 16});
  xcb_map_window(client, window);
  const auto version = client.Reply(xcb_glx_query_version_reply, xcb_glx_query_version(client, 1, 2));
  EXPECT_EQ(version->major_version, 1);
  const xcb_glx_context_t context = client.NewId();
  client.Check(xcb_glx_create_context_checked(client, context, client.Screen().root_visual, 0, 0, false));
  const auto current = client.Reply(xcb_glx_make_current_reply, xcb_glx_make_current(client, window, context, 0));
  EXPECT_EQ(current->context_tag, 1);

  base::ByteWriter commands;
  commands.U16(20).U16(kClearColor).F32(1).F32(0).F32(0).F32(1).U16(8).U16(kClear).U32(kColorBufferBit);
  const std::string bytes(base::AsText(commands.View()));
  client.Check(xcb_glx_render_checked(client, current->context_tag, static_cast<uint32_t>(bytes.size()),
                                      reinterpret_cast<const uint8_t*>(bytes.data())));
  const auto pixels =
      client.Reply(xcb_glx_read_pixels_reply,
                   xcb_glx_read_pixels(client, current->context_tag, 0, 0, 1, 1, kRgba, kUnsignedByte, false, false));
  ASSERT_EQ(xcb_glx_read_pixels_data_length(pixels.get()), 4);
  const uint8_t* rgba = xcb_glx_read_pixels_data(pixels.get());
  EXPECT_EQ(std::tuple(rgba[0], rgba[1], rgba[2]), std::tuple(0xFF, 0, 0));
  const auto viewport = client.Reply(xcb_glx_get_integerv_reply,
                                     xcb_glx_get_integerv(client, current->context_tag, 0x0BA2));  // GL_VIEWPORT
  ASSERT_EQ(xcb_glx_get_integerv_data_length(viewport.get()), 4);
  EXPECT_EQ(xcb_glx_get_integerv_data(viewport.get())[2], 16);  // the window's width
  const auto one = client.Reply(xcb_glx_get_integerv_reply,
                                xcb_glx_get_integerv(client, current->context_tag, 0x0D33));  // GL_MAX_TEXTURE_SIZE
  EXPECT_EQ(one->n, 1);
  EXPECT_GE(one->datum, 64);
  client.Check(xcb_glx_destroy_context_checked(client, context));
}

}  // namespace
}  // namespace testing
