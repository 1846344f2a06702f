// What a replay sends for a trace file.
#include "xserver/companions/replay/replay_script.h"

#include <gtest/gtest.h>

#include "base/byte_writer.h"

namespace xserver::replay {
namespace {

TEST(ReplayScript, EachClientOpensAndSendsItsRequestsWithMovedIds) {
  base::ByteWriter file;
  file.U8(0).U8(7).U8(1).U8(5).U32(0);
  const auto record = [&](uint8_t connection, uint8_t type) { file.U8(connection).U8(type).U32(0); };
  record(3, 8);
  file.U8(2).U8(0).U16(4).U8('l').U8(0).U16(11).U16(0).U16(0).U16(0).U16(0);
  record(3, 5);
  file.U8(1).U8(0).U16(11).U16(0).U16(2);
  record(3, 5);
  file.U32(7).U32(0x00400000);
  record(3, 2);  // MapWindow of the client's window 0x00400001
  file.U16(1).U16(2).U8(8).U8(0).U16(2).U32(0x00400001);
  record(3, 2);  // a request that only its first four bytes were kept of
  file.U16(2).U16(1).U8(200).U8(0).U16(5);
  record(3, 1);  // the reply to the GetWindowAttributes that is not there; framing only
  file.U8(1).Zeros(31);
  trace::BytesInput input{file.View()};
  const ReplayScript script = ReadReplayScript(input);
  ASSERT_EQ(script.clients.size(), 1u);
  EXPECT_EQ(script.clients[0].idBase, 0x00400000u);
  ASSERT_EQ(script.steps.size(), 2u);
  EXPECT_TRUE(script.steps[0].opens);
  std::vector<uint8_t> request = script.steps[1].request;
  ASSERT_EQ(request.size(), 8u);
  MoveResourceIds(request, script.clients[0].idBase, 0x003FFFFF, 0x00600000);
  EXPECT_EQ(request, (std::vector<uint8_t>{8, 0, 2, 0, 0x01, 0x00, 0x60, 0x00}));
}

}  // namespace
}  // namespace xserver::replay
