// Lookup tables from the client and back.
#include "xserver/xie/tests/fake_core.h"

namespace xserver::xie::testing {
namespace {

// Drives lookup tables through small photoflos: one element takes entries from the client or a
// stored LUT, a second sends them back or stores them. A test creates its photospace or photoflo,
// executes it, supplies the entries with PutClientData and fetches the result with GetClientData,
// in that order, because the photoflo waits between those steps. Requests that reach a failing
// photoflo still return Success, so refusals are read from the error bytes in the client's output.
// The later tests share one LUT between several photoflos to pin down when its table is looked up
// and checked.
constexpr uint16_t kImportClientLUT = 1;
constexpr uint16_t kExportClientLUT = 30;

// Holds the import and export round trip for one band. Execute comes first and once per test,
// since it creates space_ and starts kFlo; Put then feeds element 1, the import, and Get drains
// element 2, the export.
class LutElements : public XieTest {
 protected:
  // One band of `length` entries of `levels`, exported from entry `start` for `count` entries.
  void Execute(uint32_t length, uint32_t levels, uint32_t start, uint32_t count) {
    // The photospace has to exist before ExecuteImmediate can name it.
    ASSERT_EQ(Send(a_, Request(a_, Minor::CreatePhotospace).U32(space_)), XStatus::Success);
    base::ByteWriter request = Request(a_, Minor::ExecuteImmediate);
    request.U32(space_).U32(kFlo).U16(2).U8(0).U8(0);
    // The second field is the element's length in 4-byte words: 8 bytes of header and flags plus
    // six 32-bit values make 32 bytes, or 8 words. The unused bands 1 and 2 carry zeros.
    request.U16(kImportClientLUT).U16(8).U8(1).U8(1).U16(0);
    request.U32(length).U32(0).U32(0).U32(levels).U32(0).U32(0);
    request.U16(kExportClientLUT).U16(8).U16(1).U8(1).U8(1);
    request.U32(start).U32(0).U32(0).U32(count).U32(0).U32(0);
    ASSERT_EQ(Send(a_, std::move(request)), XStatus::Success);
    // No output means that both elements were accepted and the photoflo now waits for its entries.
    ASSERT_TRUE(a_.output.empty());
  }
  XStatus Put(const base::ByteWriter& entries) {
    base::ByteWriter request = Request(a_, Minor::PutClientData);
    // Addresses element 1, band 0, and marks the data as final, so a table shorter than announced
    // is complete after this single request.
    request.U32(space_).U32(kFlo).U16(1).U8(1).U8(0).U32(static_cast<uint32_t>(entries.Size())).Bytes(entries.View());
    return Send(a_, std::move(request));
  }
  // The entries of the reply, read as 16-bit values in the client's order.
  std::vector<uint16_t> Get() {
    base::ByteWriter request = Request(a_, Minor::GetClientData);
    // Uses EXPECT because the ASSERT macros need a function that returns void. The limit of 64
    // bytes exceeds every table read here, so one reply carries everything.
    EXPECT_EQ(Send(a_, std::move(request.U32(space_).U32(kFlo).U32(64).U16(2).U8(0).U8(0))), XStatus::Success);
    base::ByteReader in = Output(a_);
    EXPECT_EQ(in.U8(), 1);
    EXPECT_EQ(in.U8(), 1) << "done";
    // Skips the sequence number and reply length; after the byte count, 20 bytes of padding
    // complete the 32-byte header, and the entries follow.
    in.Skip(6);
    const uint32_t count = in.U32();
    in.Skip(20);
    std::vector<uint16_t> entries;
    // The count is in bytes, so 6 bytes give 3 entries. Tables of at most 256 levels have one-byte
    // entries and cannot be read with this helper.
    for (uint32_t i = 0; i < count / 2; ++i) entries.push_back(in.U16());
    return entries;
  }

