// Photoflo definitions, execution, errors and events, with stand-in elements where the graph needs
// them: a process element with one input, and a client export with one input.
#include <limits>
#include <new>

#include "xserver/xie/flo/execution.h"
#include "xserver/xie/protocol/photoflo_definition.h"
#include "xserver/xie/protocol/photoflo_execution.h"
#include "xserver/xie/tests/fake_core.h"
#include "xserver/xie/tests/stand_in_elements.h"

namespace xserver::xie::testing {
namespace {

// Sends photoflo requests as raw bytes from test clients and decodes what the server leaves in
// their output. A photoflo error does not change the status, so a refused request still returns
// Success and the tests read the 32-byte error packet or the PhotofloDone event instead. Create
// and Execute build the common requests from short element lists, while tests of bad input write
// their words by hand. The fixture saves the shared element table and restores it after each test,
// which lets a test replace single entries in it. The DecodeXieFloat test at the end needs no
// client.
struct Element {
  uint16_t type;
  uint16_t source;
  uint16_t parameter = 0;
};

// Writes each element as four 16-bit words: type, length, source and parameter. The length is
// counted in units of four bytes and includes the header, so these 8 bytes give the constant 2.
// Sources are tags counted from 1, and 0 stands for an element without input.
base::ByteWriter& Elements(base::ByteWriter& out, std::initializer_list<Element> elements) {
  for (const Element& element : elements) out.U16(element.type).U16(2).U16(element.source).U16(element.parameter);
  return out;
}

// The fields of a photoflo error that the tests compare. The sequence number and the padding are
// checked or skipped while reading and are not kept.
struct FloErrorPacket {
  uint8_t code;
  uint32_t id;
  uint8_t floCode;
  uint32_t nameSpace;
  uint16_t phototag, type;
};

// Walks the packet field by field in the client's byte order: 1 + 1 + 2 + 4 + 3 + 1 + 4 + 2 + 2 +
// 12 = 32 bytes, which puts the photoflo code at offset 11. Since the reader must end exactly
// there, output holding a second packet or an event fails here.
FloErrorPacket ReadFloError(const CoreClient& client) {
  base::ByteReader in = Output(client);
  EXPECT_EQ(in.U8(), 0);
  FloErrorPacket packet{};
  packet.code = in.U8();
  EXPECT_EQ(in.U16(), client.sequence);
  packet.id = in.U32();
  in.Skip(3);
  packet.floCode = in.U8();
  packet.nameSpace = in.U32();
  packet.phototag = in.U16();
  packet.type = in.U16();
  in.Skip(12);
  EXPECT_TRUE(in && in.AtEnd()) << "one error packet";
  return packet;
}

// The error packet before a PhotofloDone event with outcome 3.
FloErrorPacket ReadFloErrorAndDone(CoreClient& client) {
  // Two packets of 32 bytes each: the error first, then the event.
  EXPECT_EQ(client.output.size(), 64u);
  std::vector<uint8_t> all = client.output;
  // ReadFloError insists on a single packet, so the event is cut off while it runs and the full
  // output is put back afterwards. The min keeps resize from lengthening an output that is too
  // short, which would fill it with zeros.
  client.output.resize(std::min<size_t>(client.output.size(), 32));
  const FloErrorPacket packet = ReadFloError(client);
  client.output = all;
  // The event starts at offset 32, so its second byte, the outcome, is at 33.
  EXPECT_EQ(client.output.at(33), 3) << "PhotofloDone, error";
  return packet;
}

// The outcome of the PhotofloDone event that is the client's last output.
int Outcome(const CoreClient& client, uint32_t id) {
  // 0 is none of the outcomes the tests expect (1, 2 or 3), so a missing event fails the caller's
  // comparison instead of reading out of range.
  if (client.output.size() < 32) return 0;
  base::ByteReader in{std::span(client.output).last(32), Output(client).Order()};
  EXPECT_EQ(in.U8(), kEventBase + 4);
  const uint8_t outcome = in.U8();
  // The identifier lies at offset 12 of the event, after type, outcome and these 10 bytes.
  in.Skip(10);
  EXPECT_EQ(in.U32(), id);
  return outcome;
}

// Fixture with a private state of the global element table. The parameter chooses the byte order
// of the client, so requests and replies are tested both ways.
class Photoflos : public XieTest {
 protected:
  void SetUp() override {
    XieTest::SetUp();
    // Copied before InstallStandIns changes the table, and so before a test overwrites an entry
    // such as the make or analyze function.
    saved_ = elementTable;
    InstallStandIns();
  }
  void TearDown() override {
    // The base teardown comes first, so whatever it still runs finds the same table the test used.
    XieTest::TearDown();
    elementTable = saved_;
  }

