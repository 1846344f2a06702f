// Data through a running photoflo: client bytes into an import, lines through a process element,
// bytes out of a client export, with the strip manager and the scheduler between them.
#include "xserver/xie/tests/fake_core.h"
#include "xserver/xie/tests/stand_in_elements.h"

namespace xserver::xie::testing {
namespace {

class DataFlow : public XieTest {
 protected:
  void SetUp() override {
    XieTest::SetUp();
    saved_ = elementTable;
    InstallFlowStandIns();
  }
  void TearDown() override {
    XieTest::TearDown();
    elementTable = saved_;
    // Read after the base class's teardown, so every test here also fails if strips are still
    // counted once its clients and photoflos have been torn down.
    EXPECT_EQ(xieStripCount, 0);
    EXPECT_EQ(xieStripBytes, 0);
  }

  XStatus Put(CoreClient& client, uint32_t id, std::span<const uint8_t> bytes, bool final) {
    base::ByteWriter out = Request(client, Minor::PutClientData);
    out.U32(0).U32(id).U16(1).U8(final).U8(0).U32(static_cast<uint32_t>(bytes.size())).Bytes(bytes);
    return Send(client, std::move(out));
  }
  // The bytes of a GetClientData reply, and its state.
  std::pair<std::vector<uint8_t>, int> Get(CoreClient& client, uint32_t id, uint32_t max, uint16_t tag = 3,
                                           bool terminate = false) {
    base::ByteWriter out = Request(client, Minor::GetClientData);
    // EXPECT and not ASSERT, since GoogleTest's ASSERT macros return without a value and this
    // helper returns one.
    EXPECT_EQ(Send(client, std::move(out.U32(0).U32(id).U32(max).U16(tag).U8(terminate).U8(0))), XStatus::Success);
    base::ByteReader in = Output(client);
    EXPECT_EQ(in.U8(), 1) << "a reply";
    const int state = in.U8();
    // The sequence number and the length are passed over. With the 20 bytes skipped below this
    // makes the fixed 32 bytes of an X reply: 1 + 1 + 6 + 4 + 20. The data follow.
    in.Skip(6);
    const uint32_t count = in.U32();
    in.Skip(20);
    const base::ByteSpan bytes = in.Bytes(count);
    // The bytes are copied into a vector, so a test can keep them while it sends further requests.
    return {{bytes.begin(), bytes.end()}, state};
  }

