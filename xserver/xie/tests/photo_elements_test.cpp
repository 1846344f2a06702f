// Photos from the client and back, uncompressed, and the packing that they go through.
#include "xserver/xie/pixels/uncompressed.h"
#include "xserver/xie/tests/fake_core.h"

namespace xserver::xie::testing {
namespace {

// Sends XIE requests over a fake client connection and checks that pixels survive when bit orders,
// strides, band order or piece sizes differ between import and export. The fixture runs an
// immediate photoflo in which element 1 imports and element 2 exports; PutClientData feeds the
// first and GetClientData drains the second. The photospace has to be created before the
// execution, and a stream needs its final piece before reading can report state 1. Photoflo errors
// appear in the client's output while the request itself still returns Success. The kernel tests
// bypass the protocol and call the packing functions directly.
constexpr uint16_t kImportClientPhoto = 2;
constexpr uint16_t kExportClientPhoto = 31;
constexpr uint16_t kUncompressedSingle = 2;

// Orders are coded 1 for LSFirst and 2 for MSFirst. The fields stand as the export element sends
// them; the import element has a left pad between stride and pad.
struct Single {
  uint8_t fillOrder, pixelOrder, stride, pad;
};

class PhotoElements : public XieTest {
 protected:
  // ImportClientPhoto of one band -> ExportClientPhoto, as an immediate photoflo with notify.
  void Execute(uint32_t width, uint32_t height, uint32_t levels, Single in, Single out) {
    // Execute creates the photospace itself, so a test calls it once; tests that build their own
    // execution create the space first.
    ASSERT_EQ(Send(a_, Request(a_, Minor::CreatePhotospace).U32(space_)), XStatus::Success);
    base::ByteWriter request = Request(a_, Minor::ExecuteImmediate);
    request.U32(space_).U32(kFlo).U16(2).U8(1).U8(0);
    // The length 14 counts four-byte words: 2 for this header, 9 for sizes and levels, 1 for the
    // technique and 2 for its parameters. It has to change with any field added below.
    request.U16(kImportClientPhoto).U16(14).U8(0).U8(1).U16(0);
    // Widths, heights and levels come in threes, one per band; a photo of one band leaves the
    // other two at 0.
    request.U32(width).U32(0).U32(0).U32(height).U32(0).U32(0).U32(levels).U32(0).U32(0);
    request.U16(kUncompressedSingle).U16(2);
    request.U8(in.fillOrder).U8(in.pixelOrder).U8(in.stride).U8(0).U8(in.pad).Zeros(3);
    request.U16(kExportClientPhoto).U16(4).U16(1).U8(1).U8(0).U16(kUncompressedSingle).U16(1);
    request.U8(out.fillOrder).U8(out.pixelOrder).U8(out.stride).U8(out.pad);
    ASSERT_EQ(Send(a_, std::move(request)), XStatus::Success);
    ASSERT_TRUE(a_.output.empty()) << "the photoflo waits for data";
  }
  // Feeds stream 0 of element 1, the import. A photo may be split over many calls at any byte,
  // with final set on the last one.
  void Put(std::span<const uint8_t> bytes, bool final) {
    base::ByteWriter request = Request(a_, Minor::PutClientData);
    request.U32(space_).U32(kFlo).U16(1).U8(final).U8(0).U32(static_cast<uint32_t>(bytes.size())).Bytes(bytes);
    ASSERT_EQ(Send(a_, std::move(request)), XStatus::Success);
  }
  // The photo's bytes, and the state and the event that followed the last of them.
  std::vector<uint8_t> Get(int& state, std::vector<uint8_t>& rest) {
    base::ByteWriter request = Request(a_, Minor::GetClientData);
    // EXPECT rather than ASSERT, because a function that returns a value cannot use ASSERT. The
    // limit of 1000 bytes lets one reply hold the whole photo for the callers, which read at most
    // 12 bytes.
    EXPECT_EQ(Send(a_, std::move(request.U32(space_).U32(kFlo).U32(1000).U16(2).U8(0).U8(0))), XStatus::Success);
    base::ByteReader in = Output(a_);
    EXPECT_EQ(in.U8(), 1);
    state = in.U8();
    // Passes the sequence number and the reply length, which puts the count at offset 8; skipping
    // 20 more bytes ends the 32-byte reply header.
    in.Skip(6);
    const uint32_t count = in.U32();
    in.Skip(20);
    const base::ByteSpan bytes = in.Bytes(count);
    // Data is padded to four bytes before anything that follows: a photo of 5 bytes puts the event
    // 8 bytes after the header.
    in.Align(4);
    const base::ByteSpan after = in.Rest();
    rest.assign(after.begin(), after.end());
    return {bytes.begin(), bytes.end()};
  }