  XStatus Create(uint32_t id, std::initializer_list<Element> elements) {
    base::ByteWriter out = Request(a_, Minor::CreatePhotoflo);
    // The list is preceded by its element count and two bytes of padding. An empty list is allowed
    // and gives a photoflo without elements.
    out.U32(id).U16(static_cast<uint16_t>(elements.size())).U16(0);
    return Send(a_, Elements(out, elements));
  }
  XStatus Execute(CoreClient& client, uint32_t id, bool notify) {
    return Send(client, Request(client, Minor::ExecutePhotoflo).U32(id).U8(notify));
  }

 private:
  decltype(elementTable) saved_{};
};

TEST_P(Photoflos, MalformedElementListsAreRefused) {
  const uint32_t id = IdOf(a_, 1);
  // The words go out unchecked, so count and length can contradict what is sent. For "past the
  // request" the length 3 claims 12 bytes where 8 follow; for "more elements than sent" the count
  // is 2 with one element present, so tag 2 is blamed with type 0 because there is no type to
  // report. In "a loop", elements 1 and 2 name each other as source and the first of them is
  // reported.
  const struct {
    const char* what;
    std::vector<uint16_t> words;  // count, then the list
    uint8_t floCode;
    uint16_t phototag, type;
  } kCases[] = {
      {"length 0", {1, kProcess, 0, 0, 0}, 10, 1, kProcess},
      {"past the request", {1, kProcess, 3, 0, 0}, 10, 1, kProcess},
      {"more elements than sent", {2, kImport, 2, 0, 0}, 10, 2, 0},
      {"type 0", {1, 0, 2, 0, 0}, 7, 1, 0},
      {"type 38", {1, 38, 2, 0, 0}, 7, 1, 38},
      {"source past the list", {2, kImport, 2, 0, 0, kExport, 2, 3, 0}, 16, 2, kExport},
      {"source is an export", {3, kImport, 2, 0, 0, kExport, 2, 1, 0, kExport, 2, 2, 0}, 16, 3, kExport},
      {"a loop", {3, kProcess, 2, 2, 0, kProcess, 2, 1, 0, kExport, 2, 2, 0}, 16, 1, kProcess},
      {"the element's own check", {2, kImport, 2, 0, 0xBAD, kExport, 2, 1, 0}, 18, 1, kImport},
  };
  for (const auto& row : kCases) {
    base::ByteWriter out = Request(a_, Minor::CreatePhotoflo);
    out.U32(id).U16(row.words[0]).U16(0);
    // Starts at 1 because words[0] is the count and has already been written.
    for (size_t i = 1; i < row.words.size(); ++i) out.U16(row.words[i]);
    ASSERT_EQ(Send(a_, std::move(out)), XStatus::Success) << row.what;
    const FloErrorPacket packet = ReadFloError(a_);
    EXPECT_EQ(packet.code, kErrorBase + 6) << row.what;
    EXPECT_EQ(packet.id, id) << row.what;
    EXPECT_EQ(packet.floCode, row.floCode) << row.what;
    EXPECT_EQ(packet.phototag, row.phototag) << row.what;
    EXPECT_EQ(packet.type, row.type) << row.what;
    // A refused definition must leave nothing under the identifier, which is also why the next row
    // can use the same one.
    EXPECT_EQ(core_.LookupResource(id, ResourceKind::Photoflo), nullptr) << row.what;
  }
}

// A Make function whose own allocation fails.
PEDef* MakeOutOfMemory(FloDef&, uint16_t, const RawElement&) { throw std::bad_alloc{}; }

// Memory that runs out while an element is made is that element's FloAlloc; the request succeeds
// and nothing that was made stays behind.
TEST_P(Photoflos, AnElementWithoutMemoryGivesFloAlloc) {
  // Only the process element fails, so the error must name tag 2 and not the import or export
  // around it.
  elementTable[kProcess].make = MakeOutOfMemory;
  const uint32_t id = IdOf(a_, 9);
  ASSERT_EQ(Create(id, {{kImport, 0}, {kProcess, 1}, {kExport, 2}}), XStatus::Success);
  const FloErrorPacket packet = ReadFloError(a_);
  EXPECT_EQ(packet.floCode, 2) << "FloAlloc";
  EXPECT_EQ(packet.phototag, 2);
  EXPECT_EQ(packet.type, kProcess);
  EXPECT_EQ(core_.LookupResource(id, ResourceKind::Photoflo), nullptr);
}

TEST_P(Photoflos, AnEmptyStoredPhotofloCompletesAtOnceAndRunsAgain) {
  const uint32_t id = IdOf(a_, 2);
  ASSERT_EQ(Create(id, {}), XStatus::Success);
  // The second run shows that finishing returns a stored photoflo to a state from which it can be
  // executed again.
  for (int run = 0; run < 2; ++run) {
    ASSERT_EQ(Execute(a_, id, true), XStatus::Success);
    EXPECT_EQ(Outcome(a_, id), 1);
  }
  ASSERT_EQ(Execute(a_, id, false), XStatus::Success);
  // With notify off a run that succeeds sends nothing, neither event nor error.
  EXPECT_TRUE(a_.output.empty());
  ASSERT_EQ(Send(a_, Request(a_, Minor::QueryPhotoflo).U32(0).U32(id)), XStatus::Success);
  EXPECT_EQ(a_.output[1], 1);  // inactive
  // id + 1 was not created. The query answers with a state and not with an error, unlike the
  // second DestroyPhotoflo below.
  ASSERT_EQ(Send(a_, Request(a_, Minor::QueryPhotoflo).U32(0).U32(id + 1)), XStatus::Success);
  EXPECT_EQ(a_.output[1], 3);  // does not exist
  ASSERT_EQ(Send(a_, Request(a_, Minor::DestroyPhotoflo).U32(id)), XStatus::Success);
  ASSERT_EQ(Send(a_, Request(a_, Minor::DestroyPhotoflo).U32(id)), XStatus::Success);
  // The first two bytes are 0 and the error code c, read here as one 16-bit number. Read with the
  // most significant byte first they give c, otherwise c << 8, hence the shift that depends on the
  // byte order.
  EXPECT_EQ(Output(a_).U16(), (kErrorBase + 2) << (a_.swapped ? 0 : 8)) << "Photoflo error";
}

TEST_P(Photoflos, ImmediatePhotoflosNeedTheirPhotospace) {
  const uint32_t space = IdOf(a_, 3);
  // A plain number and not an identifier made by IdOf: immediate photoflos are found by the pair
  // of photospace and number.
  const uint32_t flo = 77;
  base::ByteWriter out = Request(a_, Minor::ExecuteImmediate);
  ASSERT_EQ(Send(a_, std::move(out.U32(space).U32(flo).U16(0).U8(1).U8(0))), XStatus::Success);
  FloErrorPacket packet = ReadFloError(a_);
  EXPECT_EQ(packet.floCode, 9);
  EXPECT_EQ(packet.id, flo);
  // The error carries both halves of the pair, so a client can tell which photospace was not
  // found.
  EXPECT_EQ(packet.nameSpace, space);

  ASSERT_EQ(Send(a_, Request(a_, Minor::CreatePhotospace).U32(space)), XStatus::Success);
  // The writer was moved from above, so it is given a whole new request before it is used again.
  out = Request(a_, Minor::ExecuteImmediate);
  ASSERT_EQ(Send(a_, std::move(out.U32(space).U32(flo).U16(0).U8(1).U8(0))), XStatus::Success);
  EXPECT_EQ(Outcome(a_, flo), 1);
  EXPECT_EQ(LookupImmediateFlo(space, flo), nullptr) << "freed once done";
}

TEST_P(Photoflos, ModifyPhotofloReplacesParametersAllOrNothing) {
  const uint32_t id = IdOf(a_, 4);
  ASSERT_EQ(Create(id, {{kImport, 0, 5}, {kProcess, 1, 6}, {kExport, 2, 7}}), XStatus::Success);
  const auto parameterOf = [&](uint16_t tag) {
    auto* flo = static_cast<FloDef*>(core_.LookupResource(id, ResourceKind::Photoflo));
    // The parameter is the 16-bit word at offset 6 of the 8-byte element. Its low byte is at 6, or
    // at 7 when the most significant byte comes first, and the XOR with 1 picks between them. The
    // low byte is enough as the parameters stored here are below 256.
    return RawElement{flo->Element(tag)->raw, Output(a_).Order()}.Reader().Slice(8).Rest()[6 ^ (a_.swapped ? 1 : 0)];
  };
  // The start is the tag of the first element to replace; the elements that follow take the next
  // tags.
  const auto modify = [&](uint16_t start, std::initializer_list<Element> elements) {
    base::ByteWriter out = Request(a_, Minor::ModifyPhotoflo);
    out.U32(id).U16(start).U16(static_cast<uint16_t>(elements.size()));
    return Send(a_, Elements(out, elements));
  };
  // The photoflo has three elements, so start 0 and start 4 both miss it, and three elements from
  // tag 2 would run to tag 4. A replacement must keep type and source: an export at tag 3 with
  // source 1 instead of 2 is refused. In the last row tag 2 is acceptable and tag 3 is not, so
  // finding 6 still at tag 2 shows that nothing is applied before the whole list has passed.
  const struct {
    uint16_t start;
    std::vector<Element> elements;
    uint8_t floCode;
    uint16_t phototag;
  } kRefused[] = {
      {0, {{kImport, 0, 9}}, 16, 0},
      {4, {{kImport, 0, 9}}, 16, 4},
      {2, {{kProcess, 1, 9}, {kExport, 2, 9}, {kExport, 2, 9}}, 7, 3},
      {2, {{kProcess, 1, 9}, {kExport, 1, 9}}, 16, 3},      // other inputs
      {1, {{kImport, 0, 9}, {kExport, 1, 9}}, 7, 2},        // another type
      {2, {{kProcess, 1, 9}, {kExport, 2, 0xBAD}}, 18, 3},  // refused by the element
  };
  for (const auto& row : kRefused) {
    // The request is written out here because the modify helper takes an initializer_list, which
    // cannot be made from the row's vector.
    base::ByteWriter out = Request(a_, Minor::ModifyPhotoflo);
    out.U32(id).U16(row.start).U16(static_cast<uint16_t>(row.elements.size()));
    for (const Element& element : row.elements) out.U16(element.type).U16(2).U16(element.source).U16(element.parameter);
    ASSERT_EQ(Send(a_, std::move(out)), XStatus::Success);
    const FloErrorPacket packet = ReadFloError(a_);
    EXPECT_EQ(packet.floCode, row.floCode) << row.start;
    EXPECT_EQ(packet.phototag, row.phototag) << row.start;
    EXPECT_EQ(parameterOf(2), 6) << "the photoflo is unchanged";
  }
  ASSERT_EQ(modify(2, {{kProcess, 1, 8}, {kExport, 2, 8}}), XStatus::Success);
  EXPECT_TRUE(a_.output.empty()) << "no error is left behind to be sent again";
  EXPECT_EQ(parameterOf(2), 8);
  EXPECT_EQ(parameterOf(3), 8);
}

// Elements are read in the byte order of the client that sends them, whoever defined the photoflo.
TEST_P(Photoflos, AClientOfTheOtherByteOrderModifiesAPhotoflo) {
  const uint32_t id = IdOf(a_, 9);
  ASSERT_EQ(Create(id, {{kImport, 0, 5}, {kProcess, 1, 6}, {kExport, 2, 7}}), XStatus::Success);
  // Has the byte order opposite to that of a_, which defines the photoflo.
  CoreClient other{.index = 3, .swapped = !GetParam()};
  const auto modify = [&](uint16_t parameter) {
    base::ByteWriter out = Request(other, Minor::ModifyPhotoflo);
    out.U32(id).U16(2).U16(1);
    return Send(other, Elements(out, {{kProcess, 1, parameter}}));
  };
  ASSERT_EQ(modify(8), XStatus::Success);
  // Read in the wrong order, the length 2 would be 0x0200 and the type would differ too, so an
  // empty output shows that the sender's order was used.
  EXPECT_TRUE(other.output.empty()) << "taken as it was sent";
  // This time the order matters to the element's own check: swapped, 0xBAD would be 0xAD0B, which
  // is not the value the check refuses.
  ASSERT_EQ(modify(0xBAD), XStatus::Success);
  EXPECT_EQ(ReadFloError(other).floCode, 18) << "refused by the element itself";
  ASSERT_EQ(Execute(other, id, true), XStatus::Success);
  ASSERT_EQ(Send(a_, Request(a_, Minor::Abort).U32(0).U32(id)), XStatus::Success);
  // The event goes to the client that executed the photoflo, although a_ defined it and aborted
  // it.
  EXPECT_EQ(Outcome(other, id), 2);
  // This client is local to the test, so it is closed before it goes out of scope.
  core_.CloseClient(other);
}

TEST_P(Photoflos, ARunningPhotofloIsNotDisturbedByAccessErrors) {
  const uint32_t id = IdOf(a_, 5);
  ASSERT_EQ(Create(id, {{kImport, 0}, {kExport, 1}}), XStatus::Success);
  ASSERT_EQ(Execute(a_, id, true), XStatus::Success);
  EXPECT_TRUE(a_.output.empty()) << "it waits for its client export";

  for (const Minor minor : {Minor::ExecutePhotoflo, Minor::RedefinePhotoflo, Minor::ModifyPhotoflo}) {
    base::ByteWriter out = Request(a_, minor);
    // One body serves three requests: the zero word is notify off for Execute, a count of 0 for
    // Redefine, and start 0 with count 0 for Modify. The answer is 1 for each, because the
    // photoflo is active.
    out.U32(id).U32(0);
    ASSERT_EQ(Send(a_, std::move(out)), XStatus::Success);
    EXPECT_EQ(ReadFloError(a_).floCode, 1);
  }
  // The refused requests must not stop the run either, so the state is still active.
  ASSERT_EQ(Send(a_, Request(a_, Minor::QueryPhotoflo).U32(0).U32(id)), XStatus::Success);
  EXPECT_EQ(a_.output[1], 2);  // active

  ASSERT_EQ(Send(b_, Request(b_, Minor::Await).U32(0).U32(id)), XStatus::Success);
  // An awaiting client has its further requests held back until the photoflo stops, whichever
  // client stops it.
  EXPECT_TRUE(b_.ignored);
  ASSERT_EQ(Send(a_, Request(a_, Minor::Abort).U32(0).U32(id)), XStatus::Success);
  EXPECT_EQ(Outcome(a_, id), 2);
  EXPECT_FALSE(b_.ignored) << "resumed when the photoflo stopped";
  ASSERT_EQ(Send(a_, Request(a_, Minor::Abort).U32(0).U32(id)), XStatus::Success);
  EXPECT_TRUE(a_.output.empty()) << "aborting an inactive photoflo is no error";
}

TEST_P(Photoflos, AClientThatGoesWhileItAwaitsIsForgotten) {
  const uint32_t id = IdOf(a_, 6);
  ASSERT_EQ(Create(id, {{kImport, 0}, {kExport, 1}}), XStatus::Success);
  // b_ is both the client to notify and the one that awaits, so the Abort after it closes would
  // otherwise have to reach it twice.
  ASSERT_EQ(Execute(b_, id, true), XStatus::Success);
  ASSERT_EQ(Send(b_, Request(b_, Minor::Await).U32(0).U32(id)), XStatus::Success);
  core_.CloseClient(b_);
  ASSERT_EQ(Send(a_, Request(a_, Minor::Abort).U32(0).U32(id)), XStatus::Success);
  EXPECT_TRUE(a_.output.empty()) << "the owner has gone, so no event";
  // Runs once more with a_ as the client, then destroys the photoflo while it still waits for its
  // export.
  ASSERT_EQ(Execute(a_, id, true), XStatus::Success);
  ASSERT_EQ(Send(a_, Request(a_, Minor::DestroyPhotoflo).U32(id)), XStatus::Success);
}

TEST_P(Photoflos, ClientDataIsCheckedAgainstTheRequestAndThePhotoflo) {
  const uint32_t id = IdOf(a_, 7);
  ASSERT_EQ(Create(id, {{kImport, 0}, {kExport, 1}}), XStatus::Success);
  // count is what the request claims and sent is the number of bytes that really follow, so the
  // two can be made to differ.
  const auto put = [&](uint16_t tag, uint32_t count, size_t sent) {
    base::ByteWriter out = Request(a_, Minor::PutClientData);
    out.U32(0).U32(id).U16(tag).U8(1).U8(0).U32(count).Zeros(sent);
    return Send(a_, std::move(out));
  };
  // A count larger than the data is the one failure here that returns an error status; the others
  // return Success with an error packet.
  EXPECT_EQ(put(1, 9, 8), XStatus::BadLength);
  ASSERT_EQ(put(1, 8, 8), XStatus::Success);
  EXPECT_EQ(ReadFloError(a_).floCode, 1) << "not active";
  ASSERT_EQ(Execute(a_, id, false), XStatus::Success);
  ASSERT_EQ(put(1, 4, 4), XStatus::Success);
  FloErrorPacket packet = ReadFloError(a_);
  EXPECT_EQ(packet.floCode, 7) << "not a client import";
  EXPECT_EQ(packet.type, kImport);
  // Executed again so that the next put meets an active photoflo; an inactive one would answer 1,
  // as above, and not 7.
  ASSERT_EQ(Execute(a_, id, false), XStatus::Success);
  ASSERT_EQ(put(3, 0, 0), XStatus::Success);
  packet = ReadFloError(a_);
  EXPECT_EQ(packet.floCode, 7);
  EXPECT_EQ(packet.phototag, 3);
  // Tag 3 is past the two elements, so there is no type to report and the field is 0.
  EXPECT_EQ(packet.type, 0);
  base::ByteWriter out = Request(a_, Minor::PutClientData);
  // This request names photospace 5, which was not created, so the lookup fails there before the
  // photoflo matters.
  ASSERT_EQ(Send(a_, std::move(out.U32(5).U32(id).U16(1).U8(1).U8(0).U32(0))), XStatus::Success);
  EXPECT_EQ(ReadFloError(a_).floCode, 9) << "no such photospace";
}

// An import that always asks to run again and never passes a strip.
bool CreateStuck(FloDef& flo, PEDef& element) {
  // The smallest image that will do: one band with one pixel of a byte.
  element.bandCount = 1;
  element.format[0] = {.dataClass = DataClass::Byte, .width = 1, .height = 1, .levels = 256, .stride = 8, .pitch = 32};
  return MakePETex(flo, element, false, false);
}
bool InitializeStuck(FloDef& flo, PEDef& element) { return InitEmitter(flo, element, 0, -1); }
// Returns success without having passed anything on, so running it again makes no progress.
bool ActivateStuck(FloDef&, PEDef&) { return true; }
bool AnalyzeStuck(FloDef&, PEDef& element) {
  element.execution = {CreateStuck, InitializeStuck, ActivateStuck, nullptr, nullptr, nullptr};
  return true;
}

TEST_P(Photoflos, AnElementThatNeverPassesAStripEndsThePhotoflo) {
  elementTable[kImport].analyze = AnalyzeStuck;
  const uint32_t id = IdOf(a_, 8);
  // Each element is valid, so the definition succeeds and the trouble shows only when the photoflo
  // runs.
  ASSERT_EQ(Create(id, {{kImport, 0}, {kProcess, 1}, {kExport, 2}}), XStatus::Success);
  ASSERT_EQ(Execute(a_, id, true), XStatus::Success);
  const FloErrorPacket packet = ReadFloErrorAndDone(a_);
  EXPECT_EQ(packet.floCode, 19) << "FloImplementation";
  EXPECT_EQ(packet.phototag, 1);
}

// The stuck import, with memory running out in one of its entries.
enum class ThrowsIn { Create, Initialize, Activate };
// The entries receive nothing but the photoflo and the element, so the stage that fails is handed
// to them through this variable. Set it before Execute.
ThrowsIn throwsIn = ThrowsIn::Activate;
// Stages before the chosen one behave as in the stuck import. With Initialize chosen, for
// instance, creation has completed and its results have to be given up.
bool CreateOrThrow(FloDef& flo, PEDef& element) {
  if (throwsIn == ThrowsIn::Create) throw std::bad_alloc{};
  return CreateStuck(flo, element);
}
bool InitializeOrThrow(FloDef& flo, PEDef& element) {
  if (throwsIn == ThrowsIn::Initialize) throw std::bad_alloc{};
  return InitializeStuck(flo, element);
}
bool ActivateOrThrow(FloDef&, PEDef&) {
  if (throwsIn == ThrowsIn::Activate) throw std::bad_alloc{};
  return true;
}
bool AnalyzeThrowing(FloDef&, PEDef& element) {
  element.execution = {CreateOrThrow, InitializeOrThrow, ActivateOrThrow, nullptr, nullptr, nullptr};
  return true;
}

// Memory that runs out inside an element, at any stage of its execution, is that element's
// FloAlloc: the request itself succeeds, and the photoflo is stopped, so that it can run again.
TEST_P(Photoflos, MemoryRunningOutInAnElementGivesFloAllocAndStopsThePhotoflo) {
  elementTable[kImport].analyze = AnalyzeThrowing;
  const uint32_t id = IdOf(a_, 10);
  ASSERT_EQ(Create(id, {{kImport, 0}, {kProcess, 1}, {kExport, 2}}), XStatus::Success);
  // The same photoflo serves the three stages, so each run must have ended properly: one still
  // active would answer the next Execute with code 1 instead of 2.
  for (ThrowsIn stage : {ThrowsIn::Create, ThrowsIn::Initialize, ThrowsIn::Activate}) {
    SCOPED_TRACE(static_cast<int>(stage));
    throwsIn = stage;
    a_.output.clear();
    ASSERT_EQ(Execute(a_, id, true), XStatus::Success);
    const FloErrorPacket packet = ReadFloErrorAndDone(a_);
    EXPECT_EQ(packet.floCode, 2) << "FloAlloc";
    EXPECT_EQ(packet.phototag, 1);
    EXPECT_EQ(packet.type, kImport);
    auto* flo = static_cast<FloDef*>(core_.LookupResource(id, ResourceKind::Photoflo));
    ASSERT_NE(flo, nullptr);
    // The photoflo is still defined after the failure, but no longer active.
    EXPECT_FALSE(flo->Is(kFloActive));
  }
}

INSTANTIATE_TEST_SUITE_P(BothByteOrders, Photoflos, ::testing::Bool());

TEST(DecodeXieFloat, ReadsSinglePrecisionPatterns) {
  // The value is sign, power of two and fraction: 0x3E800000 has exponent bits 125, so it is
  // 2^(125 - 127) = 0.25, and 0xC0000000 has 128 and the sign, so it is -2. The first row is
  // negative zero, which compares equal to 0.
  const struct {
    uint32_t word;
    long double value;
  } kCases[] = {{0x80000000, 0}, {0, 0}, {0x3F800000, 1}, {0xC0000000, -2}, {0x3E800000, 0.25L}};
  for (const auto& [word, value] : kCases) EXPECT_EQ(DecodeXieFloat(word), value) << std::hex << word;
  // With exponent bits 255 the pattern is still read as a number, 1.5 * 2^128, and so is clamped
  // to the upper bound. A real NaN, in the next check, gives 0.
  EXPECT_EQ(SaturatingInteger(DecodeXieFloat(0x7FC00000), -5, 5), 5) << "NaN patterns are large numbers";
  EXPECT_EQ(SaturatingInteger(std::numeric_limits<long double>::quiet_NaN(), -5, 5), 0);
  EXPECT_EQ(SaturatingInteger(1e30L, -5, 5), 5);
  // The fraction is cut off towards zero; rounding down would give -3.
  EXPECT_EQ(SaturatingInteger(-2.9L, -5, 5), -2);
}

}  // namespace
}  // namespace xserver::xie::testing