  // Names a photoflo inside the photospace, so it need not come from the client's own id range as
  // space_ does.
  static constexpr uint32_t kFlo = 6;
  const uint32_t space_ = IdOf(a_, 50);
};

TEST_P(LutElements, SixteenBitEntriesComeBackInTheClientsOrder) {
  // A count of 0 means up to the end of the table: starting at entry 1 of 4 leaves 3 entries.
  Execute(4, 65536, 1, 0);
  // The output is still empty here; it is consulted only for the client's byte order.
  base::ByteWriter entries{Output(a_).Order()};
  entries.U16(0x1111).U16(0x2222).U16(0x3333).U16(0x4444);
  ASSERT_EQ(Put(entries), XStatus::Success);
  EXPECT_EQ(Get(), (std::vector<uint16_t>{0x2222, 0x3333, 0x4444})) << "from entry 1 to the end";
}

TEST_P(LutElements, AShortTableEndsInZeros) {
  Execute(4, 65536, 0, 4);
  base::ByteWriter entries{Output(a_).Order()};
  entries.U16(0x1234).U16(0x5678);
  // Two of the four announced entries arrive, and the final flag ends the table there.
  ASSERT_EQ(Put(entries), XStatus::Success);
  EXPECT_EQ(Get(), (std::vector<uint16_t>{0x1234, 0x5678, 0, 0}));
}

TEST_P(LutElements, AnOddByteCountOfSixteenBitEntriesIsRefused) {
  Execute(4, 65536, 0, 4);
  base::ByteWriter entries{Output(a_).Order()};
  entries.U16(0x1234).U8(1);
  // The request itself succeeds, as it is well formed; the 3 bytes, one and a half entries, fail
  // inside the photoflo.
  ASSERT_EQ(Put(entries), XStatus::Success);
  // Byte 11 of the 32-byte error holds the photoflo error code.
  EXPECT_EQ(a_.output.at(11), 18) << "FloValue";
}

TEST_P(LutElements, ARangePastTheTableIsRefused) {
  ASSERT_EQ(Send(a_, Request(a_, Minor::CreatePhotospace).U32(space_)), XStatus::Success);
  base::ByteWriter request = Request(a_, Minor::ExecuteImmediate);
  request.U32(space_).U32(kFlo).U16(2).U8(0).U8(0);
  request.U16(kImportClientLUT).U16(8).U8(1).U8(1).U16(0).U32(4).U32(0).U32(0).U32(256).U32(0).U32(0);
  // Entries 2 to 4 are asked of a table that ends at entry 3 (2 + 3 > 4). The refusal comes at
  // execution, before any entry is sent.
  request.U16(kExportClientLUT).U16(8).U16(1).U8(1).U8(1).U32(2).U32(0).U32(0).U32(3).U32(0).U32(0);
  ASSERT_EQ(Send(a_, std::move(request)), XStatus::Success);
  EXPECT_EQ(a_.output.at(11), 12) << "FloMatch";
}

// The checks of ImportClientLUT in their order: band order, class, then every length, then the
// levels of every band.
TEST_P(LutElements, TheFieldsOfAClientTableAreCheckedInOrder) {
  constexpr uint8_t kFloValue = 18, kFloMatch = 12, kFloAlloc = 2;
  // Each row states the code of the first check that fails, 0 if none does; value is compared for
  // FloValue alone. In the fourth row 70000 levels would also be refused, but the zero length is
  // reported first. In the last, 2^29 one-byte entries make 2^32 bits, one more than a 32-bit
  // count can hold.
  const struct {
    uint8_t lutClass, bandOrder;
    std::array<uint32_t, 3> length, levels;
    uint8_t code;
    uint32_t value;
  } kCases[] = {
      {1, 0, {4, 0, 0}, {256, 0, 0}, kFloValue, 0},         // band order 0, before the class
      {3, 1, {4, 4, 4}, {256, 256, 256}, kFloValue, 3},     // class 3
      {2, 1, {4, 4, 4}, {256, 256, 65537}, kFloMatch, 0},   // over the three bands' limit
      {2, 2, {4, 4, 0}, {70000, 256, 256}, kFloValue, 0},   // a missing length comes first
      {1, 1, {4, 0, 0}, {65537, 0, 0}, 0, 0},               // one band may have more levels
      {1, 1, {4, 0, 0}, {1, 0, 0}, kFloMatch, 0},           // but at least 2
      {1, 1, {1u << 29, 0, 0}, {256, 0, 0}, kFloAlloc, 0},  // entries whose bits a pitch cannot count
  };
  ASSERT_EQ(Send(a_, Request(a_, Minor::CreatePhotospace).U32(space_)), XStatus::Success);
  uint32_t flo = 10;
  for (const auto& c : kCases) {
    base::ByteWriter request = Request(a_, Minor::ExecuteImmediate);
    request.U32(space_).U32(flo).U16(2).U8(0).U8(0);
    request.U16(kImportClientLUT).U16(8).U8(c.lutClass).U8(c.bandOrder).U16(0);
    for (uint32_t length : c.length) request.U32(length);
    for (uint32_t levels : c.levels) request.U32(levels);
    // The 24 zero bytes are three starts and three counts of 0, which ask for every band whole, so
    // that no range error hides the import's own checks.
    request.U16(kExportClientLUT).U16(8).U16(1).U8(1).U8(1).Zeros(24);
    ASSERT_EQ(Send(a_, std::move(request)), XStatus::Success);
    if (c.code == 0) {
      EXPECT_TRUE(a_.output.empty()) << "accepted";
      // An accepted photoflo would go on waiting for client data, so it is aborted before the next
      // case.
      EXPECT_EQ(Send(a_, Request(a_, Minor::Abort).U32(space_).U32(flo)), XStatus::Success);
    } else {
      ASSERT_EQ(a_.output.size(), 32u) << int(c.lutClass);
      base::ByteReader error = Output(a_);
      error.Skip(11);
      EXPECT_EQ(error.U8(), c.code) << int(c.lutClass) << " " << c.levels[0];
      // The code was byte 11; skipping 8 more reaches byte 20, where the offending value stands.
      error.Skip(8);
      if (c.code == kFloValue) EXPECT_EQ(error.U32(), c.value);
    }
    ++flo;
  }
}

// Three bands in band order MSFirst: the client's band 0 fills the table of band 2 and comes back on band 0, so
// its entries have band 2's width both ways.
TEST_P(LutElements, BandsInMSFirstOrderTakeTheWidthOfTheTableTheyFill) {
  ASSERT_EQ(Send(a_, Request(a_, Minor::CreatePhotospace).U32(space_)), XStatus::Success);
  base::ByteWriter request = Request(a_, Minor::ExecuteImmediate);
  request.U32(space_).U32(kFlo).U16(2).U8(0).U8(0);
  // Bands are listed by table: only table 2 has 65536 levels and so two-byte entries. With the
  // order reversed, client band 0 fills it, while client bands 1 and 2 fill the one-byte tables 1
  // and 0.
  request.U16(kImportClientLUT).U16(8).U8(2).U8(2).U16(0).U32(2).U32(2).U32(2).U32(256).U32(256).U32(65536);
  request.U16(kExportClientLUT).U16(8).U16(1).U8(1).U8(2).Zeros(24);
  ASSERT_EQ(Send(a_, std::move(request)), XStatus::Success);
  ASSERT_TRUE(a_.output.empty());
  base::ByteWriter wide{Output(a_).Order()}, narrow{Output(a_).Order()};
  wide.U16(0x1234).U16(0xABCD);
  narrow.U8(7).U8(9);
  for (uint8_t band = 0; band < 3; ++band) {
    const base::ByteWriter& entries = band == 0 ? wide : narrow;
    base::ByteWriter put = Request(a_, Minor::PutClientData);
    put.U32(space_).U32(kFlo).U16(1).U8(1).U8(band).U32(static_cast<uint32_t>(entries.Size())).Bytes(entries.View());
    // Pads the data to a multiple of 4 bytes: 2 bytes get 2 zeros, and the outer remainder keeps 4
    // bytes from getting 4 more.
    put.Zeros((4 - entries.Size() % 4) % 4);
    ASSERT_EQ(Send(a_, std::move(put)), XStatus::Success);
    // The streamed message is evaluated only if the assertion fails, so at(11) is not reached
    // while the output is empty.
    ASSERT_TRUE(a_.output.empty()) << int(band) << ": error " << int(a_.output.at(11));
  }
  for (uint8_t band = 0; band < 3; ++band) {
    base::ByteWriter get = Request(a_, Minor::GetClientData);
    ASSERT_EQ(Send(a_, std::move(get.U32(space_).U32(kFlo).U32(64).U16(2).U8(0).U8(band))), XStatus::Success);
    base::ByteReader in = Output(a_);
    in.Skip(8);
    const uint32_t count = in.U32();
    in.Skip(20);
    const base::ByteSpan bytes = in.Bytes(count);
    const base::ByteSpan expected = (band == 0 ? wide : narrow).View();
    // Comparing raw bytes checks the width and the byte order together.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), std::vector<uint8_t>(expected.begin(), expected.end()))
        << int(band);
    a_.output.clear();
  }
}

constexpr uint16_t kImportLUT = 6;
constexpr uint16_t kExportLUT = 35;

TEST_P(LutElements, ATableStoredInALutIsReadBackAndOutlivesItsDestruction) {
  const uint32_t lut = IdOf(a_, 51);
  ASSERT_EQ(Send(a_, Request(a_, Minor::CreateLUT).U32(lut)), XStatus::Success);
  ASSERT_EQ(Send(a_, Request(a_, Minor::CreatePhotospace).U32(space_)), XStatus::Success);
  base::ByteWriter store = Request(a_, Minor::ExecuteImmediate);
  // The 1 after the element count asks for an event when the photoflo is done, which is the 32
  // bytes of output expected below.
  store.U32(space_).U32(kFlo).U16(2).U8(1).U8(0);
  store.U16(kImportClientLUT).U16(8).U8(1).U8(1).U16(0).U32(3).U32(0).U32(0).U32(65536).U32(0).U32(0);
  store.U16(kExportLUT).U16(6).U16(1).U8(0).U8(0).U32(lut).U32(0).U32(0).U32(0);
  ASSERT_EQ(Send(a_, std::move(store)), XStatus::Success);
  base::ByteWriter entries{Output(a_).Order()};
  entries.U16(0xAAAA).U16(0xBBBB).U16(0xCCCC);
  ASSERT_EQ(Put(entries), XStatus::Success);
  ASSERT_EQ(a_.output.size(), 32u);
  EXPECT_EQ(a_.output[1], 1) << "stored";

  // A stored photoflo reads the table; the client destroys the LUT while it waits.
  const uint32_t reader = IdOf(a_, 52);
  base::ByteWriter create = Request(a_, Minor::CreatePhotoflo);
  create.U32(reader).U16(2).U16(0);
  create.U16(kImportLUT).U16(2).U32(lut);
  create.U16(kExportClientLUT).U16(8).U16(1).U8(1).U8(1).U32(0).U32(0).U32(0).U32(0).U32(0).U32(0);
  ASSERT_EQ(Send(a_, std::move(create)), XStatus::Success);
  ASSERT_EQ(Send(a_, Request(a_, Minor::ExecutePhotoflo).U32(reader).U8(0)), XStatus::Success);
  ASSERT_TRUE(a_.output.empty()) << "waiting for its client";
  // The waiting photoflo has already taken hold of the table, so destroying the LUT frees the id
  // without taking the entries away.
  ASSERT_EQ(Send(a_, Request(a_, Minor::DestroyLUT).U32(lut)), XStatus::Success);
  ASSERT_EQ(Send(a_, Request(a_, Minor::CreateLUT).U32(lut)), XStatus::Success) << "the id is free at once";
  base::ByteWriter get = Request(a_, Minor::GetClientData);
  // A stored photoflo is addressed with photospace 0 and its own resource id.
  ASSERT_EQ(Send(a_, std::move(get.U32(0).U32(reader).U32(64).U16(2).U8(0).U8(0))), XStatus::Success);
  base::ByteReader in = Output(a_);
  in.Skip(8);
  ASSERT_EQ(in.U32(), 6u);
  in.Skip(20);
  for (uint16_t entry : {0xAAAA, 0xBBBB, 0xCCCC}) EXPECT_EQ(in.U16(), entry);

  // The new LUT with that id has no table.
  ASSERT_EQ(Send(a_, Request(a_, Minor::ExecutePhotoflo).U32(reader).U8(0)), XStatus::Success);
  EXPECT_EQ(a_.output.at(11), 1) << "FloAccess";
  ASSERT_EQ(Send(a_, Request(a_, Minor::DestroyLUT).U32(lut)), XStatus::Success);
  // The photoflo keeps only the LUT's id and looks it up at each execution. An id with an empty
  // LUT gave FloAccess; an id with no LUT gives FloLUT and reports the id.
  ASSERT_EQ(Send(a_, Request(a_, Minor::ExecutePhotoflo).U32(reader).U8(0)), XStatus::Success);
  in = Output(a_);
  in.Skip(11);
  EXPECT_EQ(in.U8(), 11) << "FloLUT";
  in.Skip(8);
  EXPECT_EQ(in.U32(), lut);
}

// A merge checks the table again when it stores: one that another photoflo shortened meanwhile is not written past
// its end, and the merge ends with FloMatch.
TEST_P(LutElements, AMergeIntoATableShortenedMeanwhileStoresNothing) {
  const uint32_t lut = IdOf(a_, 53), merger = IdOf(a_, 54);
  ASSERT_EQ(Send(a_, Request(a_, Minor::CreateLUT).U32(lut)), XStatus::Success);
  ASSERT_EQ(Send(a_, Request(a_, Minor::CreatePhotospace).U32(space_)), XStatus::Success);
  // Replaces the whole table of the LUT with the given one-byte entries, using an immediate
  // photoflo that must finish at once. Each call needs a photoflo id of its own.
  const auto storeTable = [&](uint32_t flo, std::vector<uint8_t> entries) {
    base::ByteWriter store = Request(a_, Minor::ExecuteImmediate);
    store.U32(space_).U32(flo).U16(2).U8(0).U8(0);
    store.U16(kImportClientLUT).U16(8).U8(1).U8(1).U16(0).U32(static_cast<uint32_t>(entries.size())).U32(0).U32(0);
    store.U32(256).U32(0).U32(0);
    store.U16(kExportLUT).U16(6).U16(1).U8(0).U8(0).U32(lut).U32(0).U32(0).U32(0);
    ASSERT_EQ(Send(a_, std::move(store)), XStatus::Success);
    base::ByteWriter put = Request(a_, Minor::PutClientData);
    put.U32(space_).U32(flo).U16(1).U8(1).U8(0).U32(static_cast<uint32_t>(entries.size())).Bytes(entries);
    put.Zeros((4 - entries.size() % 4) % 4);
    ASSERT_EQ(Send(a_, std::move(put)), XStatus::Success);
    ASSERT_TRUE(a_.output.empty()) << "stored";
  };
  storeTable(20, {1, 2, 3, 4});
  base::ByteWriter create = Request(a_, Minor::CreatePhotoflo);
  create.U32(merger).U16(2).U16(0);
  create.U16(kImportClientLUT).U16(8).U8(1).U8(1).U16(0).U32(2).U32(0).U32(0).U32(256).U32(0).U32(0);
  // The 1 after the source selects merging, and the 2 after the LUT is the first entry to
  // overwrite. Two entries from there need a table of at least 4.
  create.U16(kExportLUT).U16(6).U16(1).U8(1).U8(0).U32(lut).U32(2).U32(0).U32(0);
  ASSERT_EQ(Send(a_, std::move(create)), XStatus::Success);
  ASSERT_EQ(Send(a_, Request(a_, Minor::ExecutePhotoflo).U32(merger).U8(0)), XStatus::Success);
  ASSERT_TRUE(a_.output.empty()) << "entries 2 and 3 fit the table of 4";
  // Leaves 2 entries while the merger waits, so its range, accepted at execution, no longer fits
  // when its data comes.
  storeTable(21, {7, 8});
  const uint8_t entries[] = {9, 9};
  base::ByteWriter put = Request(a_, Minor::PutClientData);
  put.U32(0).U32(merger).U16(1).U8(1).U8(0).U32(2).Bytes(entries).Zeros(2);
  ASSERT_EQ(Send(a_, std::move(put)), XStatus::Success);
  ASSERT_GE(a_.output.size(), 32u);
  EXPECT_EQ(a_.output[11], 12) << "FloMatch";
  a_.output.clear();

  base::ByteWriter read = Request(a_, Minor::ExecuteImmediate);
  read.U32(space_).U32(22).U16(2).U8(0).U8(0);
  read.U16(kImportLUT).U16(2).U32(lut);
  read.U16(kExportClientLUT).U16(8).U16(1).U8(1).U8(1).Zeros(24);
  ASSERT_EQ(Send(a_, std::move(read)), XStatus::Success);
  base::ByteWriter get = Request(a_, Minor::GetClientData);
  ASSERT_EQ(Send(a_, std::move(get.U32(space_).U32(22).U32(64).U16(2).U8(0).U8(0))), XStatus::Success);
  base::ByteReader in = Output(a_);
  in.Skip(8);
  // The length shows that the failed merge did not extend the table, and the entries that it did
  // not overwrite them.
  ASSERT_EQ(in.U32(), 2u);
  in.Skip(20);
  EXPECT_EQ(in.U8(), 7);
  EXPECT_EQ(in.U8(), 8);
}

// Runs each test once per client byte order; the expected values stay the same because entries are
// written and read in that client's order.
INSTANTIATE_TEST_SUITE_P(BothByteOrders, LutElements, ::testing::Bool());

}  // namespace
}  // namespace xserver::xie::testing