  static constexpr uint32_t kFlo = 5;
  const uint32_t space_ = IdOf(a_, 40);
};

TEST_P(PhotoElements, TwelveBitPixelsComeBackOnSixteenBitStrides) {
  // An input line is 3 x 12 = 36 bits without padding, so the second line starts in the middle of
  // the fifth byte, 0x9A.
  Execute(3, 2, 4096, {2, 2, 12, 0}, {2, 2, 16, 1});
  const uint8_t photo[] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x12};
  // One byte per request splits pixels as well as lines between requests, so partial pixels have
  // to be kept from one call to the next.
  for (size_t i = 0; i < std::size(photo); ++i) {
    Put({&photo[i], 1}, i + 1 == std::size(photo));
    ASSERT_TRUE(a_.output.empty()) << i;
  }
  int state = 0;
  std::vector<uint8_t> event;
  // The first pixel, 0x123, fills a whole 16-bit stride and so leaves as 0x23, 0x01, low byte
  // first even though the fill order is MSFirst.
  EXPECT_EQ(Get(state, event),
            (std::vector<uint8_t>{0x23, 0x01, 0x56, 0x04, 0x89, 0x07, 0xBC, 0x0A, 0xEF, 0x0D, 0x12, 0x00}));
  EXPECT_EQ(state, 1) << "done";
  ASSERT_EQ(event.size(), 32u) << "PhotofloDone";
  EXPECT_EQ(event[0], kEventBase + 4);
  EXPECT_EQ(event[1], 1);
}

TEST_P(PhotoElements, ScanlinesThatShareBytesKeepTheirBits) {
  // 3 pixels of 3 bits, stride 3, no pad: 9 bits a line, and lines start inside bytes. Exported
  // little-endian on 4-bit strides: 12 bits a line, also unpadded.
  Execute(3, 3, 8, {2, 2, 3, 0}, {1, 1, 4, 0});
  // Pixels 1..7, 0, 5 as a big-endian bit stream: 001 010 011 100 101 110 111 000 101.
  const uint8_t photo[] = {0b00101001, 0b11001011, 0b10111000, 0b10100000};
  // Nine pixels take 27 bits, so the last 5 bits of the fourth byte are filler.
  Put(photo, true);
  int state = 0;
  std::vector<uint8_t> event;
  // Nibbles from the low end: 1 2 3 4 5 6 7 0 5.
  EXPECT_EQ(Get(state, event), (std::vector<uint8_t>{0x21, 0x43, 0x65, 0x07, 0x05}));
  EXPECT_EQ(state, 1);
}

TEST_P(PhotoElements, LinesWiderThanAStripComeBackWhole) {
  constexpr uint32_t kWidth = 9000;
  Execute(kWidth, 3, 256, {2, 2, 8, 0}, {2, 2, 8, 0});
  std::vector<uint8_t> photo(kWidth * 3);
  // The pattern repeats every 256 bytes, and 9000 is no multiple of 256, so neighbouring lines
  // differ and a repeated or swapped line would show.
  for (size_t i = 0; i < photo.size(); ++i) photo[i] = static_cast<uint8_t>(i * 7);
  // In pieces that do not fall on line boundaries.
  for (size_t at = 0; at < photo.size(); at += 4001) {
    // The 27000 bytes go out as six pieces of 4001 and a last one of 2994, which alone is final.
    const size_t count = std::min<size_t>(4001, photo.size() - at);
    Put({photo.data() + at, count}, at + count == photo.size());
    ASSERT_TRUE(a_.output.empty()) << at;
  }
  std::vector<uint8_t> back;
  int state = 0;
  // One reply may carry less than the requested maximum, so the pieces are collected until state 1
  // reports the end.
  do {
    base::ByteWriter request = Request(a_, Minor::GetClientData);
    ASSERT_EQ(Send(a_, std::move(request.U32(space_).U32(kFlo).U32(100000).U16(2).U8(0).U8(0))), XStatus::Success);
    base::ByteReader in = Output(a_);
    in.Skip(1);
    state = in.U8();
    in.Skip(6);
    const uint32_t count = in.U32();
    in.Skip(20);
    const base::ByteSpan data = in.Bytes(count);
    back.insert(back.end(), data.begin(), data.end());
    // An empty reply is accepted only with state 1; otherwise the loop could go on forever without
    // progress.
    ASSERT_TRUE(count != 0 || state == 1);
  } while (state != 1);
  EXPECT_EQ(back, photo);
}

TEST_P(PhotoElements, ShortDataEndsThePhotofloWithFloValue) {
  Execute(3, 2, 4096, {2, 2, 12, 0}, {2, 2, 16, 1});
  // 40 bits hold the first line of 36 and only 4 bits of the second.
  const uint8_t photo[] = {0x12, 0x34, 0x56, 0x78, 0x9A};
  Put(photo, true);
  // The error comes with the final piece, without any read. Its first byte is 0, the flo error
  // code sits at offset 11 and the offending value at offset 20.
  base::ByteReader in = Output(a_);
  EXPECT_EQ(in.U8(), 0);
  EXPECT_EQ(in.U8(), kErrorBase + 6);
  in.Skip(9);
  EXPECT_EQ(in.U8(), 18) << "FloValue";
  in.Skip(8);
  EXPECT_EQ(in.U32(), 2u) << "the band's height";
}

TEST_P(PhotoElements, ParametersMustLieWithinTheElement) {
  ASSERT_EQ(Send(a_, Request(a_, Minor::CreatePhotospace).U32(space_)), XStatus::Success);
  base::ByteWriter request = Request(a_, Minor::ExecuteImmediate);
  request.U32(space_).U32(kFlo).U16(1).U8(0).U8(0);
  // The element's 3 words are used up by the header and the technique, yet the technique announces
  // one more word of parameters.
  request.U16(kExportClientPhoto).U16(3).U16(1).U8(1).U8(0).U16(kUncompressedSingle).U16(1);
  ASSERT_EQ(Send(a_, std::move(request)), XStatus::Success);
  EXPECT_EQ(a_.output.at(11), 10) << "FloLength";
}

TEST_P(PhotoElements, ThreeBandsInStreamsOfTheirOwnFollowTheBandOrder) {
  constexpr uint16_t kUncompressedTriple = 3;
  ASSERT_EQ(Send(a_, Request(a_, Minor::CreatePhotospace).U32(space_)), XStatus::Success);
  base::ByteWriter request = Request(a_, Minor::ExecuteImmediate);
  request.U32(space_).U32(kFlo).U16(2).U8(1).U8(0);
  // Bands of 256, 16 and 2 levels, 2 x 1 pixels, each in a stream of its own, band 2 first.
  request.U16(kImportClientPhoto).U16(16).U8(0).U8(2).U16(0);
  // Widths, heights and levels, each for bands 0, 1 and 2 in that order; the band order below
  // changes only which stream carries which band.
  request.U32(2).U32(2).U32(2).U32(1).U32(1).U32(1).U32(256).U32(16).U32(2);
  request.U16(kUncompressedTriple).U16(4);
  request.U8(0).U8(0).U8(0).U8(2);                 // left pads, fill order
  request.U8(1).U8(4).U8(8).U8(2);                 // strides of the streams, pixel order
  request.U8(1).U8(1).U8(1).U8(2).U8(2).Zeros(3);  // pads, band order MSFirst, by plane
  // Out band 0 first, every band on 8-bit strides.
  request.U16(kExportClientPhoto).U16(6).U16(1).U8(1).U8(0).U16(kUncompressedTriple).U16(3);
  request.U8(8).U8(8).U8(8).U8(2).U8(1).U8(1).U8(1).U8(2).U8(1).U8(2).Zeros(2);
  ASSERT_EQ(Send(a_, std::move(request)), XStatus::Success);
  ASSERT_TRUE(a_.output.empty());
  // Indexed by stream, not by band: stream 0 carries band 2 as single bits 1 and 0, stream 1
  // carries band 1 as nibbles A and 5, and stream 2 carries band 0.
  const std::vector<uint8_t> streams[] = {{0b10000000}, {0xA5}, {0x12, 0x34}};
  // Each stream takes its own final flag, and the photoflo stays silent after all three because
  // the export still has to be read.
  for (uint8_t k = 0; k < 3; ++k) {
    base::ByteWriter put = Request(a_, Minor::PutClientData);
    put.U32(space_).U32(kFlo).U16(1).U8(1).U8(k).U32(static_cast<uint32_t>(streams[k].size())).Bytes(streams[k]);
    ASSERT_EQ(Send(a_, std::move(put)), XStatus::Success);
    ASSERT_TRUE(a_.output.empty()) << int(k);
  }
  // A value on a whole-byte stride is the byte (in its low bits, whatever the fill order); a bit
  // band follows the placement rule: with fill order MSFirst, pixel 0 in the high bit.
  const std::vector<uint8_t> kBands[] = {{0x12, 0x34}, {0x0A, 0x05}, {0x80, 0x00}};
  for (uint8_t b = 0; b < 3; ++b) {
    base::ByteWriter get = Request(a_, Minor::GetClientData);
    ASSERT_EQ(Send(a_, std::move(get.U32(space_).U32(kFlo).U32(64).U16(2).U8(0).U8(b))), XStatus::Success);
    base::ByteReader in = Output(a_);
    in.Skip(8);
    const uint32_t count = in.U32();
    in.Skip(20);
    const base::ByteSpan bytes = in.Bytes(count);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), kBands[b]) << int(b);
  }
  // The event follows the reply for the last band, so it is the last 32 bytes of the output.
  base::ByteReader done{std::span(a_.output).last(32), Output(a_).Order()};
  EXPECT_EQ(done.U8(), kEventBase + 4);
  EXPECT_EQ(done.U8(), 1);
}

