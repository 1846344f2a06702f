/*
 * Checks how the server combines, moves, reports and removes window shapes, by sending raw SHAPE
 * requests and reading the shapes back as rectangles. The parameterized tests build their requests
 * on a common head, change a window's shape through the fixture's connection and compare what the
 * server then returns. Further connections are opened where events go to other clients, and there
 * the window must exist in the server before they name it. A last test runs a real shaped program
 * against a server of its own.
 */
#include "xserver/ext/tests/extension_client.h"

namespace testing {
namespace {

// Sent by position as the minor opcode, 0 to 8; the test of bad requests uses 9 as the first
// unknown one.
enum Minor : uint8_t { kVersion, kRectangles, kMask, kCombine, kOffset, kExtents, kSelect, kSelected, kGetRectangles };
// Sent by position, 0 to 4; 5 is the first value refused.
enum Operation : uint8_t { kSet, kUnion, kIntersect, kSubtract, kInvert };
enum Kind : uint8_t { kBounding, kClip };

using Rects = std::vector<std::array<int, 4>>;

class Shape : public ExtensionTest {
 protected:
  // The 12 bytes with which kRectangles, kMask and kCombine all begin. The third byte depends on
  // the request: the ordering for kRectangles, the source's kind for kCombine, 0 for kMask. The
  // offset moves along x; y stays 0.
  base::ByteWriter Head(uint32_t window, uint8_t operation, uint8_t kind, uint8_t third = 0, int16_t offset = 0) const {
    return client_.Body().U8(operation).U8(kind).U8(third).U8(0).U32(window).I16(offset).I16(0);
  }

  // Works on the bounding shape. An empty list is valid and sends the head alone.
  XPacket Apply(uint32_t window, uint8_t operation, const Rects& rects, uint8_t ordering = 0) {
    base::ByteWriter body = Head(window, operation, kBounding, ordering);
    for (const auto& rect : rects) body.I16(rect[0]).I16(rect[1]).I16(rect[2]).I16(rect[3]);
    return client_.CheckMinor(kRectangles, body);
  }

  Rects Get(uint32_t window, uint8_t kind = kBounding) {
    const XPacket reply = client_.AskMinor(kGetRectangles, client_.Body().U32(window).U8(kind));
    Rects rects(reply.U32(8));
    base::ByteReader in = reply.At(32);
    // Values in braces are evaluated from left to right, so the four reads yield x, y, width and
    // height in the order of the reply.
    for (auto& rect : rects) rect = {in.I16(), in.I16(), in.I16(), in.I16()};
    return rects;
  }

  // The border of 2 counts in the bounding shape: an unshaped window of 100 by 50 reads as -2, -2,
  // 104, 54.
  uint32_t NewWindow() { return client_.CreateWindow(client_.Root(), 100, 50, 2); }

