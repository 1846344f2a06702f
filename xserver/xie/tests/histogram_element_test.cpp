// Histograms of images, everywhere and inside a region of interest.
#include "xserver/xie/flo/execution.h"
#include "xserver/xie/tests/fake_core.h"

namespace xserver::xie::testing {
namespace {

// Sends photoflos that import an image, sometimes with a domain, and export its histogram, then
// compares the value and count pairs parsed from the raw reply. Elements are numbered from 1 in
// the order they are written, and those numbers serve as source, domain and data tags, so an
// element inserted in a request shifts the tags of those after it. The simple cases go through one
// helper of the fixture. The others write out their requests, because they need data in pieces, a
// control plane as the domain or a photoflo that is executed twice.
constexpr uint16_t kImportClientPhoto = 2;
constexpr uint16_t kImportClientROI = 3;
constexpr uint16_t kExportClientHistogram = 29;
constexpr uint16_t kUncompressedSingle = 2;

class HistogramElement : public XieTest {
 protected:
  // ImportClientPhoto of `width` x 1 pixels (bytes, or bits for 2 levels), an optional
  // ImportClientROI of one rectangle, and the histogram, as an immediate photoflo.
  std::vector<std::pair<uint32_t, uint32_t>> Histogram(uint32_t width, uint32_t levels, std::span<const uint8_t> line,
                                                       const int32_t* rectangle, uint32_t& available) {
    // The checks here are EXPECT and not ASSERT, since ASSERT leaves the function with a plain
    // return and this one returns a value. A step that fails is recorded and the next ones still
    // run. The photospace is created on every call under the same id, so a test calls this once.
    EXPECT_EQ(Send(a_, Request(a_, Minor::CreatePhotospace).U32(space_)), XStatus::Success);
    base::ByteWriter request = Request(a_, Minor::ExecuteImmediate);
    // The element count must agree with what is appended below: image and histogram, or image,
    // region and histogram. The histogram is therefore element 2 or 3, which decides the tag used
    // to fetch it.
    request.U32(space_).U32(kFlo).U16(rectangle ? 3 : 2).U8(0).U8(0);
    // Lengths count four-byte units including the element's own header: 8 bytes up to here, 36 for
    // the nine sizes and levels, and 12 for the technique make 56, or 14 units.
    request.U16(kImportClientPhoto).U16(14).U8(0).U8(1).U16(0);
    request.U32(width).U32(0).U32(0).U32(1).U32(0).U32(0).U32(levels).U32(0).U32(0);
    request.U16(kUncompressedSingle).U16(2).U8(2).U8(2).U8(levels == 2 ? 1 : 8).U8(0).U8(1).Zeros(3);
    if (rectangle) request.U16(kImportClientROI).U16(2).U32(1);
    // The domain tag is 2, the region's place in the photoflo, or 0 when there is none. The 3
    // after the source tag goes with the ExportAvailable event expected below; the tests that
    // write 1 there expect no event.
    request.U16(kExportClientHistogram).U16(5).U16(1).U8(3).U8(0).I32(0).I32(0).U16(rectangle ? 2 : 0).U16(0);
    EXPECT_EQ(Send(a_, std::move(request)), XStatus::Success);
    Put(1, line);
    if (rectangle) {
      // The rectangle travels as client data, so it has to be written in the byte order of this
      // client, which the reader of its output knows.
      base::ByteWriter r{Output(a_).Order()};
      r.I32(rectangle[0]).I32(rectangle[1]).U32(static_cast<uint32_t>(rectangle[2])).U32(1);
      Put(2, r.View());
    }
    base::ByteReader events = Output(a_);
    EXPECT_EQ(events.U8(), kEventBase + 2) << "ExportAvailable";
    // The event's count lies at byte 20: one byte is read already and 19 are skipped. It counts
    // pairs, not bytes, so four distinct values give 4 and not 32.
    events.Skip(19);
    available = events.U32();
    // The reader below starts at the front of the output, where the event must not stand before
    // the reply.
    a_.output.clear();
    base::ByteWriter get = Request(a_, Minor::GetClientData);
    EXPECT_EQ(Send(a_, std::move(get.U32(space_).U32(kFlo).U32(100).U16(rectangle ? 3 : 2).U8(0).U8(0))),
              XStatus::Success);
    base::ByteReader in = Output(a_);
    in.Skip(8);
    const uint32_t count = in.U32();
    in.Skip(20);
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    // The reply counts bytes after its 32-byte header, and a pair is two 32-bit words, so 32 bytes
    // are four pairs.
    for (uint32_t i = 0; i < count / 8; ++i) {
      // The value is read in a statement of its own because the order in which function arguments
      // are evaluated is unspecified; two reads inside emplace_back could swap value and count.
      const uint32_t value = in.U32();
      pairs.emplace_back(value, in.U32());
    }
    return pairs;
  }
  void Put(uint16_t tag, std::span<const uint8_t> bytes) {
    base::ByteWriter put = Request(a_, Minor::PutClientData);
    // The 1 after the tag marks the last data for the element. A piece with more to follow carries
    // 0 there, as in the test that sends its lines separately.
    put.U32(space_).U32(kFlo).U16(tag).U8(1).U8(0).U32(static_cast<uint32_t>(bytes.size())).Bytes(bytes);
    // The outer remainder matters when the size is already a multiple of four: 5 bytes get 3
    // zeros, 8 bytes get none instead of 4.
    put.Zeros((4 - bytes.size() % 4) % 4);
    ASSERT_EQ(Send(a_, std::move(put)), XStatus::Success);
  }