TEST_P(PhotoElements, ThreeBandsInterleavedByPixelKeepTheirFieldsInBandOrder) {
  constexpr uint16_t kUncompressedTriple = 3;
  // Bands of 256, 16 and 2 levels, 2 x 2 pixels, on 16-bit strides: 8 + 4 + 1 bits and 3 of pad.
  const uint8_t photo[] = {0x12, 0xA8, 0x34, 0x50, 0xFF, 0xF8, 0x00, 0x00};
  // With band 2 first, the pixel 0x12, 0xA, 1 becomes 1 1010 00010010 and three pad bits, which is
  // 0xD0, 0x90. With band 0 first the output equals the input.
  const struct {
    uint8_t bandOrder;
    std::vector<uint8_t> expected;
  } kCases[] = {{1, {photo, photo + 8}}, {2, {0xD0, 0x90, 0x29, 0xA0, 0xFF, 0xF8, 0x00, 0x00}}};
  ASSERT_EQ(Send(a_, Request(a_, Minor::CreatePhotospace).U32(space_)), XStatus::Success);
  for (const auto& [bandOrder, expected] : kCases) {
    base::ByteWriter request = Request(a_, Minor::ExecuteImmediate);
    // The notify flag is 0 here, so no event is expected behind the photo.
    request.U32(space_).U32(kFlo).U16(2).U8(0).U8(0);
    request.U16(kImportClientPhoto).U16(16).U8(0).U8(2).U16(0);
    request.U32(2).U32(2).U32(2).U32(2).U32(2).U32(2).U32(256).U32(16).U32(2);
    request.U16(kUncompressedTriple).U16(4);
    request.U8(0).U8(0).U8(0).U8(2).U8(16).U8(0).U8(0).U8(2).U8(1).U8(0).U8(0).U8(1).U8(1).Zeros(3);
    request.U16(kExportClientPhoto).U16(6).U16(1).U8(1).U8(0).U16(kUncompressedTriple).U16(3);
    request.U8(16).U8(0).U8(0).U8(2).U8(1).U8(0).U8(0).U8(2).U8(bandOrder).U8(1).Zeros(2);
    ASSERT_EQ(Send(a_, std::move(request)), XStatus::Success);
    ASSERT_TRUE(a_.output.empty());
    Put(photo, true);
    ASSERT_TRUE(a_.output.empty());
    int state = 0;
    std::vector<uint8_t> rest;
    EXPECT_EQ(Get(state, rest), expected) << int(bandOrder);
    EXPECT_EQ(state, 1);
  }
}

