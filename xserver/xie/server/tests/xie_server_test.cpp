// The image extension in the running server, through a raw client of either byte order.
#include "xserver/ext/tests/extension_client.h"

namespace testing {
namespace {

constexpr uint8_t kQueryImageExtension = 1;
constexpr uint8_t kQueryTechniques = 2;
constexpr uint8_t kCreatePhotospace = 14;
constexpr uint8_t kExecuteImmediate = 16;
constexpr uint8_t kCreatePhotoflo = 17;
constexpr uint8_t kFloErrorCode = 6;
constexpr uint8_t kPhotofloDone = 4;
constexpr uint8_t kFloLength = 10;

using XieServer = ExtensionTest;

TEST_P(XieServer, AnswersQueryImageExtension) {
  ExtensionClient client = Connect("XIE");
  const XPacket reply = client.AskMinor(kQueryImageExtension, client.Body().U16(5).U16(0));
  ASSERT_TRUE(reply.IsReply());
  EXPECT_EQ(reply.U32(4), 4u);
  EXPECT_EQ(reply.U16(8), 5);
  EXPECT_EQ(reply.U16(10), 0);
  EXPECT_EQ(reply.U8(12), 1);
  EXPECT_EQ(reply.U8(13), 2);
  EXPECT_EQ(reply.U16(14), 24);
  EXPECT_EQ(static_cast<int32_t>(reply.U32(16)), 128);
  EXPECT_EQ(static_cast<int32_t>(reply.U32(20)), -126);
  ASSERT_EQ(reply.bytes.size(), 48u);
  const uint32_t kLevels[] = {2, 256, 65536, 16777216};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(reply.U32(32 + 4 * i), kLevels[i]);
}

TEST_P(XieServer, ListsTechniquesAndRefusesWhatItDoesNotKnow) {
  ExtensionClient client = Connect("XIE");
  const struct {
    uint8_t group;
    uint16_t count;
    uint32_t words;
  } kGroups[] = {{0, 6, 27}, {1, 41, 199}, {12, 8, 45}};
  for (const auto& [group, count, words] : kGroups) {
    const XPacket reply = client.AskMinor(kQueryTechniques, client.Body().U8(group).Zeros(3));
    ASSERT_TRUE(reply.IsReply()) << int(group);
    EXPECT_EQ(reply.U32(4), words);
    EXPECT_EQ(reply.U16(8), count);
    EXPECT_EQ(reply.bytes.size(), 32 + 4 * size_t{words});
  }
  EXPECT_EQ(client.AskMinor(kQueryTechniques, client.Body().U8(3).Zeros(3)).ErrorCode(), XCB_VALUE);
  EXPECT_EQ(client.CheckMinor(27, client.Body()).ErrorCode(), XCB_REQUEST);
  EXPECT_TRUE(client.RoundTrip());
}

TEST_P(XieServer, SendsPhotofloErrorsAndEvents) {
  ExtensionClient client = Connect("XIE");
  const XPacket error =
      client.CheckMinor(kCreatePhotoflo, client.Body().U32(client.NewId()).U16(1).U16(0).U16(27).U16(0));
  EXPECT_EQ(error.ErrorCode(), client.Error(kFloErrorCode));
  EXPECT_EQ(error.U8(11), kFloLength);
  EXPECT_EQ(error.U16(16), 1) << "phototag";

  const uint32_t space = client.NewId();
  client.SendMinor(kCreatePhotospace, client.Body().U32(space));
  client.SendMinor(kExecuteImmediate, client.Body().U32(space).U32(9).U16(0).U8(1).U8(0));
  const XPacket done = client.Read();
  EXPECT_EQ(done.U8(0), client.Event(kPhotofloDone));
  EXPECT_EQ(done.U8(1), 1) << "outcome";
  EXPECT_EQ(done.U32(8), space);
  EXPECT_EQ(done.U32(12), 9u);
}

INSTANTIATE_TEST_SUITE_P(BothByteOrders, XieServer, kBothByteOrders);

}  // namespace
}  // namespace testing
