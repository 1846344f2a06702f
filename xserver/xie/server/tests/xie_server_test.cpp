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

TEST_P(XieServer, APhotoComesBackRepackedOneByteARequest) {
  constexpr uint8_t kPutClientData = 22;
  constexpr uint8_t kGetClientData = 23;
  constexpr uint16_t kImportClientPhoto = 2;
  constexpr uint16_t kExportClientPhoto = 31;
  constexpr uint16_t kUncompressedSingle = 2;
  constexpr uint32_t kFlo = 3;
  ExtensionClient client = Connect("XIE");
  const uint32_t space = client.NewId();
  client.SendMinor(kCreatePhotospace, client.Body().U32(space));
  base::ByteWriter flo = client.Body();
  flo.U32(space).U32(kFlo).U16(2).U8(1).U8(0);
  // 3 x 2 pixels of 4096 levels, both orders MSFirst, stride 12, no pad.
  flo.U16(kImportClientPhoto).U16(14).U8(0).U8(1).U16(0);
  flo.U32(3).U32(0).U32(0).U32(2).U32(0).U32(0).U32(4096).U32(0).U32(0);
  flo.U16(kUncompressedSingle).U16(2).U8(2).U8(2).U8(12).U8(0).U8(0).Zeros(3);
  // Out on 16-bit strides, both orders MSFirst, lines padded to bytes.
  flo.U16(kExportClientPhoto).U16(4).U16(1).U8(1).U8(0).U16(kUncompressedSingle).U16(1).U8(2).U8(2).U8(16).U8(1);
  client.SendMinor(kExecuteImmediate, flo);
  const uint8_t photo[] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x12};
  for (size_t i = 0; i < std::size(photo); ++i) {
    const bool final = i + 1 == std::size(photo);
    client.SendMinor(kPutClientData, client.Body().U32(space).U32(kFlo).U16(1).U8(final).U8(0).U32(1).U8(photo[i]));
  }
  const XPacket reply = client.AskMinor(kGetClientData, client.Body().U32(space).U32(kFlo).U32(64).U16(2).U8(0).U8(0));
  ASSERT_TRUE(reply.IsReply()) << int(reply.ErrorCode());
  EXPECT_EQ(reply.U8(1), 1) << "done";
  ASSERT_EQ(reply.U32(8), 12u);
  const uint8_t kExpected[] = {0x23, 0x01, 0x56, 0x04, 0x89, 0x07, 0xBC, 0x0A, 0xEF, 0x0D, 0x12, 0x00};
  for (size_t i = 0; i < std::size(kExpected); ++i) EXPECT_EQ(reply.U8(32 + i), kExpected[i]) << i;
  const XPacket done = client.Read();
  EXPECT_EQ(done.U8(0), client.Event(kPhotofloDone));
  EXPECT_EQ(done.U8(1), 1) << "outcome";
}

INSTANTIATE_TEST_SUITE_P(BothByteOrders, XieServer, kBothByteOrders);

}  // namespace
}  // namespace testing