// A refused encoding answers the execution with FloTechnique at once; an accepted one waits for the data.
TEST_P(PhotoElements, EncodingsAreCheckedWhenThePhotofloIsPrepared) {
  constexpr uint16_t kG32D = 6, kJpeg = 10;
  constexpr uint8_t kAccepted = 0, kRefused = 17;
  const struct {
    uint16_t technique;
    std::vector<uint32_t> words;
    uint32_t levels;
    uint8_t floCode;
  } kCases[] = {
      {kG32D, {0x01000000, 0}, 2, kAccepted},                   // kFactor 0 codes as 1
      {kG32D, {0x01000000, 4}, 4096, kAccepted},                // the bits of a 12-bit band's lines
      {kG32D, {0x00000000, 4}, 2, kRefused},                    // encoded order 0
      {kUncompressedSingle, {0x01080202}, 4096, kRefused},      // stride 8 holds no 12-bit pixel
      {kUncompressedSingle, {0x01100203}, 4096, kRefused},      // pixel order 3
      {kUncompressedSingle, {0x01100202, 0}, 4096, kRefused},   // a word too many
      {kJpeg, {0x01010101, 0x01010101, 0, 0}, 256, kAccepted},  // 8-bit samples
      {kJpeg, {0x01010101, 0x01010101, 0, 0}, 4096, kRefused},  // the baseline codes no 12-bit samples
      {kJpeg, {0x01010101, 0x01010101, 0, 0}, 2, kRefused},     // nor bits
      {kUncompressedSingle, {0x01100202}, 1, kRefused},         // one level arrives as bits, but is no image
  };
  ASSERT_EQ(Send(a_, Request(a_, Minor::CreatePhotospace).U32(space_)), XStatus::Success);
  // An accepted row leaves its photoflo waiting for data, so every row gets an ID of its own, the
  // first being kFlo + 1.
  uint32_t flo = kFlo;
  for (const auto& row : kCases) {
    base::ByteWriter request = Request(a_, Minor::ExecuteImmediate);
    request.U32(space_).U32(++flo).U16(2).U8(0).U8(0);
    request.U16(kImportClientPhoto).U16(14).U8(0).U8(1).U16(0);
    request.U32(3).U32(0).U32(0).U32(2).U32(0).U32(0).U32(row.levels).U32(0).U32(0);
    request.U16(kUncompressedSingle).U16(2).U8(2).U8(2).U8(12).U8(0).U8(0).Zeros(3);
    // Two header words and the technique word make 3, and the parameters come on top: four words
    // of JPEG parameters give a length of 7.
    request.U16(kExportClientPhoto).U16(static_cast<uint16_t>(3 + row.words.size())).U16(1).U8(1).U8(0);
    request.U16(row.technique).U16(static_cast<uint16_t>(row.words.size()));
    // The parameters are bytes, apart from kFactor, the second word of CCITT-G32D.
    for (size_t i = 0; i < row.words.size(); ++i) {
      if (i == 1 && row.technique == kG32D)
        request.U32(row.words[i]);
      else
        request.U8(row.words[i] >> 24).U8(row.words[i] >> 16).U8(row.words[i] >> 8).U8(row.words[i]);
    }
    ASSERT_EQ(Send(a_, std::move(request)), XStatus::Success);
    if (row.floCode == kAccepted) {
      EXPECT_TRUE(a_.output.empty()) << row.technique << " of " << row.levels << " levels";
      a_.output.clear();
      continue;
    }
    // Exactly one 32-byte error is expected, so a refused row must not add an event or a second
    // error.
    ASSERT_EQ(a_.output.size(), 32u) << row.technique;
    EXPECT_EQ(a_.output[11], row.floCode) << row.technique << " " << row.words.size();
    a_.output.clear();
  }
}

