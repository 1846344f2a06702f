// The resource requests, and the references by which a photoflo keeps a destroyed resource alive.
#include "xserver/xie/protocol/resources.h"

#include "xserver/xie/tests/fake_core.h"

namespace xserver::xie::testing {
namespace {

using Resources = XieTest;

// The code and id of the resource error that is the client's output.
std::pair<int, uint32_t> ResourceError(const CoreClient& client) {
  // An X error is 32 bytes: a type of 0, the code, a 16-bit sequence number that is skipped, the
  // id at offset 4, the minor opcode at 8 and the major at 10.
  base::ByteReader in = Output(client);
  EXPECT_EQ(in.U8(), 0);
  const uint8_t code = in.U8();
  in.Skip(2);
  const uint32_t id = in.U32();
  // The opcode is checked against the request still in the client's buffer, so this must run
  // before the client sends another one.
  EXPECT_EQ(in.U16(), client.request[1]) << "minor opcode";
  EXPECT_EQ(in.U8(), kMajor);
  EXPECT_EQ(client.output.size(), 32u);
  // Taking off the base gives the extension's own error number: 173 - 170 is 3, the photomap
  // error.
  return {code - kErrorBase, id};
}

TEST_P(Resources, CreateAndDestroyEachKind) {
  const struct {
    Minor create, destroy;
    int error;
  } kKinds[] = {{Minor::CreateColorList, Minor::DestroyColorList, 0},
                {Minor::CreateLUT, Minor::DestroyLUT, 1},
                {Minor::CreatePhotomap, Minor::DestroyPhotomap, 3},
                {Minor::CreateROI, Minor::DestroyROI, 5},
                {Minor::CreatePhotospace, Minor::DestroyPhotospace, 4}};
  for (const auto& [create, destroy, error] : kKinds) {
    // One id serves all five kinds, which works only because each round destroys what it created.
    const uint32_t id = IdOf(a_, 9);
    ASSERT_EQ(Send(a_, Request(a_, create).U32(id)), XStatus::Success);
    EXPECT_EQ(Send(a_, Request(a_, create).U32(id)), XStatus::BadIDChoice) << "in use";
    EXPECT_EQ(Send(a_, Request(a_, create).U32(IdOf(b_, 9))), XStatus::BadIDChoice) << "another's range";
    EXPECT_EQ(a_.errorValue, IdOf(b_, 9));
    ASSERT_EQ(Send(a_, Request(a_, destroy).U32(id)), XStatus::Success);
    EXPECT_TRUE(a_.output.empty());
    // A missing resource is not a bad status: the request succeeds and the error arrives in the
    // client's output.
    ASSERT_EQ(Send(a_, Request(a_, destroy).U32(id)), XStatus::Success);
    EXPECT_EQ(ResourceError(a_), std::pair(error, id));
  }
}

TEST_P(Resources, QueriesOfEmptyResources) {
  const uint32_t list = IdOf(a_, 1), map = IdOf(a_, 2);
  ASSERT_EQ(Send(a_, Request(a_, Minor::CreateColorList).U32(list)), XStatus::Success);
  ASSERT_EQ(Send(a_, Request(a_, Minor::QueryColorList).U32(list)), XStatus::Success);
  base::ByteReader in = Output(a_);
  // The field after these four bytes is the reply's length in 4-byte words beyond the first 32
  // bytes, so 0 means that no cell list follows.
  in.Skip(4);
  EXPECT_EQ(in.U32(), 0u) << "no cells";
  EXPECT_EQ(in.U32(), 0u) << "no colormap";
  EXPECT_EQ(a_.output.size(), 32u);
  ASSERT_EQ(Send(a_, Request(a_, Minor::PurgeColorList).U32(list)), XStatus::Success);
  // The 32 bytes of the query's reply are gone by now, so an empty output shows that the purge
  // itself wrote nothing.
  EXPECT_TRUE(a_.output.empty());

  ASSERT_EQ(Send(a_, Request(a_, Minor::CreatePhotomap).U32(map)), XStatus::Success);
  ASSERT_EQ(Send(a_, Request(a_, Minor::QueryPhotomap).U32(map)), XStatus::Success);
  in = Output(a_);
  EXPECT_EQ(in.U8(), 1);
  EXPECT_EQ(in.U8(), 0) << "not populated";
  in.Skip(2);
  // Four extra words make the reply 32 + 4 * 4 = 48 bytes long.
  EXPECT_EQ(in.U32(), 4u);
  EXPECT_EQ(a_.output.size(), 48u);
  for (size_t i = 8; i < 48; ++i) EXPECT_EQ(a_.output[i], 0) << i;

  // The id is in use, but for a colour list; lookups go by id and kind, so it counts as a missing
  // photomap.
  ASSERT_EQ(Send(a_, Request(a_, Minor::QueryPhotomap).U32(list)), XStatus::Success);
  EXPECT_EQ(ResourceError(a_), std::pair(3, list));
}

TEST_P(Resources, AHeldResourceOutlivesItsDestroyRequest) {
  const uint32_t id = IdOf(a_, 3);
  ASSERT_EQ(Send(a_, Request(a_, Minor::CreateLUT).U32(id)), XStatus::Success);
  // The pointer has to be fetched before the destroy request, as the id no longer leads to the LUT
  // after it.
  auto* lut = static_cast<LUTRec*>(core_.LookupResource(id, ResourceKind::LUT));
  ++lut->refCount;  // as an element's prepare step takes it
  ASSERT_EQ(Send(a_, Request(a_, Minor::DestroyLUT).U32(id)), XStatus::Success);
  EXPECT_EQ(core_.LookupResource(id, ResourceKind::LUT), nullptr) << "the id is free at once";
  ASSERT_EQ(Send(a_, Request(a_, Minor::CreateLUT).U32(id)), XStatus::Success);
  auto* second = core_.LookupResource(id, ResourceKind::LUT);
  // The old LUT's last reference goes while its id already names the second one, so the release
  // must not free by id.
  ReleaseReference(ResourceKind::LUT, id, lut->refCount, lut);
  EXPECT_EQ(core_.LookupResource(id, ResourceKind::LUT), second) << "the new LUT is untouched";
}

INSTANTIATE_TEST_SUITE_P(BothByteOrders, Resources, ::testing::Bool());

}  // namespace
}  // namespace xserver::xie::testing