  using Pairs = std::vector<std::pair<uint32_t, uint32_t>>;
  static constexpr uint32_t kFlo = 3;
  const uint32_t space_ = IdOf(a_, 50);
};

TEST_P(HistogramElement, CountsEveryValueThatOccurs) {
  const uint8_t line[] = {0, 1, 1, 3, 3, 3, 7, 0};
  uint32_t available = 0;
  // Pairs come in ascending order of value, and values that do not occur, such as 2, are left out
  // rather than listed with a count of 0.
  EXPECT_EQ(Histogram(8, 256, line, nullptr, available), (Pairs{{0, 2}, {1, 2}, {3, 3}, {7, 1}}));
  EXPECT_EQ(available, 4u);
}

TEST_P(HistogramElement, CountsOnlyInsideTheRegion) {
  const uint8_t line[] = {0, 1, 1, 3, 3, 3, 7, 0};
  const int32_t rectangle[] = {2, 0, 4};
  uint32_t available = 0;
  // The rectangle starts at column 2 and is 4 wide, so columns 2 to 5 are counted: 1, 3, 3, 3. The
  // zeros at both ends and the 7 lie outside.
  EXPECT_EQ(Histogram(8, 256, line, rectangle, available), (Pairs{{1, 1}, {3, 3}}));
}

// The element waits for its image and its domain together: a region that came first serves lines that come in
// pieces afterwards.
TEST_P(HistogramElement, ARegionThatCameFirstServesLinesThatComeLater) {
  ASSERT_EQ(Send(a_, Request(a_, Minor::CreatePhotospace).U32(space_)), XStatus::Success);
  base::ByteWriter request = Request(a_, Minor::ExecuteImmediate);
  request.U32(space_).U32(kFlo).U16(3).U8(0).U8(0);
  request.U16(kImportClientPhoto).U16(14).U8(0).U8(1).U16(0);
  request.U32(8).U32(0).U32(0).U32(2).U32(0).U32(0).U32(256).U32(0).U32(0);
  request.U16(kUncompressedSingle).U16(2).U8(2).U8(2).U8(8).U8(0).U8(1).Zeros(3);
  request.U16(kImportClientROI).U16(2).U32(1);
  request.U16(kExportClientHistogram).U16(5).U16(1).U8(1).U8(0).I32(0).I32(0).U16(2).U16(0);
  ASSERT_EQ(Send(a_, std::move(request)), XStatus::Success);
  base::ByteWriter r{Output(a_).Order()};
  r.I32(2).I32(0).U32(4).U32(2);
  Put(2, r.View());
  const uint8_t lines[2][8] = {{0, 1, 1, 3, 3, 3, 7, 0}, {9, 9, 5, 5, 1, 1, 9, 9}};
  base::ByteWriter first = Request(a_, Minor::PutClientData);
  // The 0 after the tag keeps the image open, so the histogram has the region and one of two lines
  // at this point.
  first.U32(space_).U32(kFlo).U16(1).U8(0).U8(0).U32(8).Bytes(lines[0]);
  ASSERT_EQ(Send(a_, std::move(first)), XStatus::Success);
  Put(1, lines[1]);
  a_.output.clear();
  base::ByteWriter get = Request(a_, Minor::GetClientData);
  ASSERT_EQ(Send(a_, std::move(get.U32(space_).U32(kFlo).U32(100).U16(3).U8(0).U8(0))), XStatus::Success);
  base::ByteReader in = Output(a_);
  in.Skip(8);
  const uint32_t count = in.U32();
  in.Skip(20);
  Pairs pairs;
  for (uint32_t i = 0; i < count / 8; ++i) {
    const uint32_t value = in.U32();
    pairs.emplace_back(value, in.U32());
  }
  // Columns 2 to 5 give 1, 3, 3, 3 in the first line and 5, 5, 1, 1 in the second, so 1 is counted
  // three times across the two pieces. The nines lie outside the region.
  EXPECT_EQ(pairs, (Pairs{{1, 3}, {3, 3}, {5, 2}}));
}

TEST_P(HistogramElement, ABitImageHasAtMostTwoValues) {
  // The set bits are the first and last of the leading 32 and two in the byte beyond them. The
  // three padding bytes that Put adds must not be counted: 36 and 4 make exactly the 40 pixels.
  const uint8_t line[] = {0x80, 0x00, 0x00, 0x01, 0xC0};
  uint32_t available = 0;
  EXPECT_EQ(Histogram(40, 2, line, nullptr, available), (Pairs{{0, 36}, {1, 4}}));
}

// An 8 x 2 byte image and a 4 x 1 control plane 1 0 1 1, placed at the offset.
TEST_P(HistogramElement, CountsOnlyWhereAControlPlaneIsSet) {
  const uint8_t image[] = {0, 1, 1, 3, 3, 3, 7, 0, 5, 5, 5, 5, 6, 6, 6, 6};
  const uint8_t plane[] = {0xB0};
  const struct {
    int32_t offsetX, offsetY;
    Pairs expected;
  } kCases[] = {
      {2, 1, {{5, 1}, {6, 2}}},  // over row 1, columns 2 to 5
      {-1, 0, {{1, 2}}},         // plane column 1 at column 0
      {6, 0, {{7, 1}}},          // only the plane's first two columns lie on the image
      {0, 5, {}},                // below the image: nothing is counted
      {-4, 0, {}},               // left of it
  };
  // Each case needs fresh ids, so this number names the photoflo and also offsets the photospace
  // id.
  uint32_t flo = 20;
  for (const auto& c : kCases) {
    ASSERT_EQ(Send(a_, Request(a_, Minor::CreatePhotospace).U32(space_ + flo)), XStatus::Success);
    base::ByteWriter request = Request(a_, Minor::ExecuteImmediate);
    request.U32(space_ + flo).U32(flo).U16(3).U8(0).U8(0);
    request.U16(kImportClientPhoto).U16(14).U8(0).U8(1).U16(0);
    request.U32(8).U32(0).U32(0).U32(2).U32(0).U32(0).U32(256).U32(0).U32(0);
    request.U16(kUncompressedSingle).U16(2).U8(2).U8(2).U8(8).U8(0).U8(1).Zeros(3);
    request.U16(kImportClientPhoto).U16(14).U8(0).U8(1).U16(0);
    request.U32(4).U32(0).U32(0).U32(1).U32(0).U32(0).U32(2).U32(0).U32(0);
    request.U16(kUncompressedSingle).U16(2).U8(2).U8(2).U8(1).U8(0).U8(1).Zeros(3);
    request.U16(kExportClientHistogram).U16(5).U16(1).U8(3).U8(0).I32(c.offsetX).I32(c.offsetY).U16(2).U16(0);
    ASSERT_EQ(Send(a_, std::move(request)), XStatus::Success);
    // The message is evaluated only when the check fails, so indexing the output does no harm
    // while it is empty. Byte 11 of a photoflo error is its error code.
    ASSERT_TRUE(a_.output.empty()) << "an error: " << int(a_.output.at(11));
    for (const auto& [tag, bytes] : {std::pair{uint16_t{2}, std::span<const uint8_t>(plane)}, {1, image}}) {
      base::ByteWriter put = Request(a_, Minor::PutClientData);
      put.U32(space_ + flo).U32(flo).U16(tag).U8(1).U8(0).U32(static_cast<uint32_t>(bytes.size())).Bytes(bytes);
      ASSERT_EQ(Send(a_, std::move(put)), XStatus::Success);
    }
    base::ByteReader event = Output(a_);
    ASSERT_EQ(event.U8(), kEventBase + 2) << "ExportAvailable";
    event.Skip(19);
    EXPECT_EQ(event.U32(), c.expected.size()) << c.offsetX << ", " << c.offsetY;
    // Advanced before the early continue, so that a case without data moves on to new ids too. The
    // request below has to subtract 1 again to reach the current photoflo.
    ++flo;
    if (c.expected.empty()) continue;  // no data: the photoflo has ended
    base::ByteWriter get = Request(a_, Minor::GetClientData);
    ASSERT_EQ(Send(a_, std::move(get.U32(space_ + flo - 1).U32(flo - 1).U32(100).U16(3).U8(0).U8(0))),
              XStatus::Success);
    base::ByteReader in = Output(a_);
    in.Skip(8);
    const uint32_t count = in.U32();
    in.Skip(20);
    Pairs pairs;
    for (uint32_t i = 0; i < count / 8; ++i) {
      const uint32_t value = in.U32();
      pairs.emplace_back(value, in.U32());
    }
    EXPECT_EQ(pairs, c.expected) << c.offsetX << ", " << c.offsetY;
  }
}

// A stored photoflo keeps its contexts between executions, but not the counts: a 16-bit band's 65536 bins are
// given back when the execution ends, and made again by the next one.
TEST_P(HistogramElement, AStoredPhotofloGivesItsCountsBackWhenItEnds) {
  const uint32_t id = IdOf(a_, 70);
  base::ByteWriter request = Request(a_, Minor::CreatePhotoflo);
  request.U32(id).U16(2).U16(0);
  request.U16(kImportClientPhoto).U16(14).U8(0).U8(1).U16(0);
  request.U32(2).U32(0).U32(0).U32(1).U32(0).U32(0).U32(65536).U32(0).U32(0);
  request.U16(kUncompressedSingle).U16(2).U8(2).U8(2).U8(16).U8(0).U8(1).Zeros(3);
  request.U16(kExportClientHistogram).U16(5).U16(1).U8(1).U8(0).I32(0).I32(0).U16(0).U16(0);
  ASSERT_EQ(Send(a_, std::move(request)), XStatus::Success);
  base::ByteWriter pixels{base::ByteOrder::Little};  // fill order MSFirst
  pixels.U16(40000).U16(40000);
  for (int execution = 0; execution < 2; ++execution) {
    ASSERT_EQ(Send(a_, Request(a_, Minor::ExecutePhotoflo).U32(id).U8(0)), XStatus::Success);
    // Taken while the execution is waiting for its image, so it includes what the running photoflo
    // holds.
    const int32_t running = xieAllocCount;
    base::ByteWriter put = Request(a_, Minor::PutClientData);
    // A stored photoflo is addressed by its own resource id, with 0 in place of a photospace.
    put.U32(0).U32(id).U16(1).U8(1).U8(0).U32(4).Bytes(pixels.View());
    ASSERT_EQ(Send(a_, std::move(put)), XStatus::Success);
    ASSERT_TRUE(a_.output.empty()) << "an error: " << int(a_.output.at(1));
    base::ByteWriter get = Request(a_, Minor::GetClientData);
    ASSERT_EQ(Send(a_, std::move(get.U32(0).U32(id).U32(100).U16(2).U8(0).U8(0))), XStatus::Success);
    base::ByteReader in = Output(a_);
    in.Skip(8);
    ASSERT_EQ(in.U32(), 8u);
    in.Skip(20);
    EXPECT_EQ(in.U32(), 40000u);
    // The second execution must find 2 as well; counts surviving from the first would make it 4.
    EXPECT_EQ(in.U32(), 2u);
    auto* flo = static_cast<FloDef*>(core_.LookupResource(id, ResourceKind::Photoflo));
    ASSERT_NE(flo, nullptr);
    // Fetching the histogram has ended the execution, so the allocation count can now be compared
    // with the one taken while it ran.
    EXPECT_FALSE(flo->Is(kFloActive));
    EXPECT_NE(ContextOf(*flo->Element(2)).state, nullptr) << "the context stays";
    EXPECT_LT(xieAllocCount, running) << "the counts are still held";
  }
  ASSERT_EQ(Send(a_, Request(a_, Minor::DestroyPhotoflo).U32(id)), XStatus::Success);
}

INSTANTIATE_TEST_SUITE_P(BothByteOrders, HistogramElement, ::testing::Bool());

}  // namespace
}  // namespace xserver::xie::testing
