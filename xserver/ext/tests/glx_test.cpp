// GLX on a raw socket: the queries, a context on a window, rendering and reading pixels back.
#include <xcb/glx.h>

#include <chrono>
#include <random>

#include "xserver/ext/tests/extension_client.h"

namespace testing {
namespace {

// The low numbers are requests of GLX itself; from 101 up each number is a single GL operation
// sent as a request of its own.
enum Op : uint8_t {
  kRender = 1,
  kRenderLarge = 2,
  kClientInfo = 20,
  kFeedbackBuffer = 105,
  kSelectBuffer = 106,
  kRenderMode = 107,
  kPixelStorei = 110,
  kGetError = 115,
  kGetFloatv = 116,
  kGetIntegerv = 117,
  kGetLightfv = 118,
  kGetString = 129,
  kGetTexImage = 135,
  kGenTextures = 145,
  kCreateContext = 3,
  kDestroyContext = 4,
  kCopyContext = 10,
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
// Offsets from the extension's first error; client_.Error turns them into the codes that arrive.
enum GlxError : int {
  kBadContext = 0,
  kBadContextTag = 4,
  kBadRenderRequest = 6,
  kBadLargeRequest = 7,
  kUnsupportedPrivate = 8
};
// Commands packed inside a Render request, numbered apart from Op. Each starts with its length in
// bytes, which counts the 4 bytes of length and opcode: kClear with its one mask is 8 long.
enum RenderOp : uint16_t {
  kCallLists = 2,
  kBegin = 4,
  kColor3fv = 8,
  kEnd = 23,
  kRectfv = 46,
  kVertex2fv = 66,
  kLightfv = 87,
  kTexImage2D = 110,
  kInitNames = 121,
  kLoadName = 122,
  kPushName = 125,
  kClear = 127,
  kClearColor = 130,
  kDrawPixels = 173,
  kDrawArrays = 193,
  kViewport = 191,
  kBindTexture = 4117,
};

constexpr uint32_t kPoints = 0;
constexpr uint32_t kQuads = 7;
constexpr uint32_t kLight0 = 0x4000;
constexpr uint32_t kSpotDirection = 0x1204;
constexpr uint32_t kSpotExponent = 0x1205;
constexpr uint32_t kTexture2D = 0x0DE1;
constexpr uint32_t kRgb = 0x1907;
constexpr uint32_t kFloat = 0x1406;
constexpr uint32_t kFeedback2D = 0x0600;
constexpr uint32_t kPointToken = 0x0701;
constexpr uint32_t kRenderModeRender = 0x1C00;
constexpr uint32_t kRenderModeFeedback = 0x1C01;
constexpr uint32_t kRenderModeSelect = 0x1C02;
constexpr uint32_t kPackAlignment = 0x0D05;
constexpr uint32_t kExtensions = 0x1F03;
constexpr uint32_t kModelviewMatrix = 0x0BA6;
constexpr uint32_t kVertexArray = 0x8074;
constexpr uint32_t kViewportName = 0x0BA2;
constexpr uint32_t kColorArray = 0x8076;

constexpr uint32_t kColorBufferBit = 0x4000;
constexpr uint32_t kInvalidEnum = 0x0500;
constexpr uint32_t kRgba = 0x1908;
constexpr uint32_t kUnsignedByte = 0x1401;
constexpr uint32_t kUnsignedInt = 0x1405;

class Glx : public ExtensionTest {
 protected:
  // A mapped window of the root visual, with a context current on it.
  uint32_t Current(uint32_t& window) {
    // The visual is read back from the window and not assumed, since a context can only be made
    // current on a drawable of a matching visual.
    window = client_.CreateWindow(client_.Root(), 20, 20, 0);
    client_.Send(XCB_MAP_WINDOW, 0, client_.Body().U32(window));
    const uint32_t visual = client_.Ask(XCB_GET_WINDOW_ATTRIBUTES, 0, client_.Body().U32(window)).U32(8);
    const uint32_t context = client_.NewId();
    // After the context and the visual come screen 0, no context to share lists with, and 0 for
    // indirect rendering.
    EXPECT_EQ(
        client_.CheckMinor(kCreateContext, client_.Body().U32(context).U32(visual).U32(0).U32(0).U32(0)).ErrorCode(),
        0);
    // The last 0 says that the client has no earlier tag to give up. The reply has the new tag at
    // byte 8, and later requests name the context by that tag and not by its id.
    const XPacket made = client_.AskMinor(kMakeCurrent, client_.Body().U32(window).U32(context).U32(0));
    EXPECT_TRUE(made.IsReply()) << made.ErrorCode();
    return made.U32(8);
  }

  // The pixel of a colour in the default colormap, as the screen's visual lays it out.
  uint32_t PixelOf(uint16_t red, uint16_t green, uint16_t blue) {
    // Byte 28 of the window's attributes is its colormap, and the root has the default one.
    const uint32_t colormap = client_.Ask(XCB_GET_WINDOW_ATTRIBUTES, 0, client_.Body().U32(client_.Root())).U32(28);
    // The answer of AllocColor has the pixel at byte 16, after the colour that was really granted.
    return client_.Ask(XCB_ALLOC_COLOR, 0, client_.Body().U32(colormap).U16(red).U16(green).U16(blue).U16(0)).U32(16);
  }

  // The commands are pasted in as finished bytes, so they have to be written with a writer from
  // client_.Body(), which has the client's byte order.
  XPacket Render(uint32_t tag, const base::ByteWriter& commands) {
    return client_.CheckMinor(kRender, client_.Body().U32(tag).Bytes(commands.View()));
  }

  // Reads one row from the lower left corner, which is where GL puts 0, 0. The closing zeros ask
  // for no byte swapping and no reversed bits.
  XPacket ReadPixels(uint32_t tag, uint32_t width, uint32_t format) {
    return client_.AskMinor(
        kReadPixels,
        client_.Body().U32(tag).U32(0).U32(0).U32(width).U32(1).U32(format).U32(kUnsignedByte).U8(0).U8(0).U16(0));
  }

  // One piece of a large command.
  XPacket RenderPiece(uint32_t tag, uint16_t piece, uint16_t pieces, std::string_view data) {
    // Pieces are counted from 1. The size is that of the data alone, and the padding after it is
    // not counted.
    base::ByteWriter body = client_.Body();
    body.U32(tag).U16(piece).U16(pieces).U32(static_cast<uint32_t>(data.size())).Text(data).Align(4);
    return client_.CheckMinor(kRenderLarge, body);
  }