  ExtensionClient client_ = Connect("SHAPE");
};

INSTANTIATE_TEST_SUITE_P(, Shape, kBothByteOrders);

TEST_P(Shape, CombinesWithShapedAndUnshapedWindows) {
  const Rects whole = {{-2, -2, 104, 54}};
  const Rects source = {{10, -2, 200, 54}};
  const struct {
    Operation operation;
    Rects onUnshaped;
    Rects onShaped;        // whose shape is 0, -2, 20, 54
    Rects noneOnUnshaped;  // a mask of None
  } kCases[] = {{kSet, source, source, whole},
                {kUnion, whole, {{0, -2, 210, 54}}, whole},
                {kIntersect, source, {{10, -2, 10, 54}}, whole},
                {kSubtract, {{-2, -2, 12, 54}}, {{0, -2, 10, 54}}, whole},
                {kInvert, {}, {{20, -2, 190, 54}}, {}}};
  // An unshaped window mostly acts as if it had no limits: intersecting gives the source uncut, a
  // union leaves it unshaped, inverting leaves nothing. Subtracting starts from its real outline,
  // -2 to 102, and leaves -2 to 10, a width of 12. On the shape from 0 to 20, a source from 10 to
  // 210 intersects in 10 to 20.
  for (const auto& [operation, onUnshaped, onShaped, noneOnUnshaped] : kCases) {
    const uint32_t window = NewWindow();
    Apply(window, operation, source);
    EXPECT_EQ(Get(window), onUnshaped) << operation;
    Apply(window, kSet, {{0, -2, 20, 54}});
    Apply(window, operation, source);
    EXPECT_EQ(Get(window), onShaped) << operation;
    // With no mask a shaped window loses its shape whatever the operation. The second request
    // meets an unshaped window, where kInvert alone leaves it empty.
    client_.SendMinor(kMask, Head(window, operation, kBounding).U32(0));
    EXPECT_EQ(Get(window), whole) << operation;
    client_.SendMinor(kMask, Head(window, operation, kBounding).U32(0));
    EXPECT_EQ(Get(window), noneOnUnshaped) << operation;
  }

  const uint32_t window = NewWindow();
  // The clip shape is taken from another window's outline, -2, -2, 104, 54. The offset of 5 brings
  // it to 3, -2, and the move by 1, 7 to 4, 5.
  client_.SendMinor(kCombine, Head(window, kSet, kClip, kBounding, 5).U32(NewWindow()));
  client_.SendMinor(kOffset, client_.Body().U8(kClip).Zeros(3).U32(window).I16(1).I16(7));
  EXPECT_EQ(Get(window, kClip), (Rects{{4, 5, 104, 54}}));
  const XPacket extents = client_.AskMinor(kExtents, client_.Body().U32(window));
  // The bounding shape is still unset and the clip shape set, hence 0 and 1; then come the
  // bounding width and the clip's y.
  EXPECT_EQ(std::tuple(extents.U8(8), extents.U8(9), extents.U16(16), extents.U16(22)), std::tuple(0, 1, 104, 5));
}

TEST_P(Shape, RefusesBadRequestsButIgnoresTheRoot) {
  const uint32_t window = NewWindow();
  EXPECT_EQ(client_.AskMinor(kVersion, client_.Body()).U16(8), 1);
  EXPECT_EQ(Apply(window, 5, {}).ErrorValue(), 5);
  // The same bad operation passes on the root, so the root is set aside before the operation is
  // looked at.
  EXPECT_EQ(Apply(client_.Root(), 5, {}).ErrorCode(), 0);
  // Ordering 3 promises rectangles sorted by y, and 9 before 0 breaks that.
  EXPECT_EQ(Apply(window, kSet, {{0, 9, 1, 1}, {0, 0, 1, 1}}, 3).ErrorCode(), XCB_MATCH);
  // One word is half a rectangle, which takes 8 bytes.
  EXPECT_EQ(client_.CheckMinor(kRectangles, Head(window, kSet, kClip).U32(0)).ErrorCode(), XCB_LENGTH);
  EXPECT_EQ(client_.CheckMinor(kMask, Head(window, kSet, 2).U32(0)).ErrorCode(), XCB_VALUE);
  EXPECT_EQ(client_.CheckMinor(kMask, Head(window, kSet, kClip).U32(window)).ErrorCode(), XCB_PIXMAP);
  EXPECT_EQ(client_.CheckMinor(9, client_.Body()).ErrorCode(), XCB_REQUEST);
}

TEST_P(Shape, NotifiesTheClientsThatStaySelected) {
  const uint32_t window = NewWindow();
  // The window must be known to the server before the other connections select on it.
  ASSERT_TRUE(client_.RoundTrip());
  const auto select = [window](ExtensionClient& client, bool on) {
    client.CheckMinor(kSelect, client.Body().U32(window).U8(on));
  };
  ExtensionClient watcher = Connect("SHAPE");
  ExtensionClient leaver = Connect("SHAPE");
  // The watcher selects twice but must get one event per change: its second read below has to be
  // the clip change.
  for (ExtensionClient* client : {&watcher, &watcher, &client_, &leaver}) select(*client, true);
  select(client_, false);
  leaver.Connection().Close();
  EXPECT_EQ(client_.AskMinor(kSelected, client_.Body().U32(window)).U8(1), 0);

  Apply(window, kSet, {{1, 2, 3, 4}});
  client_.SendMinor(kMask, Head(window, kSet, kClip).U32(0));
  const XPacket shaped = watcher.Read();
  EXPECT_EQ(std::tuple(shaped.U8(0), shaped.U32(4), shaped.U16(14), shaped.U8(20)),
            std::tuple(watcher.Event(0), window, 4, 1));
  const XPacket unshaped = watcher.Read();
  // The clip outline leaves out the border, so its width is 100 and not 104. The event comes
  // although the window had no clip shape to lose.
  EXPECT_EQ(std::tuple(unshaped.U8(1), unshaped.U16(12), unshaped.U8(20)), std::tuple(kClip, 100, 0));
  EXPECT_EQ(client_.Check(XCB_DESTROY_WINDOW, 0, client_.Body().U32(window)).ErrorCode(), 0);
}

TEST(ShapedClient, XeyesHasAShape) {
  const XServer server;
  const auto eyes = server.StartClient("xeyes");
  // The program starts on its own time, so the query is repeated until its window is there and
  // shaped.
  EXPECT_TRUE(Eventually([&] {
    return server.Run("xwininfo -shape -name xeyes").output.find("Window shape extents") != std::string::npos;
  }));
}

}  // namespace
}  // namespace testing
