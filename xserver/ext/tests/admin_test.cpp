// ZYV-ADMIN: settings by id, and shutting the server down.
#include "xserver/ext/tests/extension_client.h"

namespace testing {
namespace {

enum Minor : uint8_t {
  kSetString,
  kGetString,
  kSetNumeric,
  kGetNumeric,
  kShutDown,
  kNoEffect,
  kReload,
  kApply,
  kVersion
};

class Admin : public ExtensionTest {
 protected:
  // The length field tells the text's true size, and the text is padded to 4 bytes. The extra
  // words go after the padding, which makes the request longer than its text accounts for.
  XPacket SetString(uint16_t id, const std::string& text, int extraWords = 0) {
    base::ByteWriter body = client_.Body().U16(id).U16(static_cast<uint16_t>(text.size())).Text(text).Align(4);
    body.Zeros(4 * extraWords);
    return client_.CheckMinor(kSetString, body);
  }

  std::string GetString(uint16_t id) {
    // The reply has the text's length at byte 8 and the text itself after the 32 fixed bytes.
    const XPacket reply = client_.AskMinor(kGetString, client_.Body().U16(id).U16(0));
    return reply.Text(32, reply.U32(8));
  }

  ExtensionClient client_ = Connect("ZYV-ADMIN");
};

INSTANTIATE_TEST_SUITE_P(, Admin, kBothByteOrders);

TEST_P(Admin, ReadsAndWritesSettings) {
  const XPacket version = client_.AskMinor(kVersion, client_.Body());
  EXPECT_EQ(std::tuple(version.U8(1), version.U32(8), version.U32(12)), std::tuple(8, 1, 1));

  EXPECT_EQ(SetString(2111, "trace-5.trc").ErrorCode(), 0);
  EXPECT_EQ(GetString(2111), "trace-5.trc");
  // This look at the store does not go through client_, so the text must have been stored and not
  // merely echoed.
  EXPECT_EQ(XServer::Stored(2111), "trace-5.trc");
  EXPECT_EQ(SetString(2111, "").ErrorCode(), 0);
  EXPECT_EQ(GetString(2111), "");

  // Nothing waits for this request, but one connection's requests are handled in order, so the
  // question that follows sees the 7.
  client_.SendMinor(kSetNumeric, client_.Body().U16(1175).U16(7));
  const XPacket numeric = client_.AskMinor(kGetNumeric, client_.Body().U16(1175).U16(0));
  EXPECT_EQ(std::tuple(numeric.U16(8), numeric.U32(4)), std::tuple(7, 0));
  EXPECT_TRUE(client_.AskMinor(kReload, client_.Body()).IsReply());
}

TEST_P(Admin, ChecksLengthsAndIds) {
  // The ids and the 5 letters take 9 bytes, padded to 12; the extra word makes 16, which no longer
  // matches the text's length.
  EXPECT_EQ(SetString(2111, "abcde", 1).ErrorCode(), XCB_LENGTH);
  // Here the length claims 5 bytes of text and none follow.
  EXPECT_EQ(client_.CheckMinor(kSetString, client_.Body().U16(2111).U16(5)).ErrorCode(), XCB_LENGTH);
  EXPECT_EQ(client_.CheckMinor(kNoEffect, client_.Body().U16(2111).U16(5)).ErrorCode(), XCB_LENGTH);
  // One byte more than the 260 that the next check stores.
  EXPECT_EQ(SetString(2111, std::string(261, 'x')).ErrorCode(), XCB_LENGTH);
  // The longest text that the store keeps comes back whole.
  EXPECT_EQ(SetString(2111, std::string(260, 'y')).ErrorCode(), 0);
  EXPECT_EQ(GetString(2111), std::string(260, 'y'));
  EXPECT_EQ(SetString(1200, "x").ErrorValue(), 1200);
  // Setting 2111 holds text, so it is refused as a number.
  EXPECT_EQ(client_.CheckMinor(kSetNumeric, client_.Body().U16(2111).U16(1)).ErrorCode(), XCB_VALUE);
  EXPECT_EQ(client_.AskMinor(kGetNumeric, client_.Body().U16(3000).U16(0)).ErrorValue(), 3000);
  EXPECT_EQ(client_.CheckMinor(kApply, client_.Body().U16(5000).U16(1)).ErrorCode(), 0) << "changes nothing";
  // The opcodes end with kVersion at 8, so 9 is the first unknown one.
  EXPECT_EQ(client_.CheckMinor(9, client_.Body()).ErrorCode(), XCB_REQUEST);
}

TEST(AdminShutDown, EndsTheServerWithoutAsking) {
  XServer server;
  // The test ends its server, so it starts one of its own and does not share the suite's.
  ExtensionClient admin{server, base::ByteOrder::Little, "ZYV-ADMIN"};
  const XClient other = server.Connect();
  admin.SendMinor(kShutDown, admin.Body());
  WaitFor([&] { return server.Process().ExitCode().has_value(); }, "the server to end");
  // A client that had no part in the request loses its connection as well.
  EXPECT_FALSE(other.Sync());
}

}  // namespace
}  // namespace testing
