// BIG-REQUESTS and MIT-SUNDRY-NONSTANDARD.
#include "xserver/ext/tests/extension_client.h"

namespace testing {
namespace {

class ClientModes : public ExtensionTest {};

INSTANTIATE_TEST_SUITE_P(, ClientModes, kBothByteOrders);

TEST_P(ClientModes, ABigRequestIsReadOnceEnabled) {
  constexpr uint32_t kUnits = 300'000;
  ExtensionClient client = Connect("BIG-REQUESTS");
  const XPacket enabled = client.AskMinor(0, client.Body());
  EXPECT_EQ(enabled.U32(8), 1'048'575);
  // A length of 0 in the 16-bit field says that the real one follows in 32 bits. 300,000 units are
  // far more than the 65,535 of the short field; the first two hold the header and the long
  // length, so (300,000 - 2) * 4 zero bytes remain.
  client.SendBytes(client.Body().U8(XCB_NO_OPERATION).U8(0).U16(0).U32(kUnits).Zeros((kUnits - 2) * 4).View());
  client.Send(XCB_GET_INPUT_FOCUS);
  const XPacket next = client.Read();
  EXPECT_TRUE(next.IsReply());
  // The no-operation and the focus request make exactly two more. Had the zeros been read as
  // requests of their own, the number would be higher.
  EXPECT_EQ(next.Sequence(), enabled.Sequence() + 2);
}

TEST_P(ClientModes, TheBugModeHoldsForEveryone) {
  ExtensionClient setter = Connect("MIT-SUNDRY-NONSTANDARD");
  ExtensionClient getter = Connect("MIT-SUNDRY-NONSTANDARD");
  for (const uint8_t mode : {1, 0}) {
    setter.CheckMinor(0, setter.Body().U8(mode));
    // A mode of 2 is refused, and the getter then finds the mode from before the refusal. The loop
    // ends with 0, so the shared server is left with the mode off.
    EXPECT_EQ(setter.CheckMinor(0, setter.Body().U8(2)).ErrorValue(), 2);
    EXPECT_EQ(getter.AskMinor(1, getter.Body()).U8(1), mode);
  }
}

}  // namespace
}  // namespace testing
