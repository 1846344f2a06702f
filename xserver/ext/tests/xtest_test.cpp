#include "xserver/ext/tests/extension_client.h"

namespace testing {
namespace {

enum Minor : uint8_t { kVersion, kCompareCursor, kFakeInput };

class XTest : public ExtensionTest {
 protected:
  base::ByteWriter Input(uint8_t type, uint8_t detail, uint32_t delay = 0, int16_t x = 0, int16_t y = 0) const {
    return client_.Body().U8(type).U8(detail).U16(0).U32(delay).Zeros(12).I16(x).I16(y).Zeros(8);
  }

  std::pair<int, int> Pointer() {
    const XPacket reply = client_.Ask(XCB_QUERY_POINTER, 0, client_.Body().U32(client_.Root()));
    return {reply.U16(16), reply.U16(18)};
  }

  ExtensionClient client_ = Connect("XTEST");
};

INSTANTIATE_TEST_SUITE_P(, XTest, kBothByteOrders);

TEST_P(XTest, ADelayedKeyReachesTheFocusAndCountsAsOneRequest) {
  const uint32_t window =
      client_.CreateWindow(client_.Root(), 50, 50, 0, XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE);
  client_.Send(XCB_MAP_WINDOW, 0, client_.Body().U32(window));
  client_.Send(XCB_SET_INPUT_FOCUS, 0, client_.Body().U32(window).U32(0));
  const XPacket before = client_.AskMinor(kVersion, client_.Body().U32(0));
  EXPECT_EQ(std::pair(before.U8(1), before.U16(8)), (std::pair<uint8_t, uint16_t>(2, 1)));

  client_.SendMinor(kFakeInput, Input(XCB_KEY_PRESS, 38));
  client_.SendMinor(kFakeInput, Input(XCB_KEY_RELEASE, 38, 300));
  client_.Send(XCB_GET_INPUT_FOCUS);
  const XPacket press = client_.Read();
  EXPECT_EQ(std::tuple(press.U8(0), press.U8(1), press.U32(12)), std::tuple(XCB_KEY_PRESS, 38, window));
  const XPacket release = client_.Read();
  EXPECT_EQ(release.U8(0), XCB_KEY_RELEASE);
  EXPECT_GE(release.U32(4) - press.U32(4), 300);
  EXPECT_EQ(client_.Read().Sequence(), before.Sequence() + 3);
}

TEST_P(XTest, MovesThePointerWithinTheScreen) {
  client_.SendMinor(kFakeInput, Input(XCB_MOTION_NOTIFY, 0, 0, 100, 80));
  EXPECT_EQ(Pointer(), std::pair(100, 80));
  client_.SendMinor(kFakeInput, Input(XCB_MOTION_NOTIFY, 1, 0, 5, -3000));
  EXPECT_EQ(Pointer(), std::pair(105, 0));
}

TEST_P(XTest, ChecksItsRequests) {
  const std::array<uint8_t, 3> kBadValues[] = {
      {XCB_EXPOSE, 0, XCB_EXPOSE}, {XCB_KEY_PRESS, 7, 7}, {XCB_BUTTON_PRESS, 200, 200}, {XCB_MOTION_NOTIFY, 2, 2}};
  for (const auto& [type, detail, value] : kBadValues)
    EXPECT_EQ(client_.CheckMinor(kFakeInput, Input(type, detail)).ErrorValue(), value);
  EXPECT_EQ(client_.CheckMinor(kFakeInput, Input(XCB_KEY_PRESS, 38).Zeros(32)).ErrorCode(), XCB_LENGTH);

  const auto compare = [&](uint32_t window, uint32_t cursor) {
    return client_.AskMinor(kCompareCursor, client_.Body().U32(window).U32(cursor));
  };
  EXPECT_EQ(compare(client_.CreateWindow(client_.Root(), 9, 9, 0), 0).U8(1), 1);
  EXPECT_EQ(compare(client_.Root(), 0).U8(1), 0);
  EXPECT_EQ(compare(client_.Root(), 99).ErrorCode(), XCB_CURSOR);
}

}  // namespace
}  // namespace testing
