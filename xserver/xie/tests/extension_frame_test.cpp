// The frame seen by a client: QueryImageExtension, QueryTechniques and dispatch, in both byte orders.
#include <string>

#include "xserver/xie/protocol/techniques.h"
#include "xserver/xie/tests/fake_core.h"

namespace xserver::xie::testing {
namespace {

using ExtensionFrame = XieTest;

// Whichever version the client asks for, the answer is 5.0. The reply is 32 bytes and 4 more
// words, the four levels at its end, and the final check makes sure that nothing follows them.
TEST_P(ExtensionFrame, QueryImageExtensionGivesTheVersionAndTheLevels) {
  for (const auto [major, minor] : {std::pair{5, 0}, {4, 0}, {5, 1}}) {
    ASSERT_EQ(Send(a_, Request(a_, Minor::QueryImageExtension).U16(major).U16(minor)), XStatus::Success);
    base::ByteReader in = Output(a_);
    EXPECT_EQ(in.U8(), 1);
    in.Skip(1);
    EXPECT_EQ(in.U16(), a_.sequence);
    EXPECT_EQ(in.U32(), 4u);
    EXPECT_EQ(in.U16(), 5);
    EXPECT_EQ(in.U16(), 0);
    EXPECT_EQ(in.U8(), 1);  // full service
    EXPECT_EQ(in.U8(), 2);  // arbitrary alignment
    EXPECT_EQ(in.U16(), 24);
    EXPECT_EQ(in.I32(), 128);
    EXPECT_EQ(in.I32(), -126);
    in.Skip(8);
    for (uint32_t levels : {2u, 256u, 65536u, 16777216u}) EXPECT_EQ(in.U32(), levels);
    EXPECT_TRUE(in && in.AtEnd());
  }
}

// The requests are an unknown opcode twice, one word too many, a missing id and an immediate
// photoflo cut off after two words. For a client of the other byte order the refusal may already
// come from the swapping step, and it must be the same status.
TEST_P(ExtensionFrame, RefusesUnknownMinorOpcodesAndWrongLengths) {
  EXPECT_EQ(Send(a_, Request(a_, Minor{27})), XStatus::BadRequest);
  EXPECT_EQ(Send(a_, Request(a_, Minor{0})), XStatus::BadRequest);
  EXPECT_EQ(Send(a_, Request(a_, Minor::QueryImageExtension).U16(5).U16(0).U32(0)), XStatus::BadLength);
  EXPECT_EQ(Send(a_, Request(a_, Minor::CreateLUT)), XStatus::BadLength);
  EXPECT_EQ(Send(a_, Request(a_, Minor::ExecuteImmediate).U32(0).U32(0)), XStatus::BadLength);
  EXPECT_TRUE(a_.output.empty());
}

TEST_P(ExtensionFrame, ARequestBeforeQueryImageExtensionGetsTheClientAState) {
  EXPECT_EQ(Send(a_, Request(a_, Minor::CreateROI).U32(IdOf(a_, 1))), XStatus::Success);
  EXPECT_EQ(Send(a_, Request(a_, Minor::DestroyROI).U32(IdOf(a_, 1))), XStatus::Success);
  EXPECT_TRUE(a_.output.empty());
}

struct TechniqueEntry {
  uint8_t needsParam, group;
  uint16_t number;
  std::string name;
};

// Reads the last reply, gives its extra length in `words` and returns the entries in order. An
// entry is 8 bytes and the name padded to 4, so "NONE" takes 12 bytes and "ALLOC-ALL" 20. The
// caller must have sent QueryTechniques just before.
std::vector<TechniqueEntry> ReadTechniques(const CoreClient& client, uint32_t& words) {
  base::ByteReader in = Output(client);
  in.Skip(4);
  words = in.U32();
  const uint16_t count = in.U16();
  in.Skip(22);
  std::vector<TechniqueEntry> entries;
  for (int i = 0; i < count; ++i) {
    TechniqueEntry entry;
    entry.needsParam = in.U8();
    entry.group = in.U8();
    entry.number = in.U16();
    EXPECT_EQ(in.U8(), 128);
    const uint8_t length = in.U8();
    in.Skip(2);
    entry.name = std::string(in.Text(length));
    in.Align(4);
    entries.push_back(entry);
  }
  EXPECT_TRUE(in && in.AtEnd()) << "the entries fill the reply";
  return entries;
}

TEST_P(ExtensionFrame, QueryTechniquesListsGroups) {
  const struct {
    uint8_t selector;
    size_t count;
    uint32_t words;
  } kCases[] = {{0, 6, 27}, {1, 41, 199}, {12, 8, 45}, {24, 2, 8}};
  for (const auto& [selector, count, words] : kCases) {
    ASSERT_EQ(Send(a_, Request(a_, Minor::QueryTechniques).U8(selector)), XStatus::Success);
    uint32_t replyWords = 0;
    const auto entries = ReadTechniques(a_, replyWords);
    EXPECT_EQ(entries.size(), count) << int(selector);
    EXPECT_EQ(replyWords, words) << int(selector);
    EXPECT_EQ(a_.output.size(), 32 + 4 * size_t{words});
  }
  // Asked again because the loop above has left the reply to its last selector in the output.
  ASSERT_EQ(Send(a_, Request(a_, Minor::QueryTechniques).U8(0)), XStatus::Success);
  uint32_t words = 0;
  const auto defaults = ReadTechniques(a_, words);
  const char* kDefaults[] = {"ALLOC-ALL", "CONSTANT", "ERROR-DIFFUSION", "NONE", "NEAREST-NEIGHBOR", "NONE"};
  for (size_t i = 0; i < defaults.size(); ++i) EXPECT_EQ(defaults[i].name, kDefaults[i]);
  EXPECT_EQ(defaults[0].needsParam, 1);
  EXPECT_EQ(defaults[4].group, 20);
  EXPECT_EQ(defaults[4].number, 12);

  EXPECT_EQ(Send(a_, Request(a_, Minor::QueryTechniques).U8(3)), XStatus::BadValue);
  EXPECT_TRUE(a_.output.empty());
}

// A reply reaches the trace in two parts, the fixed 32 bytes and the padded data, and both are in
// the server's byte order even if the client's is the other.
TEST_P(ExtensionFrame, TheTraceGetsWhatTheClientGetsInTheServersByteOrder) {
  core_.tracing = true;
  ASSERT_EQ(Send(a_, Request(a_, Minor::QueryImageExtension).U16(5).U16(0)), XStatus::Success);
  ASSERT_EQ(core_.traced.size(), 2u);
  EXPECT_EQ(core_.traced[0].first, TracedAs::Reply);
  EXPECT_EQ(core_.traced[1].first, TracedAs::ReplyDataPadded);
  base::ByteReader reply{core_.traced[0].second};
  reply.Skip(8);
  EXPECT_EQ(reply.U16(), 5) << "the server's order";
  base::ByteReader levels{core_.traced[1].second};
  EXPECT_EQ(levels.U32(), 2u);
  std::vector<uint8_t> wire = core_.traced[0].second;
  wire.insert(wire.end(), core_.traced[1].second.begin(), core_.traced[1].second.end());
  // For a client of the server's own order the two parts joined must be byte for byte what was
  // sent. For a swapped client they differ, so nothing is compared.
  if (!a_.swapped) EXPECT_EQ(wire, a_.output);

  core_.traced.clear();
  // No LUT with this id exists. The dispatch still returns Success, and the error goes out as one
  // packet, with the bad id at byte 4.
  ASSERT_EQ(Send(a_, Request(a_, Minor::DestroyLUT).U32(IdOf(a_, 5))), XStatus::Success);
  ASSERT_EQ(core_.traced.size(), 1u);
  EXPECT_EQ(core_.traced[0].first, TracedAs::Packet);
  EXPECT_EQ(base::ByteReader(std::span(core_.traced[0].second).subspan(4)).U32(), IdOf(a_, 5));
}

TEST_P(ExtensionFrame, ResetReportsRecordsStillAlive) {
  ASSERT_EQ(Send(a_, Request(a_, Minor::CreateLUT).U32(IdOf(a_, 7))), XStatus::Success);
  XieReset();
  ASSERT_EQ(core_.warnings.size(), 1u);
  EXPECT_EQ(core_.warnings[0], "XieReset: 1 allocs still outstanding.\n");
  // Frees the LUT that the first reset only reported. The second reset must then be silent, and
  // TearDown needs the count of records back at its starting value.
  core_.FreeResourcesOf(a_.index);
  core_.warnings.clear();
  XieReset();
  EXPECT_TRUE(core_.warnings.empty());
}

INSTANTIATE_TEST_SUITE_P(BothByteOrders, ExtensionFrame, ::testing::Bool());

}  // namespace
}  // namespace xserver::xie::testing