 private:
  decltype(elementTable) saved_{};
};

TEST_P(DataFlow, ClientBytesComeBackThroughTheElements) {
  const uint32_t id = IdOf(a_, 1);
  base::ByteWriter out = Request(a_, Minor::CreatePhotoflo);
  out.U32(id).U16(3).U16(0);
  // Each element takes 8 bytes, hence the length of 2 four-byte words. Source 0 stands for none,
  // as an import has no element before it.
  for (const auto [type, source] : {std::pair{kFlowImport, 0}, {kFlowInvert, 1}, {kFlowExport, 2}})
    out.U16(type).U16(2).U16(static_cast<uint16_t>(source)).U16(0);
  ASSERT_EQ(Send(a_, std::move(out)), XStatus::Success);
  ASSERT_TRUE(a_.output.empty());
  // The last byte asks for a PhotofloDone event. Executions that pass 0 send none, which matters
  // where a test counts the bytes of output.
  ASSERT_EQ(Send(a_, Request(a_, Minor::ExecutePhotoflo).U32(id).U8(1)), XStatus::Success);
  ASSERT_TRUE(a_.output.empty()) << "waiting for data";

  // One byte a request: lines are put together from strips of client data that each request
  // leaves behind.
  const uint8_t image[kFlowWidth * kFlowHeight] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  // Stops one short, at index 10: the twelfth byte is held back so that it can carry the final
  // flag.
  for (uint32_t i = 0; i + 1 < std::size(image); ++i) {
    ASSERT_EQ(Put(b_, id, {&image[i], 1}, false), XStatus::Success);
    ASSERT_TRUE(b_.output.empty()) << i;
  }
  // The lines fit one strip, which goes on only when it is complete.
  auto [first, state] = Get(b_, id, 4);
  EXPECT_TRUE(first.empty());
  EXPECT_EQ(state, 3) << "nothing yet, more to come";
  ASSERT_EQ(Put(b_, id, {&image[11], 1}, true), XStatus::Success);
  auto [some, more] = Get(b_, id, 4);
  // The invert element gives 255 minus each value, so 0, 1, 2, 3 come out as 255, 254, 253, 252.
  // Eight bytes are left, hence state 2.
  EXPECT_EQ(some, (std::vector<uint8_t>{255, 254, 253, 252}));
  EXPECT_EQ(more, 2) << "more is ready";

  std::vector<uint8_t> rest;
  while (true) {
    auto [bytes, now] = Get(b_, id, 64);
    rest.insert(rest.end(), bytes.begin(), bytes.end());
    if (now == 1) break;
    // State 1 ends the loop. An empty reply in another state fails here and leaves the test, so a
    // stalled photoflo cannot make it spin.
    ASSERT_FALSE(bytes.empty()) << "no progress";
  }
  EXPECT_EQ(rest, (std::vector<uint8_t>{251, 250, 249, 248, 247, 246, 245, 244}));
  // The event goes to the client that executed the photoflo, though the other client moved all the
  // data.
  base::ByteReader done = Output(a_);
  EXPECT_EQ(done.U8(), kEventBase + 4);
  EXPECT_EQ(done.U8(), 1) << "PhotofloDone, normal";

  ASSERT_EQ(Send(a_, Request(a_, Minor::QueryPhotoflo).U32(0).U32(id)), XStatus::Success);
  EXPECT_EQ(a_.output[1], 1) << "inactive again";
  // The same stored photoflo runs again, now with the image in one request. The end of data
  // reached in the first run must not carry over into this one.
  ASSERT_EQ(Send(a_, Request(a_, Minor::ExecutePhotoflo).U32(id).U8(0)), XStatus::Success);
  ASSERT_EQ(Put(b_, id, image, true), XStatus::Success);
  EXPECT_EQ(Get(b_, id, 64).first.size(), 12u) << "a second run";
}

// A band that the client terminates hands out what it gives in that reply and nothing after it,
// while the photoflo runs on for its other export; terminating the last band ends the photoflo.
TEST_P(DataFlow, TerminatedBandsDeliverNothingMore) {
  const uint32_t id = IdOf(a_, 7);
  base::ByteWriter out = Request(a_, Minor::CreatePhotoflo);
  out.U32(id).U16(4).U16(0);
  // The import feeds two elements: tag 3 exports the inverted lines, while tag 4 reads tag 1
  // directly and exports them unchanged.
  for (const auto [type, source] : {std::pair{kFlowImport, 0}, {kFlowInvert, 1}, {kFlowExport, 2}, {kFlowExport, 1}})
    out.U16(type).U16(2).U16(static_cast<uint16_t>(source)).U16(0);
  ASSERT_EQ(Send(a_, std::move(out)), XStatus::Success);
  ASSERT_EQ(Send(a_, Request(a_, Minor::ExecutePhotoflo).U32(id).U8(1)), XStatus::Success);
  const uint8_t image[kFlowWidth * kFlowHeight] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  ASSERT_EQ(Put(b_, id, image, true), XStatus::Success);

  // Terminating still delivers up to the maximum asked for: four of the twelve bytes come back,
  // and the other eight are discarded.
  auto [taken, state] = Get(b_, id, 4, 3, true);
  EXPECT_EQ(taken, (std::vector<uint8_t>{255, 254, 253, 252}));
  EXPECT_EQ(state, 1) << "done";
  auto [after, stillDone] = Get(b_, id, 64, 3);
  EXPECT_TRUE(after.empty()) << "the rest of the band was dropped";
  EXPECT_EQ(stillDone, 1);
  EXPECT_TRUE(a_.output.empty()) << "the other export still holds data";

  auto [first, more] = Get(b_, id, 4, 4);
  EXPECT_EQ(first, (std::vector<uint8_t>{0, 1, 2, 3}));
  EXPECT_EQ(more, 2);
  // A maximum of 0 takes no bytes, so this only terminates. It is the last open band, and
  // PhotofloDone follows at once although eight bytes were never read.
  auto [none, ended] = Get(b_, id, 0, 4, true);
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(ended, 1);
  base::ByteReader done = Output(a_);
  EXPECT_EQ(done.U8(), kEventBase + 4);
  EXPECT_EQ(done.U8(), 1) << "PhotofloDone, normal";
  EXPECT_EQ(xieStripCount, 0);
}

// Outlives a single test and both runs of the byte-order parameter, so each test that counts sets
// it to 0 first.
int contextsMade = 0;
bool CountingCreate(FloDef& flo, PEDef& element) {
  ++contextsMade;
  return FlowCreate(flo, element);
}
bool CountingAnalyze(FloDef& flo, PEDef& element) {
  // FlowAnalyze goes first; the create entry is then replaced, so the counting version is the one
  // that stays.
  FlowAnalyze(flo, element);
  element.execution.create = CountingCreate;
  return true;
}

// The execution contexts stay from one execution of a stored photoflo to the next, and are made
// again only after a modification.
TEST_P(DataFlow, ContextsAreMadeAgainOnlyAfterAModification) {
  for (uint16_t type : {kFlowImport, kFlowInvert, kFlowExport}) elementTable[type].analyze = CountingAnalyze;
  contextsMade = 0;
  const uint32_t id = IdOf(a_, 5);
  // Used for the creation and the modification alike. The elements are therefore identical, and it
  // is the request itself, not a difference in content, that makes the contexts anew.
  const auto elements = [](base::ByteWriter& out) {
    for (const auto [type, source] : {std::pair{kFlowImport, 0}, {kFlowInvert, 1}, {kFlowExport, 2}})
      out.U16(type).U16(2).U16(static_cast<uint16_t>(source)).U16(0);
  };
  base::ByteWriter out = Request(a_, Minor::CreatePhotoflo);
  out.U32(id).U16(3).U16(0);
  elements(out);
  ASSERT_EQ(Send(a_, std::move(out)), XStatus::Success);
  const uint8_t image[kFlowWidth * kFlowHeight] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  const auto run = [&] {
    EXPECT_EQ(Send(a_, Request(a_, Minor::ExecutePhotoflo).U32(id).U8(0)), XStatus::Success);
    EXPECT_EQ(Put(b_, id, image, true), XStatus::Success);
    const std::vector<uint8_t> result = Get(b_, id, 64).first;
    // Must hold before front and back are read, as both are undefined on an empty vector. A
    // failure leaves only this lambda, not the test.
    ASSERT_EQ(result.size(), 12u);
    EXPECT_EQ(result.front(), 255);
    EXPECT_EQ(result.back(), 244);
  };
  run();
  EXPECT_EQ(contextsMade, 3);
  run();
  EXPECT_EQ(contextsMade, 3) << "the same contexts";
  base::ByteWriter modify = Request(a_, Minor::ModifyPhotoflo);
  // Replaces three elements starting at tag 1, that is, the whole photoflo.
  modify.U32(id).U16(1).U16(3);
  elements(modify);
  ASSERT_EQ(Send(a_, std::move(modify)), XStatus::Success);
  ASSERT_TRUE(a_.output.empty());
  run();
  // Three from the first run and three after the modification; the second run added none.
  EXPECT_EQ(contextsMade, 6) << "made again after the modification";
}

// An element that converts through a colormap may meet another colormap at the next execution.
TEST_P(DataFlow, ContextsThatUseAColormapAreMadeAgainAtEveryExecution) {
  constexpr uint16_t kThroughColormap = static_cast<uint16_t>(ElementType::ConvertToIndex);
  elementTable[kThroughColormap] = {MakeFlowElement, CountingAnalyze};
  for (uint16_t type : {kFlowImport, kFlowExport}) elementTable[type].analyze = CountingAnalyze;
  contextsMade = 0;
  const uint32_t id = IdOf(a_, 6);
  base::ByteWriter out = Request(a_, Minor::CreatePhotoflo);
  out.U32(id).U16(3).U16(0);
  for (const auto [type, source] : {std::pair{kFlowImport, 0}, {kThroughColormap, 1}, {kFlowExport, 2}})
    out.U16(type).U16(2).U16(static_cast<uint16_t>(source)).U16(0);
  ASSERT_EQ(Send(a_, std::move(out)), XStatus::Success);
  const uint8_t image[kFlowWidth * kFlowHeight] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  for (int execution = 1; execution <= 2; ++execution) {
    ASSERT_EQ(Send(a_, Request(a_, Minor::ExecutePhotoflo).U32(id).U8(0)), XStatus::Success);
    ASSERT_EQ(Put(b_, id, image, true), XStatus::Success);
    EXPECT_EQ(Get(b_, id, 64).first, std::vector<uint8_t>(std::begin(image), std::end(image)));
    // One such element renews the contexts of the whole photoflo, import and export included: 3
    // after the first execution, 6 after the second.
    EXPECT_EQ(contextsMade, 3 * execution);
  }
}

TEST_P(DataFlow, AnAbortedPhotofloHoldsNoStrips) {
  const uint32_t id = IdOf(a_, 3);
  base::ByteWriter out = Request(a_, Minor::CreatePhotoflo);
  out.U32(id).U16(3).U16(0);
  for (const auto [type, source] : {std::pair{kFlowImport, 0}, {kFlowInvert, 1}, {kFlowExport, 2}})
    out.U16(type).U16(2).U16(static_cast<uint16_t>(source)).U16(0);
  ASSERT_EQ(Send(a_, std::move(out)), XStatus::Success);
  ASSERT_EQ(Send(a_, Request(a_, Minor::ExecutePhotoflo).U32(id).U8(0)), XStatus::Success);
  const uint8_t image[kFlowWidth * kFlowHeight] = {};
  ASSERT_EQ(Put(a_, id, image, true), XStatus::Success);
  EXPECT_NE(xieStripCount, 0) << "the result waits for the client";
  ASSERT_EQ(Send(a_, Request(a_, Minor::Abort).U32(0).U32(id)), XStatus::Success);
  // Checked straight after Abort, so that the release is Abort's doing and not that of the
  // teardown.
  EXPECT_EQ(xieStripCount, 0);
  EXPECT_EQ(xieStripBytes, 0);
}

TEST_P(DataFlow, QueryPhotofloListsWhatIsExpectedAndAvailable) {
  const uint32_t id = IdOf(a_, 2);
  base::ByteWriter out = Request(a_, Minor::CreatePhotoflo);
  out.U32(id).U16(3).U16(0);
  for (const auto [type, source] : {std::pair{kFlowImport, 0}, {kFlowInvert, 1}, {kFlowExport, 2}})
    out.U16(type).U16(2).U16(static_cast<uint16_t>(source)).U16(0);
  ASSERT_EQ(Send(a_, std::move(out)), XStatus::Success);
  ASSERT_EQ(Send(a_, Request(a_, Minor::ExecutePhotoflo).U32(id).U8(0)), XStatus::Success);
  const uint8_t line[kFlowWidth] = {1, 2, 3};
  // Not final, so the import still expects data. One line does not complete the strip, so the
  // export has nothing available yet.
  ASSERT_EQ(Put(a_, id, line, false), XStatus::Success);
  ASSERT_EQ(Send(a_, Request(a_, Minor::QueryPhotoflo).U32(0).U32(id)), XStatus::Success);
  base::ByteReader in = Output(a_);
  in.Skip(1);
  EXPECT_EQ(in.U8(), 2) << "active";
  in.Skip(2);
  // The reply's length counts four-byte words beyond the first 32 bytes: a two-byte tag and two
  // bytes of padding make 1.
  EXPECT_EQ(in.U32(), 1u) << "the import's tag and a pad";
  EXPECT_EQ(in.U16(), 1) << "expected";
  EXPECT_EQ(in.U16(), 0) << "available";
  in.Skip(20);
  EXPECT_EQ(in.U16(), 1);
  EXPECT_EQ(in.U16(), 0);
  EXPECT_TRUE(in.AtEnd());
  // Destroyed in mid-run; the checks in TearDown then show whether its strips went with it.
  ASSERT_EQ(Send(a_, Request(a_, Minor::DestroyPhotoflo).U32(id)), XStatus::Success);
}

// A process element that fails on its first data.
bool ActivateFailing(FloDef& flo, PEDef& element) {
  // The code given here is what the client later sees as error 19; the false below only reports
  // that activation failed.
  FloError(flo, element, FloErrorCode::Implementation);
  return false;
}
bool AnalyzeFailing(FloDef&, PEDef& element) {
  element.execution = {FlowCreate, FlowInitialize, ActivateFailing, nullptr, FlowReset, nullptr};
  return true;
}

// An error while the elements run stops the photoflo as its end does: the clients that await it
// are resumed and its strips are let go.
TEST_P(DataFlow, AnErrorWhileItRunsResumesTheAwaitingClients) {
  elementTable[kFlowInvert].analyze = AnalyzeFailing;
  const uint32_t id = IdOf(a_, 4);
  base::ByteWriter out = Request(a_, Minor::CreatePhotoflo);
  out.U32(id).U16(3).U16(0);
  for (const auto [type, source] : {std::pair{kFlowImport, 0}, {kFlowInvert, 1}, {kFlowExport, 2}})
    out.U16(type).U16(2).U16(static_cast<uint16_t>(source)).U16(0);
  ASSERT_EQ(Send(a_, std::move(out)), XStatus::Success);
  ASSERT_EQ(Send(a_, Request(a_, Minor::ExecutePhotoflo).U32(id).U8(1)), XStatus::Success);
  ASSERT_EQ(Send(b_, Request(b_, Minor::Await).U32(0).U32(id)), XStatus::Success);
  // A client in Await is ignored by the server until the photoflo stops, so it has to be ignored
  // here for the later check to mean anything.
  ASSERT_TRUE(b_.ignored);
  const uint8_t image[kFlowWidth * kFlowHeight] = {};
  ASSERT_EQ(Put(a_, id, image, true), XStatus::Success);
  // Two packets of 32 bytes, the error first. Offset 11 is therefore in the error, and offset 33
  // is the second byte of the event, its outcome.
  ASSERT_EQ(a_.output.size(), 64u) << "the error and PhotofloDone";
  EXPECT_EQ(a_.output[11], 19) << "FloImplementation";
  EXPECT_EQ(a_.output[33], 3) << "outcome: error";
  EXPECT_FALSE(b_.ignored) << "resumed";
  EXPECT_EQ(xieStripCount, 0);
  ASSERT_EQ(Send(a_, Request(a_, Minor::QueryPhotoflo).U32(0).U32(id)), XStatus::Success);
  EXPECT_EQ(a_.output[1], 1) << "inactive";
}

// Positions in a band's stream are 32 bits: data that would run past them are refused with
// FloAlloc, at the import that takes client bytes as at an export that writes them.
TEST_P(DataFlow, AStreamCannotRunPastItsPositions) {
  const uint32_t id = IdOf(a_, 5);
  base::ByteWriter out = Request(a_, Minor::CreatePhotoflo);
  out.U32(id).U16(3).U16(0);
  for (const auto [type, source] : {std::pair{kFlowImport, 0}, {kFlowInvert, 1}, {kFlowExport, 2}})
    out.U16(type).U16(2).U16(static_cast<uint16_t>(source)).U16(0);
  ASSERT_EQ(Send(a_, std::move(out)), XStatus::Success);
  // The photoflo is reached directly because moving the positions up by requests would take about
  // 4 GB of data.
  auto* flo = static_cast<FloDef*>(core_.LookupResource(id, ResourceKind::Photoflo));
  for (const uint16_t tag : {1, 3}) {
    SCOPED_TRACE(tag);
    ASSERT_EQ(Send(a_, Request(a_, Minor::ExecutePhotoflo).U32(id).U8(0)), XStatus::Success);
    // Fetched after ExecutePhotoflo, since the positions changed below belong to the run in
    // progress.
    PETex& context = *flo->Element(tag)->context;
    BandRec& stream = tag == 1 ? context.receptors[0].band[0] : context.emitter[0];
    // Both positions move together, so the stream stays empty but has room for only 2 more bytes;
    // the 12 of the image would wrap the 32 bits.
    stream.current = stream.endOfData = UINT32_MAX - 2;
    const uint8_t image[kFlowWidth * kFlowHeight] = {};
    ASSERT_EQ(Put(a_, id, image, true), XStatus::Success);
    // The error alone, as this execution asked for no event. The next pass executes the same
    // photoflo again, so the error must also have left it inactive.
    ASSERT_EQ(a_.output.size(), 32u);
    EXPECT_EQ(a_.output[11], 2) << "FloAlloc";
    // The phototag is two bytes at offset 16 and both values fit the low one, which comes second
    // for a client of swapped byte order.
    EXPECT_EQ(a_.output[16 + (a_.swapped ? 1 : 0)], tag) << "phototag";
  }
}

INSTANTIATE_TEST_SUITE_P(BothByteOrders, DataFlow, ::testing::Bool());

}  // namespace
}  // namespace xserver::xie::testing