  ExtensionClient client_ = Connect("GLX");
};

INSTANTIATE_TEST_SUITE_P(, Glx, kBothByteOrders);

TEST_P(Glx, AnswersItsQueries) {
  EXPECT_EQ(client_.AskMinor(kQueryVersion, client_.Body().U32(1).U32(2)).U32(8), 1);
  // Clients take the text's count of bytes as they stand, so the count takes in the terminating zero.
  const XPacket extensions = client_.AskMinor(kQueryServerString, client_.Body().U32(0).U32(3));
  // The two names with the blank between them are 41 bytes, the zero makes 42, and padding to 44
  // gives the 11 words of the length field.
  EXPECT_EQ(std::tuple(extensions.U32(12), extensions.U32(4)), std::tuple(42, 11));
  const XPacket version = client_.AskMinor(kQueryServerString, client_.Body().U32(0).U32(2));
  // Three letters and the zero fill exactly one word.
  EXPECT_EQ(std::tuple(version.U32(12), version.U32(4), version.Text(32, 4)), std::tuple(4, 1, std::string("1.0", 4)));
  EXPECT_EQ(client_.AskMinor(kQueryServerString, client_.Body().U32(0).U32(9)).ErrorValue(), 9);
  const XPacket counted = client_.AskMinor(kQueryExtensionsString, client_.Body().U32(0));
  EXPECT_EQ(std::tuple(counted.U32(12), counted.U32(4)), std::tuple(42, 11));
  // The texts are the server's whatever the screen: a screen that the server does not have gets them too.
  const XPacket otherScreen = client_.AskMinor(kQueryServerString, client_.Body().U32(1).U32(2));
  ASSERT_TRUE(otherScreen.IsReply()) << otherScreen.ErrorCode();
  EXPECT_EQ(otherScreen.Text(32, 3), "1.0");
  const XPacket otherExtensions = client_.AskMinor(kQueryExtensionsString, client_.Body().U32(5));
  ASSERT_TRUE(otherExtensions.IsReply()) << otherExtensions.ErrorCode();
  EXPECT_EQ(otherExtensions.Text(32, 41), "GLX_EXT_visual_info GLX_EXT_visual_rating");

  const XPacket configs = client_.AskMinor(kGetVisualConfigs, client_.Body().U32(0));
  ASSERT_GE(configs.U32(8), 1);
  // A config is described by 32 words, so the reply's length in words is 32 times the number of
  // configs.
  EXPECT_EQ(std::tuple(configs.U32(12), configs.U32(4)), std::tuple(32, 32 * configs.U32(8)));
  EXPECT_EQ(std::tuple(configs.U32(32 + 4), configs.U32(32 + 8)), std::tuple(4, 1));  // TrueColor, RGBA

  // An unknown private request without a reply is passed over in silence. The one with a reply has
  // to answer something, so it gets an error.
  EXPECT_EQ(client_.CheckMinor(kVendorPrivate, client_.Body().U32(0)).ErrorCode(), 0);
  EXPECT_EQ(client_.AskMinor(kVendorPrivateWithReply, client_.Body().U32(0)).ErrorCode(),
            client_.Error(kUnsupportedPrivate));
  // One number below the first opcode, one in the gap after the low ones and one far above the GL
  // operations.
  for (const uint8_t op : {0, 21, 200})
    EXPECT_EQ(client_.CheckMinor(op, client_.Body().U32(0)).ErrorCode(), XCB_REQUEST);
  // Tag 0 means no context. Even a Render without commands is refused for it, and the error's
  // value is the tag.
  const XPacket untagged = Render(0, client_.Body());
  EXPECT_EQ(std::tuple(untagged.ErrorCode(), untagged.ErrorValue()), std::tuple(client_.Error(kBadContextTag), 0));
  // A context id that cannot be used comes back as the extension's own error, whereas the GLX
  // pixmap test gets the core's id-choice error for the same number.
  EXPECT_EQ(client_.CheckMinor(kCreateContext, client_.Body().U32(0x1234).U32(0).U32(0).U32(0).U32(0)).ErrorCode(),
            client_.Error(kBadContext));
}

TEST_P(Glx, ClearsToRedAndReadsItBack) {
  uint32_t window = 0;
  const uint32_t tag = Current(window);
  // Tags are counted for each client from 1, and this connection has not had one before.
  EXPECT_EQ(tag, 1);
  base::ByteWriter commands = client_.Body();
  // Clear colour is the 4 bytes of length and opcode plus four floats, 20 in all. It only sets
  // state; the clear after it does the painting, so the order matters.
  commands.U16(20).U16(kClearColor).F32(1).F32(0).F32(0).F32(1);
  commands.U16(8).U16(kClear).U32(kColorBufferBit);
  EXPECT_EQ(Render(tag, commands).ErrorCode(), 0);

  const XPacket pixels = client_.AskMinor(
      kReadPixels,
      client_.Body().U32(tag).U32(0).U32(0).U32(1).U32(1).U32(kRgba).U32(kUnsignedByte).U8(0).U8(0).U16(0));
  ASSERT_TRUE(pixels.IsReply()) << pixels.ErrorCode();
  EXPECT_EQ(pixels.U32(4), 1);
  // The length is given to the string because the expected pixel holds zero bytes, at which a
  // plain literal would end.
  EXPECT_EQ(pixels.bytes.substr(32, 4), std::string("\xFF\x00\x00\xFF", 4));

  // Finishing shows the picture in the window, the right way up: green below, red above.
  base::ByteWriter rectangle = client_.Body();
  // The rectangle goes from -1, -1 to 1, 0 in GL's coordinates, which is the lower half of the
  // window. The upper half keeps the red of the clear.
  rectangle.U16(16).U16(kColor3fv).F32(0).F32(1).F32(0).U16(20).U16(kRectfv).F32(-1).F32(-1).F32(1).F32(0);
  EXPECT_EQ(Render(tag, rectangle).ErrorCode(), 0);
  // The reply to Finish comes once the picture is in the window, so GetImage may look at it after
  // this.
  EXPECT_TRUE(client_.AskMinor(kFinish, client_.Body().U32(tag)).IsReply());
  const auto pixelAt = [&](int16_t x, int16_t y) {
    const XPacket image = client_.Ask(XCB_GET_IMAGE, XCB_IMAGE_FORMAT_Z_PIXMAP,
                                      client_.Body().U32(window).I16(x).I16(y).U16(1).U16(1).U32(0xFFFFFFFF));
    const XPacket shown{image.bytes, base::ByteOrder::Little};  // images keep the server's order
    // The pixel has 24 bits of colour in a 32-bit word, and the mask drops the unused top byte.
    return shown.U32(32) & 0xFFFFFF;
  };
  // X counts rows from the top and GL from the bottom. In a window 20 high the edge is at row 10,
  // so rows 0 and 2 are red, and rows 12 and 19 green. A picture shown upside down would swap
  // them.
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
  // The count asks for 4,000,000 bytes of names, while the command's 16 bytes leave room for one.
  // The size has to be worked out from the count and compared with the length before GL reads the
  // names.
  lists.U16(16).U16(kCallLists).U32(1'000'000).U32(kUnsignedInt).U32(1);
  EXPECT_EQ(Render(tag, lists).ErrorCode(), client_.Error(kBadRenderRequest));
  base::ByteWriter shortColor = client_.Body();
  // A clear colour needs 20 bytes and this command says and holds 8.
  shortColor.U16(8).U16(kClearColor).F32(1);
  EXPECT_EQ(Render(tag, shortColor).ErrorCode(), client_.Error(kBadRenderRequest));
  base::ByteWriter overlong = client_.Body();
  // This one claims 64 bytes and the request ends after 8.
  overlong.U16(64).U16(kClear).U32(kColorBufferBit);
  EXPECT_EQ(Render(tag, overlong).ErrorCode(), client_.Error(kBadRenderRequest));
  base::ByteWriter unknown = client_.Body();
  // The length is fine here, but no render command has the number 4000.
  unknown.U16(4).U16(4000);
  EXPECT_EQ(Render(tag, unknown).ErrorCode(), client_.Error(kBadRenderRequest));
  // The errors above cost the client nothing but the commands: the connection still answers.
  EXPECT_TRUE(client_.RoundTrip());
}

TEST_P(Glx, MakeCurrentChecksItsArgumentsAndPassesTagsOn) {
  uint32_t window = 0;
  const uint32_t tag = Current(window);
  const uint32_t visual = client_.Ask(XCB_GET_WINDOW_ATTRIBUTES, 0, client_.Body().U32(window)).U32(8);
  const uint32_t second = client_.NewId();
  client_.SendMinor(kCreateContext, client_.Body().U32(second).U32(visual).U32(0).U32(0).U32(0));
  // A drawable and a context go together. Either one without the other is a mismatch, and only
  // both as 0 mean a release.
  EXPECT_EQ(client_.AskMinor(kMakeCurrent, client_.Body().U32(window).U32(0).U32(0)).ErrorCode(), XCB_MATCH);
  EXPECT_EQ(client_.AskMinor(kMakeCurrent, client_.Body().U32(0).U32(second).U32(0)).ErrorCode(), XCB_MATCH);
  // Tag 9 was not handed out to this client, so the binding fails before anything is given up.
  EXPECT_EQ(client_.AskMinor(kMakeCurrent, client_.Body().U32(window).U32(second).U32(9)).ErrorCode(),
            client_.Error(kBadContextTag));
  const uint32_t pixmap = client_.NewId();
  client_.Send(XCB_CREATE_PIXMAP, 24, client_.Body().U32(pixmap).U32(window).U16(4).U16(4));
  EXPECT_EQ(client_.AskMinor(kMakeCurrent, client_.Body().U32(pixmap).U32(second).U32(0)).ErrorCode(),
            client_.Error(2));  // a plain pixmap is no GLX drawable
  // The second context takes the first one's tag over.
  EXPECT_EQ(client_.AskMinor(kMakeCurrent, client_.Body().U32(window).U32(second).U32(tag)).U32(8), tag);
  // Releasing answers tag 0. After it the old number is no longer good for any command, as the
  // next check shows.
  EXPECT_EQ(client_.AskMinor(kMakeCurrent, client_.Body().U32(0).U32(0).U32(tag)).U32(8), 0);
  const XPacket released = Render(tag, client_.Body());
  EXPECT_EQ(std::tuple(released.ErrorCode(), released.ErrorValue()), std::tuple(client_.Error(kBadContextTag), tag));
}

// CopyContext names both contexts and, to have its drawing done first, the tag of the source.
TEST_P(Glx, CopiesStateFromTheTaggedContext) {
  const uint32_t window = client_.CreateWindow(client_.Root(), 20, 20, 0);
  client_.Send(XCB_MAP_WINDOW, 0, client_.Body().U32(window));
  const uint32_t visual = client_.Ask(XCB_GET_WINDOW_ATTRIBUTES, 0, client_.Body().U32(window)).U32(8);
  const uint32_t source = client_.NewId();
  const uint32_t destination = client_.NewId();
  for (const uint32_t context : {source, destination})
    client_.SendMinor(kCreateContext, client_.Body().U32(context).U32(visual).U32(0).U32(0).U32(0));
  // Only the source is made current; the destination has to stay free, since a current context
  // cannot be copied into.
  const uint32_t tag = client_.AskMinor(kMakeCurrent, client_.Body().U32(window).U32(source).U32(0)).U32(8);
  ASSERT_NE(tag, 0);
  constexpr uint32_t kAllAttributes = 0xFFFFFFFF;
  const auto copy = [&](uint32_t from, uint32_t to, uint32_t withTag) {
    return client_.CheckMinor(kCopyContext, client_.Body().U32(from).U32(to).U32(kAllAttributes).U32(withTag));
  };
  EXPECT_EQ(copy(source, destination, tag).ErrorCode(), 0);
  // Both contexts are good here, so the error can come from the tag alone.
  EXPECT_EQ(copy(source, destination, tag + 1).ErrorCode(), client_.Error(kBadContextTag));
  EXPECT_EQ(copy(destination, source, 0).ErrorCode(), XCB_ACCESS);  // the current one takes nothing
  // The unknown context is reported by its id, while a wrong tag would be reported as the tag's
  // own error.
  const XPacket unknown = copy(source, 0x7654, 0);
  EXPECT_EQ(std::tuple(unknown.ErrorCode(), unknown.ErrorValue()), std::tuple(client_.Error(kBadContext), 0x7654));
}

TEST_P(Glx, DrawsIntoAGlxPixmapAndCopiesItToTheXPixmap) {
  const uint32_t visual = client_.Ask(XCB_GET_WINDOW_ATTRIBUTES, 0, client_.Body().U32(client_.Root())).U32(8);
  const uint32_t pixmap = client_.NewId();
  client_.Send(XCB_CREATE_PIXMAP, 24, client_.Body().U32(pixmap).U32(client_.Root()).U16(8).U16(8));
  // The order on the wire is screen, visual, X pixmap and new id. The root fails as a drawable
  // because it is a window.
  const auto createGlxPixmap = [&](uint32_t drawable, uint32_t id) {
    return client_.CheckMinor(kCreateGLXPixmap, client_.Body().U32(0).U32(visual).U32(drawable).U32(id)).ErrorCode();
  };
  EXPECT_EQ(createGlxPixmap(client_.Root(), client_.NewId()), XCB_PIXMAP);
  EXPECT_EQ(createGlxPixmap(pixmap, 0x1234), XCB_ID_CHOICE);
  // A pixmap's depth must be the visual's plane count.
  const uint32_t bitmap = client_.NewId();
  // The bitmap has depth 1, and the visual is the root's, which draws in 24 planes.
  client_.Send(XCB_CREATE_PIXMAP, 1, client_.Body().U32(bitmap).U32(client_.Root()).U16(8).U16(8));
  EXPECT_EQ(createGlxPixmap(bitmap, client_.NewId()), XCB_MATCH);
  const uint32_t glxPixmap = client_.NewId();
  ASSERT_EQ(createGlxPixmap(pixmap, glxPixmap), 0);

  const uint32_t context = client_.NewId();
  client_.SendMinor(kCreateContext, client_.Body().U32(context).U32(visual).U32(0).U32(0).U32(0));
  // The context is bound by the GLX pixmap's id and not by that of the X pixmap, which would be
  // refused as no GLX drawable.
  const uint32_t tag = client_.AskMinor(kMakeCurrent, client_.Body().U32(glxPixmap).U32(context).U32(0)).U32(8);
  ASSERT_NE(tag, 0);
  base::ByteWriter commands = client_.Body();
  commands.U16(20).U16(kClearColor).F32(0).F32(1).F32(0).F32(1).U16(8).U16(kClear).U32(kColorBufferBit);
  EXPECT_EQ(Render(tag, commands).ErrorCode(), 0);
  // GL draws into a picture of its own, and Finish brings it to the X pixmap. Without this the
  // GetImage below could find what the pixmap held before.
  EXPECT_TRUE(client_.AskMinor(kFinish, client_.Body().U32(tag)).IsReply());
  const XPacket image = client_.Ask(XCB_GET_IMAGE, XCB_IMAGE_FORMAT_Z_PIXMAP,
                                    client_.Body().U32(pixmap).I16(3).I16(3).U16(1).U16(1).U32(0xFFFFFFFF));
  const XPacket shown{image.bytes, base::ByteOrder::Little};
  EXPECT_EQ(shown.U32(32) & 0xFFFFFF, PixelOf(0, 0xFFFF, 0));
  EXPECT_EQ(client_.CheckMinor(kDestroyGLXPixmap, client_.Body().U32(glxPixmap)).ErrorCode(), 0);
  // The first request took the id away, even with a context still bound to the pixmap, so the
  // second finds nothing.
  EXPECT_EQ(client_.CheckMinor(kDestroyGLXPixmap, client_.Body().U32(glxPixmap)).ErrorCode(), XCB_PIXMAP);
}

// A second context bound to the GLX pixmap draws on what the first drew there.
TEST_P(Glx, ContextsOfOneGlxPixmapShareItsPicture) {
  const uint32_t visual = client_.Ask(XCB_GET_WINDOW_ATTRIBUTES, 0, client_.Body().U32(client_.Root())).U32(8);
  const uint32_t pixmap = client_.NewId();
  client_.Send(XCB_CREATE_PIXMAP, 24, client_.Body().U32(pixmap).U32(client_.Root()).U16(8).U16(8));
  const uint32_t glxPixmap = client_.NewId();
  client_.SendMinor(kCreateGLXPixmap, client_.Body().U32(0).U32(visual).U32(pixmap).U32(glxPixmap));
  uint32_t tag = 0;
  for (const bool first : {true, false}) {
    const uint32_t context = client_.NewId();
    client_.SendMinor(kCreateContext, client_.Body().U32(context).U32(visual).U32(0).U32(0).U32(0));
    // The second round passes on the tag from the first, so the first context is released in the
    // same step that binds the second.
    tag = client_.AskMinor(kMakeCurrent, client_.Body().U32(glxPixmap).U32(context).U32(tag)).U32(8);
    ASSERT_NE(tag, 0);
    if (first) {
      base::ByteWriter commands = client_.Body();
      commands.U16(20).U16(kClearColor).F32(0).F32(0).F32(1).F32(1).U16(8).U16(kClear).U32(kColorBufferBit);
      EXPECT_EQ(Render(tag, commands).ErrorCode(), 0);
    }
    // Only the first round draws, but both copy the picture out. If the second context had a
    // picture of its own, this Finish would cover the blue with it.
    EXPECT_TRUE(client_.AskMinor(kFinish, client_.Body().U32(tag)).IsReply());
  }
  const XPacket image = client_.Ask(XCB_GET_IMAGE, XCB_IMAGE_FORMAT_Z_PIXMAP,
                                    client_.Body().U32(pixmap).I16(5).I16(5).U16(1).U16(1).U32(0xFFFFFFFF));
  const XPacket shown{image.bytes, base::ByteOrder::Little};
  EXPECT_EQ(shown.U32(32) & 0xFFFFFF, PixelOf(0, 0, 0xFFFF));
}

// Values set by a render command come back through a single operation, as many as the name has.
TEST_P(Glx, LightVectorsGoAndComeByTheirNames) {
  uint32_t window = 0;
  const uint32_t tag = Current(window);
  base::ByteWriter commands = client_.Body();
  // The direction has three floats, 4 + 4 + 4 + 12 = 24 bytes, and the exponent one, 16 bytes. The
  // length of the command therefore depends on the name that it sets.
  commands.U16(24).U16(kLightfv).U32(kLight0).U32(kSpotDirection).F32(1).F32(2).F32(3);
  commands.U16(16).U16(kLightfv).U32(kLight0).U32(kSpotExponent).F32(5);
  EXPECT_EQ(Render(tag, commands).ErrorCode(), 0);
  const XPacket direction = client_.AskMinor(kGetLightfv, client_.Body().U32(tag).U32(kLight0).U32(kSpotDirection));
  ASSERT_TRUE(direction.IsReply()) << direction.ErrorCode();
  // Three values are a list: the count is at byte 12, and the values follow the 32 fixed bytes as
  // 3 extra words.
  EXPECT_EQ(std::tuple(direction.U32(12), direction.U32(4)), std::tuple(3, 3));
  EXPECT_EQ(std::tuple(direction.At(32).F32(), direction.At(36).F32(), direction.At(40).F32()), std::tuple(1, 2, 3));
  const XPacket exponent = client_.AskMinor(kGetLightfv, client_.Body().U32(tag).U32(kLight0).U32(kSpotExponent));
  // A single value travels inside the fixed part, at byte 16, so the reply has no extra words.
  EXPECT_EQ(std::tuple(exponent.U32(12), exponent.U32(4), exponent.At(16).F32()), std::tuple(1, 0, 5.0f));
}

// Selection and feedback fill buffers that the server keeps for the context.
TEST_P(Glx, SelectsAndFeedsBack) {
  uint32_t window = 0;
  const uint32_t tag = Current(window);
  const auto renderMode = [&](uint32_t mode) {
    return client_.AskMinor(kRenderMode, client_.Body().U32(tag).U32(mode));
  };
  const auto point = [&](base::ByteWriter& commands) {
    // One point is three commands: begin, 8 bytes; a vertex of two floats at the middle of the
    // view, 12 bytes; and end, 4 bytes.
    commands.U16(8).U16(kBegin).U32(kPoints).U16(12).U16(kVertex2fv).F32(0).F32(0).U16(4).U16(kEnd);
  };
  // The buffer has to be set before the mode changes, as GL refuses to select without one.
  EXPECT_EQ(client_.CheckMinor(kSelectBuffer, client_.Body().U32(tag).U32(64)).ErrorCode(), 0);
  // The answer to a change of mode is what the mode being left has gathered. Leaving plain
  // rendering gives 0.
  EXPECT_EQ(renderMode(kRenderModeSelect).U32(8), 0);
  base::ByteWriter named = client_.Body();
  named.U16(4).U16(kInitNames).U16(8).U16(kPushName).U32(7);
  point(named);
  // Loading a name replaces the 7 on top of the stack, which closes the first hit, so the two
  // points give two separate records.
  named.U16(8).U16(kLoadName).U32(9);
  point(named);
  EXPECT_EQ(Render(tag, named).ErrorCode(), 0);
  const XPacket hits = renderMode(kRenderModeRender);
  ASSERT_TRUE(hits.IsReply()) << hits.ErrorCode();
  // Two hits of 4 words each: the number of names, the least and the greatest depth, and the one
  // name. That makes 8 words, and the new mode stands at byte 16.
  EXPECT_EQ(std::tuple(hits.U32(8), hits.U32(12), hits.U32(16), hits.U32(4)), std::tuple(2, 8, kRenderModeRender, 8));
  // The records start at bytes 32 and 48, with the name in the fourth word, 12 bytes on.
  EXPECT_EQ(std::tuple(hits.U32(32), hits.U32(32 + 12), hits.U32(48), hits.U32(48 + 12)), std::tuple(1, 7, 1, 9));

  EXPECT_EQ(client_.CheckMinor(kFeedbackBuffer, client_.Body().U32(tag).U32(100).U32(kFeedback2D)).ErrorCode(), 0);
  renderMode(kRenderModeFeedback);
  base::ByteWriter drawn = client_.Body();
  point(drawn);
  EXPECT_EQ(Render(tag, drawn).ErrorCode(), 0);
  const XPacket fed = renderMode(kRenderModeRender);
  // The one point gives three values: the token, x and y. In this mode the number returned counts
  // values and not points.
  EXPECT_EQ(std::tuple(fed.U32(8), fed.U32(12), fed.U32(4)), std::tuple(3, 3, 3));
  EXPECT_EQ(std::tuple(fed.At(32).F32(), fed.At(36).F32(), fed.At(40).F32()),
            std::tuple(float{kPointToken}, 10.0f, 10.0f));  // the middle of the 20-pixel window
}

// A texture's image comes back at the size that GL gives it, whichever texture is bound.
TEST_P(Glx, TexturesKeepTheirImages) {
  uint32_t window = 0;
  const uint32_t tag = Current(window);
  const XPacket names = client_.AskMinor(kGenTextures, client_.Body().U32(tag).U32(3));
  ASSERT_TRUE(names.IsReply()) << names.ErrorCode();
  ASSERT_EQ(names.U32(4), 3);
  base::ByteWriter commands = client_.Body();
  // The reply lists the three names from byte 32, so byte 36 is the second one. Binding it shows
  // that an image goes to the texture in use and not just to the first.
  commands.U16(12).U16(kBindTexture).U32(kTexture2D).U32(names.U32(36));
  commands.U16(72).U16(kTexImage2D).U8(0).U8(0).U16(0).U32(0).U32(0).U32(0).U32(4);
  // The 72 bytes are 4 of command header, 20 that say how the pixels are packed, 32 for these
  // eight words and 16 for the 2 by 2 texels of 4 bytes. The 4 that ends the packing part is the
  // row alignment.
  commands.U32(kTexture2D).U32(0).U32(4).U32(2).U32(2).U32(0).U32(kRgba).U32(kUnsignedByte);
  // None of the 16 bytes is zero, so the string made from the literal holds them all.
  const std::string texels = "\x10\x20\x30\x40\x50\x60\x70\x80\x90\xA0\xB0\xC0\xD0\xE0\xF0\xFF";
  commands.Text(texels);
  EXPECT_EQ(Render(tag, commands).ErrorCode(), 0);
  const XPacket image = client_.AskMinor(
      kGetTexImage, client_.Body().U32(tag).U32(kTexture2D).U32(0).U32(kRgba).U32(kUnsignedByte).U8(0).Zeros(3));
  ASSERT_TRUE(image.IsReply()) << image.ErrorCode();
  // The client does not send the size, so the reply has to tell it: width at byte 16, height at
  // byte 20, and 4 words of texels.
  EXPECT_EQ(std::tuple(image.U32(4), image.U32(16), image.U32(20)), std::tuple(4, 2, 2));
  EXPECT_EQ(image.Text(32, 16), texels);
  // A level below 0 answers an empty image.
  const XPacket below = client_.AskMinor(
      kGetTexImage, client_.Body().U32(tag).U32(kTexture2D).U32(-1).U32(kRgba).U32(kUnsignedByte).U8(0).Zeros(3));
  EXPECT_EQ(std::tuple(below.U32(4), below.U32(16), below.U32(20)), std::tuple(0, 0, 0));
}

// Maps, pixel maps and texture priorities take their values from the command, and GL gives them back.
TEST_P(Glx, MapsAndPrioritiesComeBackAsSent) {
  constexpr uint16_t kMap1f = 144;
  constexpr uint16_t kPixelMapfv = 168;
  constexpr uint16_t kPrioritizeTextures = 4118;
  constexpr uint8_t kGetMapfv = 121;
  constexpr uint8_t kGetPixelMapfv = 125;
  constexpr uint8_t kGetTexParameterfv = 136;
  constexpr uint32_t kMap1Vertex3 = 0x0D97;
  constexpr uint32_t kCoefficients = 0x0A00;
  constexpr uint32_t kPixelMapIToR = 0x0C72;
  constexpr uint32_t kTexturePriority = 0x8066;
  uint32_t window = 0;
  const uint32_t tag = Current(window);
  const XPacket names = client_.AskMinor(kGenTextures, client_.Body().U32(tag).U32(1));
  ASSERT_TRUE(names.IsReply()) << names.ErrorCode();
  // Generated names are a list even when there is one, so this is at byte 32 and not at byte 16,
  // where a single value of a Get is.
  const uint32_t texture = names.U32(32);
  const float points[] = {1, 2, 3, 4, 5, 6};
  base::ByteWriter commands = client_.Body();
  // The map has 4 bytes of header, 4 of target, 8 for the range from 0 to 1 and 4 for the order,
  // 20 in all. Order 2 means two points of three floats, another 24.
  commands.U16(44).U16(kMap1f).U32(kMap1Vertex3).F32(0).F32(1).U32(2);
  for (const float point : points) commands.F32(point);
  commands.U16(20).U16(kPixelMapfv).U32(kPixelMapIToR).U32(2).F32(0.25f).F32(0.75f);
  // GL ignores priorities for names that are not textures yet, and a generated name becomes one
  // when it is first bound. The binding therefore has to come before the priority.
  commands.U16(12).U16(kBindTexture).U32(kTexture2D).U32(texture);
  // For n textures the names come first and then the priorities: 4 + 4 + 4 * n + 4 * n, which is
  // 16 for one.
  commands.U16(16).U16(kPrioritizeTextures).U32(1).U32(texture).F32(0.5f);
  EXPECT_EQ(Render(tag, commands).ErrorCode(), 0);

  const XPacket map = client_.AskMinor(kGetMapfv, client_.Body().U32(tag).U32(kMap1Vertex3).U32(kCoefficients));
  ASSERT_TRUE(map.IsReply()) << map.ErrorCode();
  // Two points of three coordinates each. The count has to be worked out from the map's order,
  // since the request names only the map.
  ASSERT_EQ(map.U32(12), 6);
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(map.At(32 + 4 * i).F32(), points[i]) << i;
  const XPacket pixelMap = client_.AskMinor(kGetPixelMapfv, client_.Body().U32(tag).U32(kPixelMapIToR));
  ASSERT_TRUE(pixelMap.IsReply()) << pixelMap.ErrorCode();
  ASSERT_EQ(pixelMap.U32(12), 2);
  EXPECT_EQ(std::tuple(pixelMap.At(32).F32(), pixelMap.At(36).F32()), std::tuple(0.25f, 0.75f));
  const XPacket priority =
      client_.AskMinor(kGetTexParameterfv, client_.Body().U32(tag).U32(kTexture2D).U32(kTexturePriority));
  ASSERT_TRUE(priority.IsReply()) << priority.ErrorCode();
  // One value, so it is in the fixed part at byte 16.
  EXPECT_EQ(std::tuple(priority.U32(12), priority.At(16).F32()), std::tuple(1, 0.5f));
}

// A name outside the table of counts answers 16 values, as a matrix has.
TEST_P(Glx, GetsAnswerByTheTableOfCounts) {
  uint32_t window = 0;
  const uint32_t tag = Current(window);
  const XPacket matrix = client_.AskMinor(kGetFloatv, client_.Body().U32(tag).U32(kModelviewMatrix));
  ASSERT_TRUE(matrix.IsReply()) << matrix.ErrorCode();
  // The 16 values begin at byte 32, so byte 92 is the last, 32 + 4 * 15. In the identity it is 1,
  // like the first, and the second is 0.
  EXPECT_EQ(std::tuple(matrix.U32(12), matrix.U32(4), matrix.At(32).F32(), matrix.At(36).F32(), matrix.At(92).F32()),
            std::tuple(16, 16, 1.0f, 0.0f, 1.0f));  // the identity
  const XPacket viewport = client_.AskMinor(kGetIntegerv, client_.Body().U32(tag).U32(kViewportName));
  // The viewport is in the table with 4 values, so the reply does not fall back to 16.
  EXPECT_EQ(std::tuple(viewport.U32(12), viewport.U32(4)), std::tuple(4, 4));
}

// ReadPixels packs by the modes that the client set, and pads the last row.
TEST_P(Glx, ReadsPixelsAsThePackModesSay) {
  uint32_t window = 0;
  const uint32_t tag = Current(window);
  base::ByteWriter commands = client_.Body();
  commands.U16(20).U16(kClearColor).F32(0).F32(0).F32(1).F32(1).U16(8).U16(kClear).U32(kColorBufferBit);
  EXPECT_EQ(Render(tag, commands).ErrorCode(), 0);
  EXPECT_EQ(ReadPixels(tag, 3, kRgb).U32(4), 3);  // 9 bytes, padded to 12
  // Rows now end where their pixels end. The 9 bytes still take 3 words, because a reply is padded
  // to whole words in any case, so the length looks the same as before.
  client_.SendMinor(kPixelStorei, client_.Body().U32(tag).U32(kPackAlignment).U32(1));
  const XPacket packed = ReadPixels(tag, 3, kRgb);
  EXPECT_EQ(packed.U32(4), 3);
  EXPECT_EQ(packed.Text(32, 9), std::string("\0\0\xFF\0\0\xFF\0\0\xFF", 9));

  // A type that GL does not have is GL's error, and no pixels come; an image too big for a reply is refused.
  const auto read = [&](uint32_t width, uint32_t height, uint32_t type) {
    return client_.AskMinor(
        kReadPixels,
        client_.Body().U32(tag).U32(0).U32(0).U32(width).U32(height).U32(kRgba).U32(type).U8(0).U8(0).U16(0));
  };
  // GL keeps an error until it is asked for. The read itself therefore answers a reply without
  // pixels, and GetError then tells the reason.
  const XPacket unknown = read(2, 2, 0x1234);
  ASSERT_TRUE(unknown.IsReply()) << unknown.ErrorCode();
  EXPECT_EQ(unknown.U32(4), 0);
  EXPECT_EQ(client_.AskMinor(kGetError, client_.Body().U32(tag)).U32(8), kInvalidEnum);
  // Each side is nearly 2^31 and a pixel of four floats takes 16 bytes, which comes to about 2^66.
  // The size does not even fit 64 bits, so it has to be refused before anything is allocated.
  EXPECT_EQ(read(0x7FFFFFFF, 0x7FFFFFFF, kFloat).ErrorCode(), XCB_ALLOC);
  // After the refusal an ordinary read still works.
  EXPECT_TRUE(read(1, 1, kUnsignedByte).IsReply());
}

// The components of an image are in the client's byte order, as GL is told to read them.
TEST_P(Glx, DrawsPixelsOfWideComponentsInTheClientsOrder) {
  uint32_t window = 0;
  const uint32_t tag = Current(window);
  base::ByteWriter commands = client_.Body();
  commands.U16(20).U16(kClearColor).F32(0).F32(0).F32(0).F32(1).U16(8).U16(kClear).U32(kColorBufferBit);
  // One pixel at the first raster position, the window's corner: no swapping asked, rows of 4 bytes.
  commands.U16(56).U16(kDrawPixels).U8(0).U8(0).U16(0).U32(0).U32(0).U32(0).U32(4);
  // One pixel of four floats: 4 bytes of command header, 20 of packing, 16 for these four words
  // and 16 of data make 56. The floats are written in the client's order like everything else in
  // the request.
  commands.U32(1).U32(1).U32(kRgba).U32(kFloat).F32(1).F32(0.5f).F32(0).F32(1);
  EXPECT_EQ(Render(tag, commands).ErrorCode(), 0);
  const XPacket pixel = client_.AskMinor(
      kReadPixels,
      client_.Body().U32(tag).U32(0).U32(0).U32(1).U32(1).U32(kRgba).U32(kUnsignedByte).U8(0).U8(0).U16(0));
  ASSERT_TRUE(pixel.IsReply()) << pixel.ErrorCode();
  const std::string rgba = pixel.Text(32, 4);
  EXPECT_EQ(std::tuple(uint8_t(rgba[0]), uint8_t(rgba[2])), std::tuple(0xFF, 0));
  // Half of 255 is 127.5, which becomes 127 or 128, and both lie within 1 of 0x80. Floats read in
  // the wrong order would be far off.
  EXPECT_NEAR(uint8_t(rgba[1]), 0x80, 1);  // half of full green, rounded either way
}

// DrawArrays carries vertices and colours interleaved, each element padded to 4 bytes.
TEST_P(Glx, DrawsArrays) {
  uint32_t window = 0;
  const uint32_t tag = Current(window);
  base::ByteWriter commands = client_.Body();
  // After the 4 bytes of header come 12 for the counts and the kind of figure, and 24 for two
  // descriptions of three words each. Each of the 4 vertices takes 12: two floats and a colour of
  // 3 bytes padded to 4.
  commands.U16(4 + 12 + 24 + 4 * 12).U16(kDrawArrays).U32(4).U32(2).U32(kQuads);
  commands.U32(kFloat).U32(2).U32(kVertexArray).U32(kUnsignedByte).U32(3).U32(kColorArray);
  for (const auto& [x, y] : {std::pair(-1.0f, -1.0f), {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}})
    commands.F32(x).F32(y).U8(0).U8(0xFF).U8(0).U8(0);
  EXPECT_EQ(Render(tag, commands).ErrorCode(), 0);
  // The figure covers the whole window, so the first pixel is green. The colour has three
  // components, and GL takes the alpha as 1, which reads back as 0xFF.
  EXPECT_EQ(ReadPixels(tag, 1, kRgba).Text(32, 4), std::string("\0\xFF\0\xFF", 4));
}

// The pieces of a large command come in order and run together; one piece runs by itself.
TEST_P(Glx, PutsLargeCommandsTogether) {
  uint32_t window = 0;
  const uint32_t tag = Current(window);
  const auto clearTo = [&](float red, float green) {
    base::ByteWriter command = client_.Body();
    // In the large form the length and the opcode are 32 bits each, so the header is 8 bytes and
    // the clear colour 24, not 20.
    command.U32(24).U32(kClearColor).F32(red).F32(green).F32(0).F32(1);
    return std::string(base::AsText(command.View()));
  };
  base::ByteWriter clear = client_.Body();
  clear.U16(8).U16(kClear).U32(kColorBufferBit);
  const std::string red = clearTo(1, 0);
  // The cut after 12 bytes falls behind the header and the first float. The command cannot run
  // from this piece, so a success here says just that the piece was kept.
  EXPECT_EQ(RenderPiece(tag, 1, 2, red.substr(0, 12)).ErrorCode(), 0);
  EXPECT_EQ(RenderPiece(tag, 2, 2, red.substr(12)).ErrorCode(), 0);
  // The colour set by the pieces shows only after a clear, which goes as an ordinary Render.
  EXPECT_EQ(Render(tag, clear).ErrorCode(), 0);
  EXPECT_EQ(ReadPixels(tag, 1, kRgba).Text(32, 4), std::string("\xFF\0\0\xFF", 4));

  EXPECT_EQ(RenderPiece(tag, 1, 1, clearTo(0, 1)).ErrorCode(), 0);
  EXPECT_EQ(Render(tag, clear).ErrorCode(), 0);
  EXPECT_EQ(ReadPixels(tag, 1, kRgba).Text(32, 4), std::string("\0\xFF\0\xFF", 4));

  EXPECT_EQ(RenderPiece(tag, 1, 3, red.substr(0, 8)).ErrorCode(), 0);
  // Piece 3 comes where 2 is due. The error names the piece, and what was gathered so far is
  // dropped.
  const XPacket skipped = RenderPiece(tag, 3, 3, red.substr(8));
  EXPECT_EQ(std::tuple(skipped.ErrorCode(), skipped.ErrorValue()), std::tuple(client_.Error(kBadLargeRequest), 3));
  EXPECT_EQ(RenderPiece(tag, 2, 3, red.substr(8)).ErrorCode(), client_.Error(kBadLargeRequest));  // nothing to go on
  base::ByteWriter claim = client_.Body();
  // The command claims almost 4 GB in its own length field while the first piece holds 8 bytes.
  // The claim is refused at once and no buffer of that size is needed.
  claim.U32(0xFFFFFFF0).U32(kClearColor);
  EXPECT_EQ(RenderPiece(tag, 1, 2, base::AsText(claim.View())).ErrorCode(), client_.Error(kBadLargeRequest));
  base::ByteWriter shortBody = client_.Body();
  // The request says 100 bytes of data and has 4. This is a wrong request length, so the core's
  // error comes and not the extension's.
  shortBody.U32(tag).U16(1).U16(1).U32(100).U32(0);
  EXPECT_EQ(client_.CheckMinor(kRenderLarge, shortBody).ErrorCode(), XCB_LENGTH);
  EXPECT_TRUE(client_.RoundTrip());
}

// The GL's extensions are cut down to those that the client's library named.
TEST_P(Glx, AnswersTheExtensionsThatBothKnow) {
  uint32_t window = 0;
  const uint32_t tag = Current(window);
  const XPacket all = client_.AskMinor(kGetString, client_.Body().U32(tag).U32(kExtensions));
  ASSERT_TRUE(all.IsReply()) << all.ErrorCode();
  const std::string extensions = all.Text(32, all.U32(12));
  // What the GL offers depends on the machine, so the test takes the first name from its list and
  // does not fix one.
  const std::string first = extensions.substr(0, extensions.find(' '));
  ASSERT_FALSE(first.empty());
  const std::string named = "GL_ZZ_unknown " + first;
  // The client names its version and its extensions: one that no GL has and one that this GL has.
  client_.SendMinor(kClientInfo,
                    client_.Body().U32(1).U32(2).U32(static_cast<uint32_t>(named.size())).Text(named).Align(4));
  const XPacket both = client_.AskMinor(kGetString, client_.Body().U32(tag).U32(kExtensions));
  // The unknown name is gone, and so are the GL's names that the client did not list. The answer
  // has a blank after each name, and its count takes in the closing zero.
  EXPECT_EQ(both.Text(32, both.U32(12)), first + " " + std::string(1, '\0'));
}

// Requests of any opcode with words of any value get answers or errors, and the server goes on.
TEST_P(Glx, SurvivesRequestsOfAnyContent) {
  uint32_t window = 0;
  const uint32_t tag = Current(window);
  // The seed is fixed, so each run sends the same requests and a failure can be repeated.
  std::mt19937 random{8};
  const auto below = [&](uint32_t limit) { return static_cast<uint32_t>(random() % limit); };
  for (int request = 0; request < 3000; ++request) {
    // Half of the opcodes are GL operations from 101 to 146 and the rest lie between 0 and 23,
    // which takes in numbers without a request.
    const auto op = static_cast<uint8_t>(below(2) ? 101 + below(46) : below(24));
    base::ByteWriter body = client_.Body();
    // Three in four requests carry the good tag. With random tags throughout, nearly all would
    // stop at the tag check and never reach the code behind it.
    body.U32(below(4) ? tag : random());
    // Up to 23 words, about half of them below 8, so that they can pass for counts and sizes.
    for (uint32_t word = below(24); word > 0; --word) body.U32(below(2) ? below(8) : random());
    // A random first command would nearly always fail on its length. Here each command is 4 to 48
    // bytes and really that long, so the checks of the single commands are reached.
    if (op == kRender) {  // commands of lengths that fit, with fields of any value
      body = client_.Body();
      body.U32(tag);
      for (int command = 0; command < 4; ++command) {
        const uint32_t words = 1 + below(12);
        body.U16(static_cast<uint16_t>(words * 4))
            .U16(static_cast<uint16_t>(below(8) ? 1 + below(200) : 4096 + below(30)));
        for (uint32_t word = 1; word < words; ++word) body.U32(below(2) ? below(64) : random());
      }
    }
    // Replies and errors are not looked at. A round trip after every hundred requests narrows down
    // where the server stopped answering.
    client_.SendMinor(op, body);
    if (request % 100 == 0) ASSERT_TRUE(client_.RoundTrip()) << request;
  }
  EXPECT_TRUE(client_.RoundTrip());
}

// Only a font that a Windows font draws has glyphs that WGL can make display lists of.
TEST_P(Glx, UsesOnlyFontsThatWindowsDraws) {
  uint32_t window = 0;
  const uint32_t tag = Current(window);
  const auto useFont = [&](uint32_t font) {
    // The request asks for 96 glyphs from 32 on, as display lists from number 1000.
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
    // The connection closes at the end of each round. In the second and third round the context is
    // still current at that moment.
    ExtensionClient other = Connect("GLX");
    const uint32_t window = other.CreateWindow(other.Root(), 8, 8, 0);
    const uint32_t visual = other.Ask(XCB_GET_WINDOW_ATTRIBUTES, 0, other.Body().U32(window)).U32(8);
    const uint32_t context = other.NewId();
    other.SendMinor(kCreateContext, other.Body().U32(context).U32(visual).U32(0).U32(0).U32(0));
    const uint32_t tag = other.AskMinor(kMakeCurrent, other.Body().U32(window).U32(context).U32(0)).U32(8);
    // Each round is a new client, so its first tag is 1 again.
    ASSERT_EQ(tag, 1);
    EXPECT_TRUE(other.AskMinor(kFinish, other.Body().U32(tag)).IsReply());
    if (round == 0) {
      // Destroyed while current, it is gone for its tag's requests, and freed at the release.
      other.SendMinor(kDestroyContext, other.Body().U32(context));
      EXPECT_EQ(other.AskMinor(kFinish, other.Body().U32(tag)).ErrorCode(), other.Error(kBadContextTag));
      // The tag is refused for drawing by now, but it can still be given up, and that answers 0.
      EXPECT_EQ(other.AskMinor(kMakeCurrent, other.Body().U32(0).U32(0).U32(tag)).U32(8), 0);
    }
  }
  EXPECT_TRUE(client_.RoundTrip());
}

// A context destroyed while current is freed when its client goes without releasing it, and with it
// the image that it drew into.
TEST_P(Glx, AClientThatGoesFreesTheContextItDestroyedWhileCurrent) {
  // 2048 * 2048 pixels of 4 bytes.
  constexpr uint16_t kSide = 2048;               // an image of 16 MB
  constexpr int64_t kAllowedGrowth = 160 << 20;  // ten lost images come to about 400 MB
  const auto comeAndGo = [&](int clients) {
    for (int count = 0; count < clients; ++count) {
      ExtensionClient other = Connect("GLX");
      const uint32_t window = other.CreateWindow(other.Root(), kSide, kSide, 0);
      const uint32_t visual = other.Ask(XCB_GET_WINDOW_ATTRIBUTES, 0, other.Body().U32(window)).U32(8);
      const uint32_t context = other.NewId();
      other.SendMinor(kCreateContext, other.Body().U32(context).U32(visual).U32(0).U32(0).U32(0));
      const uint32_t tag = other.AskMinor(kMakeCurrent, other.Body().U32(window).U32(context).U32(0)).U32(8);
      EXPECT_EQ(tag, 1);
      base::ByteWriter clear = other.Body();
      clear.U16(8).U16(kClear).U32(kColorBufferBit);
      // The clear touches the whole image, so its memory is really in use and a lost one shows in
      // the server's size.
      other.SendMinor(kRender, other.Body().U32(tag).Bytes(clear.View()));
      EXPECT_TRUE(other.AskMinor(kFinish, other.Body().U32(tag)).IsReply());
      other.SendMinor(kDestroyContext, other.Body().U32(context));
      // The destroy request is sent without a check. The round trip makes sure that it was handled
      // while the context was current, before the connection closes at the end of this turn.
      EXPECT_TRUE(other.RoundTrip());
    }
    EXPECT_TRUE(client_.RoundTrip());
    return server_->Process().CurrentUsage().memoryBytes;
  };
  // The first two clients take the memory that the server sets up once and keeps, so the growth
  // measured afterwards belongs to the ten that follow.
  const int64_t before = comeAndGo(2);
  const int64_t after = comeAndGo(10);
  EXPECT_LT(after - before, kAllowedGrowth);
}

// A context belongs to its creator, but another client may bind it; either may go first.
TEST_P(Glx, AContextBoundByAnotherClientOutlivesNeitherClient) {
  for (const bool creatorFirst : {true, false}) {
    // The optionals let the test close either connection at the moment it chooses.
    std::optional<ExtensionClient> creator{Connect("GLX")};
    std::optional<ExtensionClient> binder{Connect("GLX")};
    const uint32_t visual = creator->Ask(XCB_GET_WINDOW_ATTRIBUTES, 0, creator->Body().U32(creator->Root())).U32(8);
    const uint32_t context = creator->NewId();
    creator->CheckMinor(kCreateContext, creator->Body().U32(context).U32(visual).U32(0).U32(0).U32(0));
    const uint32_t window = binder->CreateWindow(binder->Root(), 8, 8, 0);
    // The context's id is from the creator's range, and the binder uses it with its own window.
    // The tag belongs to the binder.
    const uint32_t tag = binder->AskMinor(kMakeCurrent, binder->Body().U32(window).U32(context).U32(0)).U32(8);
    ASSERT_EQ(tag, 1);
    if (creatorFirst) {
      creator.reset();
      // The round trip on a third connection gives the server time to notice that the creator has
      // gone before the binder tries its tag.
      EXPECT_TRUE(client_.RoundTrip());
      // The context went with its creator, so the binder is left with a tag that names nothing.
      EXPECT_EQ(binder->CheckMinor(kRender, binder->Body().U32(tag)).ErrorCode(), binder->Error(kBadContextTag));
    }
    // In the first round the creator is gone already and resetting it again does nothing. In the
    // second the binder goes first, while its binding holds, and the creator after it.
    binder.reset();
    creator.reset();
    EXPECT_TRUE(client_.RoundTrip());
  }
}

// A window that grows is drawn whole after the growth.
TEST_P(Glx, DrawsAllOfAWindowThatGrew) {
  uint32_t window = 0;
  const uint32_t tag = Current(window);  // of 20 x 20
  client_.Send(
      XCB_CONFIGURE_WINDOW, 0,
      client_.Body().U32(window).U16(XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT).U16(0).U32(40).U32(30));
  base::ByteWriter commands = client_.Body();
  commands.U16(20).U16(kClearColor).F32(0).F32(1).F32(0).F32(1).U16(8).U16(kClear).U32(kColorBufferBit);
  EXPECT_EQ(Render(tag, commands).ErrorCode(), 0);
  EXPECT_TRUE(client_.AskMinor(kFinish, client_.Body().U32(tag)).IsReply());
  // The point 35, 25 lies outside the 20 by 20 that the window had when the context was bound, so
  // it is green only if the picture grew with the window.
  const XPacket image = client_.Ask(XCB_GET_IMAGE, XCB_IMAGE_FORMAT_Z_PIXMAP,
                                    client_.Body().U32(window).I16(35).I16(25).U16(1).U16(1).U32(0xFFFFFFFF));
  const XPacket shown{image.bytes, base::ByteOrder::Little};
  EXPECT_EQ(shown.U32(32) & 0xFFFFFF, PixelOf(0, 0xFFFF, 0));
  // The client's viewport for the new size holds.
  base::ByteWriter viewport = client_.Body();
  viewport.U16(20).U16(kViewport).U32(0).U32(0).U32(40).U32(30);
  EXPECT_EQ(Render(tag, viewport).ErrorCode(), 0);
  const XPacket set = client_.AskMinor(kGetIntegerv, client_.Body().U32(tag).U32(kViewportName));
  ASSERT_TRUE(set.IsReply()) << set.ErrorCode();
  // The four values are x, y, width and height from byte 32 on, which puts the size at bytes 40
  // and 44.
  EXPECT_EQ(std::tuple(set.U32(12), set.At(40).U32(), set.At(44).U32()), std::tuple(4, 40, 30));
  base::ByteWriter rect = client_.Body();
  // The red square fills the upper right quarter. With the viewport at 40 by 30 it covers columns
  // 20 to 39 and rows 0 to 14, which takes in the point 35, 5; a viewport still 20 wide would stop
  // at column 19.
  rect.U16(16).U16(kColor3fv).F32(1).F32(0).F32(0).U16(20).U16(kRectfv).F32(0).F32(0).F32(1).F32(1);
  EXPECT_EQ(Render(tag, rect).ErrorCode(), 0);
  EXPECT_TRUE(client_.AskMinor(kFinish, client_.Body().U32(tag)).IsReply());
  const XPacket drawn = client_.Ask(XCB_GET_IMAGE, XCB_IMAGE_FORMAT_Z_PIXMAP,
                                    client_.Body().U32(window).I16(35).I16(5).U16(1).U16(1).U32(0xFFFFFFFF));
  EXPECT_EQ(XPacket(drawn.bytes, base::ByteOrder::Little).U32(32) & 0xFFFFFF, PixelOf(0xFFFF, 0, 0));
}

// A binding that fails leaves the context drawing where it drew before.
TEST_P(Glx, AFailedBindingKeepsTheEarlierOne) {
  const uint32_t window = client_.CreateWindow(client_.Root(), 20, 20, 0);
  client_.Send(XCB_MAP_WINDOW, 0, client_.Body().U32(window));
  const uint32_t huge = client_.CreateWindow(window, 0xFFFF, 0xFFFF, 0);  // a picture of 16 GB
  const uint32_t visual = client_.Ask(XCB_GET_WINDOW_ATTRIBUTES, 0, client_.Body().U32(window)).U32(8);
  const uint32_t context = client_.NewId();
  client_.SendMinor(kCreateContext, client_.Body().U32(context).U32(visual).U32(0).U32(0).U32(0));
  const uint32_t tag = client_.AskMinor(kMakeCurrent, client_.Body().U32(window).U32(context).U32(0)).U32(8);
  ASSERT_NE(tag, 0);
  // The request gives the context's own tag, so this is a move to another window. The picture for
  // the new window cannot be made, and the old binding has to survive that.
  EXPECT_EQ(client_.AskMinor(kMakeCurrent, client_.Body().U32(huge).U32(context).U32(tag)).ErrorCode(), XCB_ACCESS);
  base::ByteWriter commands = client_.Body();
  commands.U16(20).U16(kClearColor).F32(0).F32(1).F32(0).F32(1).U16(8).U16(kClear).U32(kColorBufferBit);
  // The tag is still good after the failure, and the green has to arrive in the first window.
  EXPECT_EQ(Render(tag, commands).ErrorCode(), 0);
  EXPECT_TRUE(client_.AskMinor(kFinish, client_.Body().U32(tag)).IsReply());
  const XPacket image = client_.Ask(XCB_GET_IMAGE, XCB_IMAGE_FORMAT_Z_PIXMAP,
                                    client_.Body().U32(window).I16(5).I16(5).U16(1).U16(1).U32(0xFFFFFFFF));
  EXPECT_EQ(XPacket(image.bytes, base::ByteOrder::Little).U32(32) & 0xFFFFFF, PixelOf(0, 0xFFFF, 0));
}

// A context released by the client that bound it draws for the next client that binds it, and when
// its creator goes, that client's tag no longer names it.
TEST_P(Glx, AReleasedContextDrawsForTheNextClientThatBindsIt) {
  std::optional<ExtensionClient> creator{Connect("GLX")};
  const uint32_t visual = creator->Ask(XCB_GET_WINDOW_ATTRIBUTES, 0, creator->Body().U32(creator->Root())).U32(8);
  const uint32_t context = creator->NewId();
  creator->SendMinor(kCreateContext, creator->Body().U32(context).U32(visual).U32(0).U32(0).U32(0));
  const uint32_t own = creator->CreateWindow(creator->Root(), 8, 8, 0);
  const uint32_t first = creator->AskMinor(kMakeCurrent, creator->Body().U32(own).U32(context).U32(0)).U32(8);
  ASSERT_EQ(first, 1);
  // The creator lets go of the context before the next client tries. A context is current for one
  // client at a time.
  EXPECT_EQ(creator->AskMinor(kMakeCurrent, creator->Body().U32(0).U32(0).U32(first)).U32(8), 0);

  ExtensionClient& next = client_;
  uint32_t window = next.CreateWindow(next.Root(), 8, 8, 0);
  // The window has to be the new client's own, and the tag is counted for that client.
  const uint32_t tag = next.AskMinor(kMakeCurrent, next.Body().U32(window).U32(context).U32(0)).U32(8);
  ASSERT_NE(tag, 0);
  base::ByteWriter commands = next.Body();
  commands.U16(20).U16(kClearColor).F32(1).F32(0).F32(0).F32(1).U16(8).U16(kClear).U32(kColorBufferBit);
  // Render and ReadPixels go through client_, which is the same connection as next.
  EXPECT_EQ(Render(tag, commands).ErrorCode(), 0);
  const XPacket pixels = ReadPixels(tag, 1, kRgba);
  ASSERT_TRUE(pixels.IsReply()) << pixels.ErrorCode();
  EXPECT_EQ(std::tuple(pixels.U8(32), pixels.U8(33), pixels.U8(34)), std::tuple(0xFF, 0, 0));

  creator.reset();
  // The creator's going has to be handled before the tag is tried, and this answer gives the
  // server a turn to do so.
  EXPECT_TRUE(next.RoundTrip());
  const XPacket gone = Render(tag, next.Body());
  EXPECT_EQ(std::tuple(gone.ErrorCode(), gone.ErrorValue()), std::tuple(next.Error(kBadContextTag), tag));
  // Here even giving up the tag fails. A context that its own client destroyed while current can
  // still be released by tag, but this one went with its creator.
  EXPECT_EQ(next.AskMinor(kMakeCurrent, next.Body().U32(0).U32(0).U32(tag)).ErrorCode(), next.Error(kBadContextTag));
  EXPECT_TRUE(next.RoundTrip());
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
  // The library passes these bytes on as they are, so they have to be in the order that the
  // library itself speaks, and that is the machine's own.
  const std::string bytes(base::AsText(commands.View()));
  client.Check(xcb_glx_render_checked(client, current->context_tag, static_cast<uint32_t>(bytes.size()),
                                      reinterpret_cast<const uint8_t*>(bytes.data())));
  const auto pixels =
      client.Reply(xcb_glx_read_pixels_reply,
                   xcb_glx_read_pixels(client, current->context_tag, 0, 0, 1, 1, kRgba, kUnsignedByte, false, false));
  // One pixel of four components, a byte each.
  ASSERT_EQ(xcb_glx_read_pixels_data_length(pixels.get()), 4);
  const uint8_t* rgba = xcb_glx_read_pixels_data(pixels.get());
  EXPECT_EQ(std::tuple(rgba[0], rgba[1], rgba[2]), std::tuple(0xFF, 0, 0));
  const auto viewport = client.Reply(xcb_glx_get_integerv_reply,
                                     xcb_glx_get_integerv(client, current->context_tag, 0x0BA2));  // GL_VIEWPORT
  ASSERT_EQ(xcb_glx_get_integerv_data_length(viewport.get()), 4);
  EXPECT_EQ(xcb_glx_get_integerv_data(viewport.get())[2], 16);  // the window's width
  const auto one = client.Reply(xcb_glx_get_integerv_reply,
                                xcb_glx_get_integerv(client, current->context_tag, 0x0D33));  // GL_MAX_TEXTURE_SIZE
  // A single value comes in the reply's own field and not in the list behind it, so the test reads
  // datum.
  EXPECT_EQ(one->n, 1);
  EXPECT_GE(one->datum, 64);
  client.Check(xcb_glx_destroy_context_checked(client, context));
}

// Mesa's library asks for everything that the server offers; it is offered only what the server carries.
TEST(GlxClients, GlxinfoListsWhatTheServerCarries) {
  const XServer server{{.numbers = {{Setting::ScreenWindowMode, 1}}}};
  // The variable makes Mesa send its GL calls to the server as GLX requests. Without it the
  // library may draw by itself, and the output would say nothing about this server.
  const CommandResult shown = server.Run("LIBGL_ALWAYS_INDIRECT=1 glxinfo");
  EXPECT_EQ(shown.status, 0) << shown.output;
  EXPECT_NE(shown.output.find("OpenGL version string: 1.1"), std::string::npos) << shown.output;
  EXPECT_NE(shown.output.find("server glx version string: 1.0\n"), std::string::npos) << shown.output;
  EXPECT_NE(shown.output.find("server glx vendor string: Vantorel\n"), std::string::npos) << shown.output;
  EXPECT_NE(shown.output.find("GL_EXT_texture_object"), std::string::npos) << shown.output;
  // An extension that the protocol here does not carry must not be offered, even if the GL below
  // has it.
  EXPECT_EQ(shown.output.find("GL_ARB_vertex_program"), std::string::npos) << shown.output;
}

// Mesa's library, rendering through the server, draws the three gears into their window.
TEST(GlxClients, GearsTurnInTheirWindow) {
  const XServer server{{.numbers = {{Setting::ScreenWindowMode, 1}}}};
  RawClient client = server.ConnectRaw();  // before the gears keep the server busy
  // The shell prints the process id of the gears, which the signals below need, and then waits so
  // that it lives as long as they do.
  const auto gears = server.StartClient("env LIBGL_ALWAYS_INDIRECT=1 glxgears & echo started $!; wait");
  ASSERT_TRUE(gears->WaitForOutput("started "));
  const std::string output = gears->Output();
  // The id starts after the 8 characters of the marker. The conversion stops at the first
  // character that is no digit, so later output does no harm.
  const std::string pid = std::to_string(std::stoi(output.substr(output.find("started ") + 8)));
  uint32_t window = 0;
  // The window appears some time after the process has started, so the search is repeated until it
  // is found.
  ASSERT_TRUE(Eventually([&] {
    const std::string shown = server.Run("xwininfo -name glxgears").output;
    const size_t id = shown.find("Window id: 0x");
    // The 11 characters skipped end just before 0x, which a conversion to base 16 accepts.
    if (id != std::string::npos) window = static_cast<uint32_t>(std::stoul(shown.substr(id + 11), nullptr, 16));
    return window != 0;
  }));
  // Held still, the gears leave the server to other clients: they would draw as fast as it can.
  const auto hold = [&](const char* signal) { server.Run(std::string("kill -") + signal + " " + pid); };
  hold("STOP");
  const XPacket geometry = client.Ask(XCB_GET_GEOMETRY, 0, client.Body().U32(window));
  hold("CONT");
  // The answer of GetGeometry has the width at byte 16 and the height at byte 18.
  const uint16_t width = geometry.U16(16);
  const uint16_t height = geometry.U16(18);
  // Pixels whose colour is mostly red, mostly green and mostly blue.
  std::array<int, 3> dominant{};
  EXPECT_TRUE(Eventually([&] {
    hold("STOP");
    const XPacket image = client.Ask(XCB_GET_IMAGE, XCB_IMAGE_FORMAT_Z_PIXMAP,
                                     client.Body().U32(window).I16(0).I16(0).U16(width).U16(height).U32(0xFFFFFFFF));
    hold("CONT");
    // Each try counts afresh; otherwise the pixels of several pictures would add up to the limit.
    dominant = {};
    // A pixel is 4 bytes, blue first, as a little-endian server stores it, and the fourth byte is
    // not used.
    for (size_t at = 32; at + 4 <= image.bytes.size(); at += 4) {
      const auto blue = static_cast<uint8_t>(image.bytes[at]);
      const auto green = static_cast<uint8_t>(image.bytes[at + 1]);
      const auto red = static_cast<uint8_t>(image.bytes[at + 2]);
      const std::array<uint8_t, 3> rgb{red, green, blue};
      // A colour counts when it is above 100 and more than twice each of the others: 200, 90, 40
      // counts as red, but 200, 110, 40 does not, because twice 110 is 220.
      for (size_t c = 0; c < rgb.size(); ++c)
        if (rgb[c] > 100 && rgb[c] > 2 * rgb[(c + 1) % 3] && rgb[c] > 2 * rgb[(c + 2) % 3]) ++dominant[c];
    }
    return std::ranges::all_of(dominant, [](int count) { return count > 500; });
  })) << dominant[0]
      << " " << dominant[1] << " " << dominant[2];
}

// The gears draw as fast as the server lets them, and still the other clients and newcomers are answered at once.
TEST(GlxClients, GearsLeaveTheServerToOthers) {
  // Far more than a fair share, and far less than the starved wait of tens of seconds.
  constexpr auto kFairWait = std::chrono::seconds{5};
  constexpr int kNewcomers = 3;
  const XServer server{{.numbers = {{Setting::ScreenWindowMode, 1}}}};
  // This client is connected before the gears start, so the test covers both one that was there
  // already and ones that have to get in.
  RawClient earlier = server.ConnectRaw();
  const auto gears = server.StartClient("env LIBGL_ALWAYS_INDIRECT=1 glxgears");
  // Their first count of frames comes after seconds of drawing.
  ASSERT_TRUE(gears->WaitForOutput("frames in")) << gears->Output();
  for (int round = 0; round < kNewcomers; ++round) {
    // The time covers connecting, the setup, and a round trip for each of the two clients, so one
    // slow step is enough to fail.
    const auto start = std::chrono::steady_clock::now();
    RawClient newcomer{server.Port(), base::ByteOrder::Little};
    EXPECT_TRUE(newcomer.SetUp().Accepted() && newcomer.RoundTrip()) << "newcomer " << round;
    EXPECT_TRUE(earlier.RoundTrip());
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_LT(waited, kFairWait) << "newcomer " << round << " waited " << waited.count() << " ms";
  }
  // No status means that the gears are still running. If they had ended, the short waits would
  // prove nothing about sharing the server.
  EXPECT_FALSE(gears->Status()) << gears->Output();
}

}  // namespace
}  // namespace testing