// Of three bands, a size of 0 anywhere is found before levels over the limit anywhere.
TEST_P(PhotoElements, ZeroSizesAreFoundBeforeLevelsOverTheLimit) {
  ASSERT_EQ(Send(a_, Request(a_, Minor::CreatePhotospace).U32(space_)), XStatus::Success);
  base::ByteWriter request = Request(a_, Minor::ExecuteImmediate);
  request.U32(space_).U32(kFlo).U16(2).U8(0).U8(0);
  request.U16(kImportClientPhoto).U16(16).U8(0).U8(2).U16(0);
  // Band 1 has width 0 and band 0 has 70000 levels. Checking band by band would report 70000
  // first; the value expected below is the 0.
  request.U32(2).U32(0).U32(2).U32(1).U32(1).U32(1).U32(70000).U32(16).U32(2);
  request.U16(3).U16(4).U8(0).U8(0).U8(0).U8(2).U8(16).U8(8).U8(8).U8(2).U8(1).U8(1).U8(1).U8(1).U8(2).Zeros(3);
  request.U16(kExportClientPhoto).U16(4).U16(1).U8(1).U8(0).U16(kUncompressedSingle).U16(1).U8(2).U8(2).U8(8).U8(0);
  ASSERT_EQ(Send(a_, std::move(request)), XStatus::Success);
  ASSERT_EQ(a_.output.size(), 32u);
  base::ByteReader error = Output(a_);
  error.Skip(11);
  EXPECT_EQ(error.U8(), 18) << "FloValue";
  error.Skip(8);
  EXPECT_EQ(error.U32(), 0u);
}

// Every PhotoElements test runs twice, once for each byte order of the client.
INSTANTIATE_TEST_SUITE_P(BothByteOrders, PhotoElements, ::testing::Bool());

TEST(UncompressedKernels, PackedLinesReadBack) {
  // Depth may not exceed stride, and depth has to suit the data class. The rows mix equal and
  // wider strides, left pads and both bit orders.
  const struct {
    DataClass dataClass;
    uint32_t depth, stride, leftPad;
    BitOrder fill, pixel;
  } kLayouts[] = {
      {DataClass::Bit, 1, 1, 0, BitOrder::MSFirst, BitOrder::MSFirst},
      {DataClass::Bit, 1, 3, 5, BitOrder::LSFirst, BitOrder::MSFirst},
      {DataClass::Byte, 5, 7, 3, BitOrder::MSFirst, BitOrder::LSFirst},
      {DataClass::Byte, 8, 8, 0, BitOrder::LSFirst, BitOrder::LSFirst},
      {DataClass::Pair, 12, 12, 0, BitOrder::LSFirst, BitOrder::MSFirst},
      {DataClass::Pair, 16, 32, 16, BitOrder::LSFirst, BitOrder::LSFirst},
      {DataClass::Quad, 24, 29, 1, BitOrder::MSFirst, BitOrder::LSFirst},
      {DataClass::Quad, 24, 32, 0, BitOrder::MSFirst, BitOrder::MSFirst},
  };
  constexpr uint32_t kWidth = 11;
  for (const auto& row : kLayouts) {
    // The layout takes stride before depth, the reverse of the table's columns.
    const UncompressedLayout layout{row.fill, row.pixel, row.stride, row.depth, row.leftPad, kWidth};
    // The widest row needs 16 + 11 x 32 = 368 bits, or 46 bytes, so 64 are enough for a scanline.
    std::vector<uint8_t> line(kWidth * 4), back(kWidth * 4), scanline(64);
    for (uint32_t i = 0; i < kWidth; ++i) {
      // The product wraps at 32 bits and its top bits are kept, so the value always fits the
      // depth: at depth 8 the first two are 0x9E and 0x3C. Depth is at least 1, which keeps the
      // shift below 32.
      const uint32_t value = (0x9E3779B9u * (i + 1)) >> (32 - row.depth);
      if (row.dataClass == DataClass::Bit) CanonicalLine<DataClass::Bit>::Set(line.data(), i, value);
      if (row.dataClass == DataClass::Byte) CanonicalLine<DataClass::Byte>::Set(line.data(), i, value);
      if (row.dataClass == DataClass::Pair) CanonicalLine<DataClass::Pair>::Set(line.data(), i, value);
      if (row.dataClass == DataClass::Quad) CanonicalLine<DataClass::Quad>::Set(line.data(), i, value);
    }
    // The packer gets the left pad as its starting bit, so its layout has none; the unpacker
    // starts at bit 0 and takes the pad from its layout.
    const UncompressedLayout packed{row.fill, row.pixel, row.stride, row.depth, 0, kWidth};
    PackerOf(row.dataClass)(line.data(), scanline.data(), row.leftPad, packed);
    UnpackerOf(row.dataClass)(scanline.data(), 0, layout, back.data());
    // The whole buffers are compared, so the bytes behind the last pixel must still be zero as
    // well.
    EXPECT_EQ(back, line) << int(row.dataClass) << " stride " << row.stride;
  }
}

TEST(UncompressedKernels, FollowThePlacementRule) {
  uint8_t bytes[3]{};
  // 12 bits, both orders LSFirst: a little-endian bit stream.
  WriteField(bytes, 0, 12, 0xABC, BitOrder::LSFirst, BitOrder::LSFirst);
  EXPECT_EQ(bytes[0], 0xBC);
  EXPECT_EQ(bytes[1], 0x0A);
  // Pixel order MSFirst, fill order LSFirst, from bit 4: the top 4 bits fill the byte's high half.
  uint8_t mixed[3]{};
  // Here the pixel order comes before the fill order, while the layout structures take the fill
  // order first.
  WriteField(mixed, 4, 12, 0xABC, BitOrder::MSFirst, BitOrder::LSFirst);
  // Bits 0 to 3 lie before the field and stay zero, so only the high half holds the A.
  EXPECT_EQ(mixed[0], 0xA0);
  EXPECT_EQ(mixed[1], 0xBC);
  EXPECT_EQ(ReadField(mixed, 4, 12, BitOrder::MSFirst, BitOrder::LSFirst), 0xABCu);
  // A whole 16-bit value on a 16-bit stride with fill order MSFirst: least significant byte first.
  uint8_t pair[2]{};
  const uint16_t value = 0x1234;
  // The input is a native uint16_t, so the expected bytes do not depend on the byte order of the
  // host.
  PackUncompressedLine<DataClass::Pair>(reinterpret_cast<const uint8_t*>(&value), pair, 0,
                                        {BitOrder::MSFirst, BitOrder::MSFirst, 16, 16, 0, 1});
  EXPECT_EQ(pair[0], 0x34);
  EXPECT_EQ(pair[1], 0x12);
}

}  // namespace
}  // namespace xserver::xie::testing

namespace xserver::xie::testing {
namespace {

TEST(UncompressedKernels, PixelInterleavedFastLayouts) {
  const uint8_t b0[] = {2}, b1[] = {5}, b2[] = {3};
  const std::array<const uint8_t*, 3> small{b0, b1, b2};
  TripleLayout layout{
      BitOrder::LSFirst, BitOrder::MSFirst, 8, 0, 1, {2, 3, 3}, {DataClass::Byte, DataClass::Byte, DataClass::Byte}};
  uint8_t out[8]{};
  PackTripleLine(small, out, 0, layout, {});
  // 2, 5 and 3 in fields of 2, 3 and 3 bits give 10 101 011, or 0xAB.
  EXPECT_EQ(out[0], 2 << 6 | 5 << 3 | 3) << "one byte: band 0 at the top";
  uint8_t general[8]{};
  // One pad bit more takes the pixel off the single-byte layout. The low two bits tell the cases
  // apart: they are 3, from band 2, above and 2, from band 0, here.
  layout.stride = 9;
  PackTripleLine(small, general, 0, layout, {});
  EXPECT_EQ(general[0] & 0x3, 2) << "by the placement rule: band 0 in the lowest bits";

  const uint16_t w0[] = {0x1234}, w1[] = {0x5678}, w2[] = {0x9ABC};
  const std::array<const uint8_t*, 3> wide{reinterpret_cast<const uint8_t*>(w0), reinterpret_cast<const uint8_t*>(w1),
                                           reinterpret_cast<const uint8_t*>(w2)};
  const TripleLayout pairs{BitOrder::MSFirst,
                           BitOrder::MSFirst,
                           48,
                           0,
                           1,
                           {16, 16, 16},
                           {DataClass::Pair, DataClass::Pair, DataClass::Pair}};
  uint8_t six[6]{};
  PackTripleLine(wide, six, 0, pairs, {});
  // Three whole 16-bit fields fill the 48-bit stride in band order, each with its low byte first.
  EXPECT_EQ(std::vector<uint8_t>(six, six + 6), (std::vector<uint8_t>{0x34, 0x12, 0x78, 0x56, 0xBC, 0x9A}));
  uint16_t back[3][1]{};
  UnpackTripleLine(
      six, 0, pairs, ChooseTripleUnpacker(pairs),
      {reinterpret_cast<uint8_t*>(back[0]), reinterpret_cast<uint8_t*>(back[1]), reinterpret_cast<uint8_t*>(back[2])},
      {});
  // Band 2 lies at bits 32 to 47, so it reads back correctly only if the unpacker steps over both
  // earlier fields.
  EXPECT_EQ(back[2][0], 0x9ABC);
}

}  // namespace
}  // namespace xserver::xie::testing
