// Point: client pixels through a client lookup table.
#include "xserver/xie/tests/process_flo.h"

namespace xserver::xie::testing {
namespace {

// Each element in an ExecuteImmediate request opens with its element number and then its length in
// four-byte units, header included. Point writes 2 + 2 + 2 + 2 + 4 + 4 + 2 + 1 + 1 = 20 bytes,
// hence the 5 that follows kPoint. Adding or dropping a field in a request means changing that
// length too.
constexpr uint16_t kImportClientLUT = 1;
constexpr uint16_t kImportClientPhoto = 2;
constexpr uint16_t kPoint = 27;
constexpr uint16_t kExportClientPhoto = 31;
// Used by the one-band import and by the export. The number after it is the size of its parameters
// in four-byte units: 2 for the eight bytes of the import, 1 for the four bytes of the export.
constexpr uint16_t kUncompressedSingle = 2;
// One id serves all the tests because a photoflo is addressed together with its photospace, and
// the tests create their own photospaces.
constexpr uint32_t kFlo = 7;
constexpr uint8_t kFloMatch = 12;

using PointElement = XieTest;

// The photoflo starts with no data and so produces no output. The pixels and the table are then
// put to elements 1 and 2, and the result is fetched from element 4.
TEST_P(PointElement, MapsEveryPixelThroughTheTable) {
  const uint32_t space = IdOf(a_, 60);
  ASSERT_EQ(Send(a_, Request(a_, Minor::CreatePhotospace).U32(space)), XStatus::Success);
  base::ByteWriter request = Request(a_, Minor::ExecuteImmediate);
  request.U32(space).U32(kFlo).U16(4).U8(1).U8(0);
  // 1: eight byte pixels; 2: a table of 256 entries; 3: Point; 4: out, one byte a pixel.
  request.U16(kImportClientPhoto).U16(14).U8(0).U8(1).U16(0);
  request.U32(8).U32(0).U32(0).U32(1).U32(0).U32(0).U32(256).U32(0).U32(0);
  request.U16(kUncompressedSingle).U16(2).U8(2).U8(2).U8(8).U8(0).U8(0).Zeros(3);
  request.U16(kImportClientLUT).U16(8).U8(1).U8(1).U16(0).U32(256).U32(0).U32(0).U32(256).U32(0).U32(0);
  request.U16(kPoint).U16(5).U16(1).U16(2).U32(0).U32(0).U16(0).U8(1).U8(0);
  request.U16(kExportClientPhoto).U16(4).U16(3).U8(1).U8(0).U16(kUncompressedSingle).U16(1).U8(2).U8(2).U8(8).U8(0);
  ASSERT_EQ(Send(a_, std::move(request)), XStatus::Success);
  ASSERT_TRUE(a_.output.empty());

  // Sends all the data of one element in a single final put. The empty output checked afterwards
  // shows that neither an error nor an event came back.
  const auto put = [&](uint16_t tag, std::span<const uint8_t> bytes) {
    base::ByteWriter data = Request(a_, Minor::PutClientData);
    data.U32(space).U32(kFlo).U16(tag).U8(1).U8(0).U32(static_cast<uint32_t>(bytes.size())).Bytes(bytes);
    ASSERT_EQ(Send(a_, std::move(data)), XStatus::Success);
    ASSERT_TRUE(a_.output.empty());
  };
  std::vector<uint8_t> table(256);
  for (int v = 0; v < 256; ++v) table[v] = static_cast<uint8_t>(255 - v);
  const uint8_t pixels[] = {0, 1, 2, 3, 4, 5, 6, 7};
  // The pixels go in before the table, so Point has to hold them until element 2 is complete.
  put(1, pixels);
  put(2, table);

  base::ByteWriter get = Request(a_, Minor::GetClientData);
  ASSERT_EQ(Send(a_, std::move(get.U32(space).U32(kFlo).U32(64).U16(4).U8(0).U8(0))), XStatus::Success);
  // The reply has a 32-byte header: the done flag at byte 1, the byte count at byte 8, and the
  // data from byte 32. The skips add up to that: 1 + 1 + 6 + 4 + 20 = 32.
  base::ByteReader in = Output(a_);
  in.Skip(1);
  EXPECT_EQ(in.U8(), 1) << "done";
  in.Skip(6);
  ASSERT_EQ(in.U32(), 8u);
  in.Skip(20);
  // Entry v of the table is 255 - v, so pixels 0 to 7 come out as 0xFF down to 0xF8.
  for (uint8_t expected : {0xFF, 0xFE, 0xFD, 0xFC, 0xFB, 0xFA, 0xF9, 0xF8}) EXPECT_EQ(in.U8(), expected);
}

// Client pixels may hold values above their levels: such a value past the table's end maps to 0, and is
// never read from beyond it. The table arrives in two pieces, and the element waits for the whole.
TEST_P(PointElement, AValuePastTheTableMapsToZero) {
  // The image declares 16 levels but is sent as whole bytes, so a byte such as 200 can arrive
  // although the table has only 16 entries.
  constexpr uint32_t kLevels = 16;
  const uint32_t space = IdOf(a_, 62);
  ASSERT_EQ(Send(a_, Request(a_, Minor::CreatePhotospace).U32(space)), XStatus::Success);
  base::ByteWriter request = Request(a_, Minor::ExecuteImmediate);
  request.U32(space).U32(kFlo).U16(4).U8(1).U8(0);
  request.U16(kImportClientPhoto).U16(14).U8(0).U8(1).U16(0);
  request.U32(4).U32(0).U32(0).U32(1).U32(0).U32(0).U32(kLevels).U32(0).U32(0);
  request.U16(kUncompressedSingle).U16(2).U8(2).U8(2).U8(8).U8(0).U8(0).Zeros(3);
  request.U16(kImportClientLUT).U16(8).U8(1).U8(1).U16(0).U32(kLevels).U32(0).U32(0).U32(256).U32(0).U32(0);
  request.U16(kPoint).U16(5).U16(1).U16(2).U32(0).U32(0).U16(0).U8(1).U8(0);
  request.U16(kExportClientPhoto).U16(4).U16(3).U8(1).U8(0).U16(kUncompressedSingle).U16(1).U8(2).U8(2).U8(8).U8(0);
  ASSERT_EQ(Send(a_, std::move(request)), XStatus::Success);
  ASSERT_TRUE(a_.output.empty());
  const auto put = [&](uint16_t tag, std::span<const uint8_t> bytes, bool final) {
    base::ByteWriter data = Request(a_, Minor::PutClientData);
    data.U32(space).U32(kFlo).U16(tag).U8(final).U8(0).U32(static_cast<uint32_t>(bytes.size())).Bytes(bytes);
    ASSERT_EQ(Send(a_, std::move(data)), XStatus::Success);
    ASSERT_TRUE(a_.output.empty());
  };
  std::vector<uint8_t> table(kLevels);
  for (uint32_t v = 0; v < kLevels; ++v) table[v] = static_cast<uint8_t>(255 - v);
  // 0, 1 and 15 map to 255, 254 and 240, with 15 using the last entry. 200 lies past the end and
  // gives 0, which no entry of this table holds (the smallest is 240), so the 0 cannot come from a
  // lookup.
  const uint8_t pixels[] = {0, 1, 15, 200};
  put(1, pixels, true);
  // This half is sent with the final flag clear. Only the next put, with entries 8 to 15,
  // completes the table.
  put(2, std::span(table).first(8), false);
  put(2, std::span(table).subspan(8), true);
  base::ByteWriter get = Request(a_, Minor::GetClientData);
  ASSERT_EQ(Send(a_, std::move(get.U32(space).U32(kFlo).U32(64).U16(4).U8(0).U8(0))), XStatus::Success);
  base::ByteReader in = Output(a_);
  in.Skip(8);
  ASSERT_EQ(in.U32(), 4u);
  in.Skip(20);
  for (uint8_t expected : {255, 254, 240, 0}) EXPECT_EQ(in.U8(), expected);
}

TEST_P(PointElement, ATableShorterThanTheLevelsIsRefused) {
  const uint32_t space = IdOf(a_, 61);
  ASSERT_EQ(Send(a_, Request(a_, Minor::CreatePhotospace).U32(space)), XStatus::Success);
  base::ByteWriter request = Request(a_, Minor::ExecuteImmediate);
  request.U32(space).U32(kFlo).U16(4).U8(0).U8(0);
  request.U16(kImportClientPhoto).U16(14).U8(0).U8(1).U16(0);
  request.U32(8).U32(0).U32(0).U32(1).U32(0).U32(0).U32(256).U32(0).U32(0);
  request.U16(kUncompressedSingle).U16(2).U8(2).U8(2).U8(8).U8(0).U8(0).Zeros(3);
  // 255 entries against an image of 256 levels: pixel value 255 would have no entry. The levels
  // and the table length are both in the request, so the mismatch is found before any data is
  // sent.
  request.U16(kImportClientLUT).U16(8).U8(1).U8(1).U16(0).U32(255).U32(0).U32(0).U32(256).U32(0).U32(0);
  request.U16(kPoint).U16(5).U16(1).U16(2).U32(0).U32(0).U16(0).U8(1).U8(0);
  request.U16(kExportClientPhoto).U16(4).U16(3).U8(1).U8(0).U16(kUncompressedSingle).U16(1).U8(2).U8(2).U8(8).U8(0);
  // The request itself succeeds even though the photoflo is refused. The refusal arrives as a
  // 32-byte error in the output, with the photoflo error code at byte 11.
  ASSERT_EQ(Send(a_, std::move(request)), XStatus::Success);
  ASSERT_EQ(a_.output.size(), 32u);
  EXPECT_EQ(a_.output[11], 12) << "FloMatch";
}

TEST_P(PointElement, MapsOnlyWhatLiesInsideTheRegionOfInterest) {
  constexpr uint16_t kImportClientROI = 3;
  const uint32_t space = IdOf(a_, 62);
  ASSERT_EQ(Send(a_, Request(a_, Minor::CreatePhotospace).U32(space)), XStatus::Success);
  base::ByteWriter request = Request(a_, Minor::ExecuteImmediate);
  request.U32(space).U32(kFlo).U16(5).U8(1).U8(0);
  request.U16(kImportClientPhoto).U16(14).U8(0).U8(1).U16(0);
  request.U32(8).U32(0).U32(0).U32(1).U32(0).U32(0).U32(256).U32(0).U32(0);
  request.U16(kUncompressedSingle).U16(2).U8(2).U8(2).U8(8).U8(0).U8(0).Zeros(3);
  request.U16(kImportClientLUT).U16(8).U8(1).U8(1).U16(0).U32(256).U32(0).U32(0).U32(256).U32(0).U32(0);
  request.U16(kImportClientROI).U16(2).U32(2);
  // The 3 near the end names element 3, the ROI, as Point's domain; the other one-band requests
  // above pass 0 there. The extra element also moves Point to 4 and the export to 5.
  request.U16(kPoint).U16(5).U16(1).U16(2).U32(0).U32(0).U16(3).U8(1).U8(0);
  request.U16(kExportClientPhoto).U16(4).U16(4).U8(1).U8(0).U16(kUncompressedSingle).U16(1).U8(2).U8(2).U8(8).U8(0);
  ASSERT_EQ(Send(a_, std::move(request)), XStatus::Success);
  ASSERT_TRUE(a_.output.empty());
  const auto put = [&](uint16_t tag, const base::ByteWriter& bytes) {
    base::ByteWriter data = Request(a_, Minor::PutClientData);
    data.U32(space).U32(kFlo).U16(tag).U8(1).U8(0).U32(static_cast<uint32_t>(bytes.Size())).Bytes(bytes.View());
    ASSERT_EQ(Send(a_, std::move(data)), XStatus::Success);
    ASSERT_TRUE(a_.output.empty()) << tag;
  };
  // Rectangles are made of 32-bit values, so they must be written in the client's byte order,
  // which is taken from its output reader. For the single bytes of pixels and table the order
  // makes no difference.
  base::ByteWriter pixels{Output(a_).Order()}, table{Output(a_).Order()}, rectangles{Output(a_).Order()};
  for (uint8_t v = 0; v < 8; ++v) pixels.U8(v);
  for (int v = 0; v < 256; ++v) table.U8(static_cast<uint8_t>(255 - v));
  // The first rectangle covers columns -9 to -6, wholly left of the image, and must have no
  // effect. The second covers columns 2 to 4, so only pixels 2, 3 and 4 become 0xFD, 0xFC and
  // 0xFB, and the rest keep their source values.
  rectangles.I32(-9).I32(0).U32(4).U32(1).I32(2).I32(0).U32(3).U32(1);
  put(3, rectangles);
  put(1, pixels);
  put(2, table);
  base::ByteWriter get = Request(a_, Minor::GetClientData);
  ASSERT_EQ(Send(a_, std::move(get.U32(space).U32(kFlo).U32(64).U16(5).U8(0).U8(0))), XStatus::Success);
  base::ByteReader in = Output(a_);
  in.Skip(8);
  ASSERT_EQ(in.U32(), 8u);
  in.Skip(20);
  for (uint8_t expected : {0x00, 0x01, 0xFD, 0xFC, 0xFB, 0x05, 0x06, 0x07}) EXPECT_EQ(in.U8(), expected);
}

// One photoflo stores client rectangles in an ROI resource and a second one reads them back, so
// the resource is the only link between the two. The resource is then destroyed, and importing it
// must fail.
TEST_P(PointElement, RectanglesStoredInAnRoiComeBackCanonical) {
  constexpr uint16_t kImportClientROI = 3;
  constexpr uint16_t kImportROI = 8;
  constexpr uint16_t kExportClientROI = 32;
  constexpr uint16_t kExportROI = 37;
  const uint32_t space = IdOf(a_, 63), roi = IdOf(a_, 64);
  ASSERT_EQ(Send(a_, Request(a_, Minor::CreatePhotospace).U32(space)), XStatus::Success);
  ASSERT_EQ(Send(a_, Request(a_, Minor::CreateROI).U32(roi)), XStatus::Success);
  base::ByteWriter store = Request(a_, Minor::ExecuteImmediate);
  store.U32(space).U32(kFlo).U16(2).U8(0).U8(0);
  store.U16(kImportClientROI).U16(2).U32(3);
  store.U16(kExportROI).U16(3).U16(1).U16(0).U32(roi);
  ASSERT_EQ(Send(a_, std::move(store)), XStatus::Success);
  base::ByteWriter rectangles{Output(a_).Order()};
  // The first two rectangles cover columns 4 to 7 and 0 to 4 of rows 0 and 1, and merge into {0,
  // 0, 8, 2}. The third has height 0 and lies apart. At 16 bytes each, the three make the 48 bytes
  // that are sent in pieces below.
  rectangles.I32(4).I32(0).U32(4).U32(2).I32(0).I32(0).U32(5).U32(2).I32(-3).I32(5).U32(2).U32(0);
  // A rectangle at a time: the element waits for the rest.
  for (auto [from, to] : {std::pair{0, 16}, {16, 32}, {32, 48}}) {
    base::ByteWriter put = Request(a_, Minor::PutClientData);
    const auto piece = rectangles.View().subspan(from, to - from);
    // Only the piece that ends at byte 48 carries the final flag.
    put.U32(space).U32(kFlo).U16(1).U8(to == 48).U8(0).U32(static_cast<uint32_t>(piece.size())).Bytes(piece);
    ASSERT_EQ(Send(a_, std::move(put)), XStatus::Success);
    ASSERT_TRUE(a_.output.empty()) << from;
  }

  base::ByteWriter fetch = Request(a_, Minor::ExecuteImmediate);
  fetch.U32(space).U32(kFlo).U16(2).U8(0).U8(0);
  fetch.U16(kImportROI).U16(2).U32(roi);
  fetch.U16(kExportClientROI).U16(2).U16(1).U8(1).U8(0);
  ASSERT_EQ(Send(a_, std::move(fetch)), XStatus::Success);
  ASSERT_TRUE(a_.output.empty());
  base::ByteWriter get = Request(a_, Minor::GetClientData);
  ASSERT_EQ(Send(a_, std::move(get.U32(space).U32(kFlo).U32(64).U16(2).U8(0).U8(0))), XStatus::Success);
  base::ByteReader in = Output(a_);
  in.Skip(1);
  EXPECT_EQ(in.U8(), 1) << "done";
  in.Skip(6);
  ASSERT_EQ(in.U32(), 32u) << "two rectangles: the overlapping two merged, and the empty one as it was";
  in.Skip(20);
  for (const int32_t expected : {0, 0, 8, 2, -3, 5, 2, 0}) EXPECT_EQ(in.I32(), expected);

  ASSERT_EQ(Send(a_, Request(a_, Minor::DestroyROI).U32(roi)), XStatus::Success);
  base::ByteWriter missing = Request(a_, Minor::ExecuteImmediate);
  missing.U32(space).U32(kFlo).U16(2).U8(0).U8(0);
  missing.U16(kImportROI).U16(2).U32(roi);
  missing.U16(kExportClientROI).U16(2).U16(1).U8(1).U8(0);
  // As with other photoflo errors, the request succeeds and the failure is read from byte 11 of
  // the output.
  ASSERT_EQ(Send(a_, std::move(missing)), XStatus::Success);
  EXPECT_EQ(a_.output.at(11), 15) << "FloROI";
}

// An ROI of no rectangles reaches the client as no data, with ExportAvailable saying so.
TEST_P(PointElement, AnEmptyRoiIsAnnouncedWithNoRectangles) {
  constexpr uint16_t kImportClientROI = 3;
  constexpr uint16_t kExportClientROI = 32;
  constexpr uint8_t kNewData = 3;
  const uint32_t space = IdOf(a_, 65);
  ASSERT_EQ(Send(a_, Request(a_, Minor::CreatePhotospace).U32(space)), XStatus::Success);
  base::ByteWriter request = Request(a_, Minor::ExecuteImmediate);
  request.U32(space).U32(kFlo).U16(2).U8(1).U8(0);
  request.U16(kImportClientROI).U16(2).U32(0);
  // The notify field holds kNewData here, where the other exports hold 1, and this is the test
  // that expects an event from the export.
  request.U16(kExportClientROI).U16(2).U16(1).U8(kNewData).U8(0);
  ASSERT_EQ(Send(a_, std::move(request)), XStatus::Success);
  base::ByteWriter put = Request(a_, Minor::PutClientData);
  // Even with 0 rectangles announced, the import is closed by a final put, here of zero bytes.
  put.U32(space).U32(kFlo).U16(1).U8(1).U8(0).U32(0);
  ASSERT_EQ(Send(a_, std::move(put)), XStatus::Success);
  base::ByteReader events = Output(a_);
  // At least one 32-byte event is required; more output may follow it. The count checked below is
  // at byte 20, after the type byte and the 19 bytes skipped.
  ASSERT_GE(a_.output.size(), 32u);
  EXPECT_EQ(events.U8(), kEventBase + 2) << "ExportAvailable";
  events.Skip(19);
  EXPECT_EQ(events.U32(), 0u) << "no rectangles";
}

// A rectangle count is only the client's promise: the room for the region grows as rectangles come, and too few
// of them end the photoflo with FloValue carrying the count.
TEST_P(PointElement, AnAnnouncedRectangleCountReservesNoRoomForItself) {
  constexpr uint16_t kImportClientROI = 3;
  constexpr uint16_t kExportClientROI = 32;
  // At 16 bytes a rectangle, this count would need almost 64 GiB if the room were taken up front.
  constexpr uint32_t kCount = 0xFFFFFFFF;
  const uint32_t space = IdOf(a_, 66);
  ASSERT_EQ(Send(a_, Request(a_, Minor::CreatePhotospace).U32(space)), XStatus::Success);
  base::ByteWriter request = Request(a_, Minor::ExecuteImmediate);
  request.U32(space).U32(kFlo).U16(2).U8(0).U8(0);
  request.U16(kImportClientROI).U16(2).U32(kCount);
  request.U16(kExportClientROI).U16(2).U16(1).U8(1).U8(0);
  ASSERT_EQ(Send(a_, std::move(request)), XStatus::Success);
  // The message is evaluated only when the check fails, which means that output is not empty; on
  // success at(11) is not called.
  ASSERT_TRUE(a_.output.empty()) << "started: " << int(a_.output.at(11));
  base::ByteWriter rectangle{Output(a_).Order()};
  rectangle.I32(0).I32(0).U32(2).U32(2);
  base::ByteWriter put = Request(a_, Minor::PutClientData);
  // One rectangle, 16 bytes, marked final: the data ends far short of the announced count, and
  // that is what brings the error.
  put.U32(space).U32(kFlo).U16(1).U8(1).U8(0).U32(16).Bytes(rectangle.View());
  ASSERT_EQ(Send(a_, std::move(put)), XStatus::Success);
  ASSERT_EQ(a_.output.size(), 32u);
  base::ByteReader error = Output(a_);
  error.Skip(11);
  EXPECT_EQ(error.U8(), 18) << "FloValue";
  error.Skip(8);
  EXPECT_EQ(error.U32(), kCount);
}

// One image, a client LUT of one-byte entries, Point, BandSelect of `outBand` when the output has
// three bands, and a client export; with a plane, that image is Point's domain.
struct PointRun {
  // Pixels are stored band after band, not interleaved: RunPoint cuts them into `bands` equal
  // parts and sends each part as its own band.
  ClientImage image;
  std::vector<std::vector<uint8_t>> tables;  // one or three
  // With 1, band 0 has the smallest weight in the index of a three-band image; with 2, it has the
  // largest.
  uint8_t lutOrder = 1;
  // Bit b selects band b, so 7 selects all three and 5 selects bands 0 and 2.
  uint8_t mask = 7;
  // The number of levels of the values in the table, not the number of its entries, which is the
  // size of each vector in `tables`.
  uint32_t lutLevels = 256;
  // Borrowed, so the image must outlive the call to RunPoint. Null means that Point has no domain.
  const ClientImage* plane = nullptr;
  int32_t offsetX = 0;
  uint8_t outBand = 0;
  // The caller sets this together with three tables; RunPoint does not work it out from them. It
  // adds the BandSelect, without which `outBand` has no effect.
  bool tripleOutput = false;
  bool tablesInTwoPieces = false;
};

// Builds the request, sends the data and returns either the exported pixels or the photoflo error,
// whether that comes at the start or while data flows. It creates the photospace itself, so each
// call within a test needs a fresh `space`. The checks are EXPECT because ASSERT needs a function
// that returns void.
ProcessResult RunPoint(CoreClient& client, uint32_t space, const PointRun& run) {
  constexpr uint16_t kBandSelect = 12;
  const bool select = run.tripleOutput;
  // Elements are numbered in the order they are written: image 1, table 2, plane 3 if there is
  // one, then Point, BandSelect if wanted, and the export last. With a plane and no BandSelect the
  // count is 5, Point is 4, and the export reads from count - 1 = 4.
  const auto count = static_cast<uint16_t>(4 + (run.plane != nullptr) + select);
  ProcessResult result;
  EXPECT_EQ(Send(client, Request(client, Minor::CreatePhotospace).U32(space)), XStatus::Success);
  base::ByteWriter request = Request(client, Minor::ExecuteImmediate);
  request.U32(space).U32(kFlo).U16(count).U8(0).U8(0);
  const auto writeImage = [&](const ClientImage& image) {
    if (image.bands == 3) {
      request.U16(kImportClientPhoto).U16(16).U8(0).U8(2).U16(0);
      for (uint32_t value : {image.width, image.height, image.levels}) request.U32(value).U32(value).U32(value);
      request.U16(3).U16(4).U8(0).U8(0).U8(0).U8(2).U8(8).U8(8).U8(8).U8(2).U8(1).U8(1).U8(1).U8(1).U8(2).Zeros(3);
      return;
    }
    request.U16(kImportClientPhoto).U16(14).U8(0).U8(1).U16(0);
    request.U32(image.width).U32(0).U32(0).U32(image.height).U32(0).U32(0).U32(image.levels).U32(0).U32(0);
    request.U16(kUncompressedSingle).U16(2).U8(2).U8(2).U8(8).U8(0).U8(0).Zeros(3);
  };
  writeImage(run.image);
  const auto lutBands = static_cast<uint8_t>(run.tables.size());
  request.U16(kImportClientLUT).U16(8).U8(lutBands == 3 ? 2 : 1).U8(run.lutOrder).U16(0);
  // All three slots are written whatever the number of tables, because the element's length is
  // fixed at 8 units. Slots without a table hold 0.
  for (int b = 0; b < 3; ++b) request.U32(b < lutBands ? static_cast<uint32_t>(run.tables[b].size()) : 0);
  for (int b = 0; b < 3; ++b) request.U32(b < lutBands ? run.lutLevels : 0);
  uint16_t domain = 0;
  if (run.plane) {
    writeImage(*run.plane);
    domain = 3;
  }
  const auto point = static_cast<uint16_t>(3 + (run.plane != nullptr));
  request.U16(kPoint).U16(5).U16(1).U16(2).I32(run.offsetX).I32(0).U16(domain).U8(run.mask).U8(0);
  if (select) request.U16(kBandSelect).U16(2).U16(point).U8(run.outBand).U8(0);
  request.U16(kExportClientPhoto).U16(4).U16(static_cast<uint16_t>(count - 1)).U8(1).U8(0);
  request.U16(kUncompressedSingle).U16(1).U8(2).U8(2).U8(8).U8(0);
  EXPECT_EQ(Send(client, std::move(request)), XStatus::Success);
  // An X error begins with a 0 byte, while a reply begins with 1. A refused photoflo takes no
  // data, so the puts are skipped.
  if (client.output.size() >= 32 && client.output[0] == 0) {
    result.floError = client.output[11];
    return result;
  }
  const auto put = [&](uint16_t tag, std::span<const uint8_t> bytes, uint8_t band, bool final = true) {
    base::ByteWriter data = Request(client, Minor::PutClientData);
    data.U32(space).U32(kFlo).U16(tag).U8(final).U8(band).U32(static_cast<uint32_t>(bytes.size())).Bytes(bytes);
    EXPECT_EQ(Send(client, std::move(data)), XStatus::Success);
  };
  const auto putImage = [&](uint16_t tag, const ClientImage& image) {
    // Assumes that all bands have the same number of pixels.
    const size_t plane = image.pixels.size() / image.bands;
    for (int b = 0; b < image.bands; ++b)
      put(tag, std::span(image.pixels).subspan(plane * b, plane), static_cast<uint8_t>(b));
  };
  putImage(1, run.image);
  for (uint8_t b = 0; b < lutBands; ++b) {
    const std::span<const uint8_t> table = run.tables[b];
    // The first half goes without the final flag and the put below sends the rest, so a table of
    // odd length still arrives whole.
    if (run.tablesInTwoPieces) put(2, table.first(table.size() / 2), b, false);
    put(2, run.tablesInTwoPieces ? table.subspan(table.size() / 2) : table, b);
  }
  // The plane goes last, so Point already has its image and table and is left waiting for the
  // domain alone.
  if (run.plane) putImage(3, *run.plane);
  base::ByteWriter get = Request(client, Minor::GetClientData);
  EXPECT_EQ(Send(client, std::move(get.U32(space).U32(kFlo).U32(64).U16(count).U8(0).U8(0))), XStatus::Success);
  base::ByteReader in = Output(client);
  // An error raised while the data was processed shows up here in place of the reply.
  if (client.output.size() >= 32 && client.output[0] == 0) {
    result.floError = client.output[11];
    return result;
  }
  in.Skip(8);
  const uint32_t bytes = in.U32();
  in.Skip(20);
  // The loop also ends when the reader runs out, so a count larger than the data present does not
  // add pixels without end.
  for (uint32_t i = 0; i < bytes && in; ++i) result.pixels.push_back(in.U8());
  return result;
}

// Values wrap at 256: entry 4095 with `add` 100 is 4195 % 256 = 99.
std::vector<uint8_t> Table(int entries, int add) {
  std::vector<uint8_t> table(entries);
  for (int v = 0; v < entries; ++v) table[v] = static_cast<uint8_t>(v + add);
  return table;
}

TEST_P(PointElement, ThreeBandsMakeOneIndexInTheBandOrderOfTheTable) {
  // Levels 4, 4, 4, a whole byte each: (1, 2, 3), (0, 0, 0), (3, 3, 3).
  const ClientImage rgb{3, 1, 4, {1, 0, 3, 2, 0, 3, 3, 0, 3}, 3};
  PointRun run{.image = rgb, .tables = {Table(64, 0)}};
  // With 4 levels a band the weights are 1, 4 and 16. Pixel (1, 2, 3) has index 1 + 8 + 48 = 57,
  // and as the table maps each index to itself, the output is the index. In the reverse order
  // below it is 16 + 8 + 3 = 27.
  EXPECT_EQ(RunPoint(a_, IdOf(a_, 70), run).pixels, (std::vector<uint8_t>{1 + 2 * 4 + 3 * 16, 0, 63}));
  run.lutOrder = 2;
  EXPECT_EQ(RunPoint(a_, IdOf(a_, 71), run).pixels, (std::vector<uint8_t>{1 * 16 + 2 * 4 + 3, 0, 63}));
  // Bits with a byte index, a pair index for 16 levels a band, and multipliers of 1, 3 and 9.
  const struct {
    ClientImage image;
    // The product of the three bands' levels: 2 * 2 * 2 = 8, 16 * 16 * 16 = 4096 and 3 * 3 * 3 =
    // 27. In the last case pixel (2, 1, 2) has index 2 + 3 + 18 = 23 and comes out as 123.
    int entries;
    std::vector<uint8_t> expected;
  } kIndexes[] = {
      // A one-bit pixel is the top bit of its byte.
      {{2, 1, 2, {0x80, 0, 0, 0, 0x80, 0x80}, 3}, 8, {100 + 5, 100 + 4}},
      {{2, 1, 16, {1, 15, 2, 15, 3, 15}, 3}, 4096, {(100 + 1 + 2 * 16 + 3 * 256) % 256, (100 + 4095) % 256}},
      {{2, 1, 3, {2, 0, 1, 0, 2, 1}, 3}, 27, {100 + 2 + 1 * 3 + 2 * 9, 100 + 9}},
  };
  uint32_t n = 0;
  for (const auto& index : kIndexes) {
    PointRun other{.image = index.image, .tables = {Table(index.entries, 100)}};
    // Ids from 90 up stay apart from the 70 to 73 used by the other runs of this test.
    EXPECT_EQ(RunPoint(a_, IdOf(a_, 90 + n++), other).pixels, index.expected) << index.entries;
  }
  run.tables = {Table(63, 0)};
  EXPECT_EQ(RunPoint(a_, IdOf(a_, 72), run).floError, kFloMatch) << "a table short of the combinations";
  // The full table is put back so that the mask is the only reason left for the refusal.
  run.tables = {Table(64, 0)};
  run.mask = 3;
  EXPECT_EQ(RunPoint(a_, IdOf(a_, 73), run).floError, kFloMatch) << "every band must be selected";
}

TEST_P(PointElement, OneBandThroughThreeTablesLeavesUnselectedBandsAsTheSource) {
  const ClientImage grey{4, 1, 256, {0, 1, 2, 3}};
  // Mask 5 leaves out band 1, whose output must then be the grey source and not its table's 20,
  // 21, 22, 23.
  PointRun run{
      .image = grey, .tables = {Table(256, 10), Table(256, 20), Table(256, 30)}, .mask = 5, .tripleOutput = true};
  const std::vector<uint8_t> masked[] = {{10, 11, 12, 13}, {0, 1, 2, 3}, {30, 31, 32, 33}};
  for (uint8_t band = 0; band < 3; ++band) {
    // A run exports a single band, so checking the three output bands takes three runs.
    run.outBand = band;
    EXPECT_EQ(RunPoint(a_, IdOf(a_, 74 + band), run).pixels, masked[band]) << int{band};
  }
  run.mask = 7;
  run.outBand = 1;
  EXPECT_EQ(RunPoint(a_, IdOf(a_, 77), run).pixels, (std::vector<uint8_t>{20, 21, 22, 23}));
  // The tables come in two pieces each, after the image: the element waits for their last pieces.
  run.tablesInTwoPieces = true;
  run.outBand = 2;
  const ProcessResult pieces = RunPoint(a_, IdOf(a_, 78), run);
  EXPECT_EQ(pieces.floError, 0);
  EXPECT_EQ(pieces.pixels, (std::vector<uint8_t>{30, 31, 32, 33}));
}

TEST_P(PointElement, AControlPlaneChoosesThePixelsToMap) {
  const ClientImage pixels{8, 1, 256, {0, 1, 2, 3, 4, 5, 6, 7}};
  // A two-level pixel is the top bit of its byte, so this plane is set at columns 2, 3 and 4.
  const ClientImage plane{8, 1, 2, {0, 0, 0x80, 0x80, 0x80, 0, 0, 0}};
  std::vector<uint8_t> inverse(256);
  for (int v = 0; v < 256; ++v) inverse[v] = static_cast<uint8_t>(255 - v);
  PointRun run{.image = pixels, .tables = {inverse}, .mask = 1, .plane = &plane};
  EXPECT_EQ(RunPoint(a_, IdOf(a_, 78), run).pixels, (std::vector<uint8_t>{0, 1, 0xFD, 0xFC, 0xFB, 5, 6, 7}));
  // The plane moves one column right and now selects columns 3 to 5. Pixel 2 goes back to its
  // source value and pixel 5 becomes 0xFA. Column 0 has no plane pixel over it and counts as
  // outside.
  run.offsetX = 1;
  EXPECT_EQ(RunPoint(a_, IdOf(a_, 79), run).pixels, (std::vector<uint8_t>{0, 1, 2, 0xFC, 0xFB, 0xFA, 6, 7}));
}

// Bits through a table of two levels: every table of two entries, over lines of more than one word.
TEST_P(PointElement, BitsThroughATableOfBits) {
  constexpr uint8_t kOne = 0x80;  // a bit in a byte of its own, most significant first
  ClientImage bits{40, 1, 2, {}};
  for (int x = 0; x < 40; ++x) bits.pixels.push_back(x % 3 == 0 || x == 39 ? kOne : 0);
  // In order: all zeros, unchanged, inverted, all ones.
  const struct { uint8_t zero, one; } kTables[] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
  uint32_t id = 80;
  for (const auto& t : kTables) {
    // Table entries are plain values, 0 or 1, unlike the pixels, where a set bit is 0x80. With
    // `lutLevels` 2 the output has two levels as well, so a one is expected back as 0x80.
    PointRun run{.image = bits, .tables = {{t.zero, t.one}}, .lutLevels = 2};
    std::vector<uint8_t> expected;
    for (uint8_t pixel : bits.pixels) expected.push_back((pixel ? t.one : t.zero) ? kOne : 0);
    EXPECT_EQ(RunPoint(a_, IdOf(a_, id++), run).pixels, expected) << int{t.zero} << int{t.one};
  }
}

// Each test above runs twice, with false and with true, so its expected values must hold for both.
INSTANTIATE_TEST_SUITE_P(BothByteOrders, PointElement, ::testing::Bool());

}  // namespace
}  // namespace xserver::xie::testing

#include <limits>

#include "xserver/xie/tests/roi_data.h"

namespace xserver::xie::testing {
namespace {

TEST(RegionsOfInterest, RectanglesBecomeCanonicalRows) {
  // Overlapping in either order, touching in x, and stacked rows with equal spans.
  const RoiRect kRects[] = {{4, 0, 4, 2}, {0, 0, 5, 2}, {8, 0, 2, 2}, {0, 2, 10, 1}, {0, 3, 10, 1}, {3, 9, 0, 4}};
  // The expected words begin with a header of six: the bounds 0, 0 to 10, 13, the rectangle count
  // 2 and the size in bytes, 4 * 16. Each band follows as first row, number of rows and number of
  // runs, then a start and length for each run: 0, 4, 1, then 0, 10.
  const std::vector<uint32_t> roi = RoiDataOf(kRects);
  // Rows 0-1 and 2-3 have the same span, so one band covers all four rows; the rectangle of width 0 is carried as
  // a run of length 0.
  EXPECT_EQ(roi, (std::vector<uint32_t>{0, 0, 10, 13, 2, 4 * 16, 0, 4, 1, 0, 10, 9, 4, 1, 3, 0}));
  // The overlap splits the rows into three bands: row 0 has columns 0 to 3, row 1 has the union 0
  // to 5, and row 2 has 2 to 5. Two rectangles thus become three.
  const RoiRect kBands[] = {{0, 0, 4, 2}, {2, 1, 4, 2}};
  EXPECT_EQ(RoiDataOf(kBands),
            (std::vector<uint32_t>{0, 0, 6, 3, 3, 4 * 21, 0, 1, 1, 0, 4, 1, 1, 1, 0, 6, 2, 1, 1, 2, 4}));
  // Given bottom first, with rows between them that no rectangle covers.
  const RoiRect kApart[] = {{0, 5, 2, 1}, {1, 0, 3, 2}};
  // Rows 2 to 4 get no band of their own; the gap shows only in the second band starting at row 5.
  EXPECT_EQ(RoiDataOf(kApart), (std::vector<uint32_t>{0, 0, 4, 6, 2, 4 * 16, 0, 2, 1, 1, 3, 5, 1, 1, 0, 2}));
  // Negative coordinates pass unchanged; a far edge beyond the coordinates is held at the last one.
  constexpr int32_t kFirst = std::numeric_limits<int32_t>::min(), kLast = std::numeric_limits<int32_t>::max();
  // The first far edge is -2^31 + 2^32 - 1 = 2^31 - 1, exactly the last coordinate, so the full
  // width survives. The second rectangle starts one row before that limit, so its height of 10 is
  // cut to 1.
  const RoiRect kFar[] = {{kFirst, -5, 0xFFFFFFFF, 3}, {-7, kLast - 1, 10, 10}};
  const std::vector<RoiRect> far = RoiToRectangles(RoiDataOf(kFar));
  ASSERT_EQ(far.size(), 2u);
  EXPECT_EQ(far[0].x, kFirst);
  EXPECT_EQ(far[0].y, -5);
  EXPECT_EQ(far[0].width, 0xFFFFFFFFu);
  EXPECT_EQ(far[0].height, 3u);
  EXPECT_EQ(far[1].x, -7);
  EXPECT_EQ(far[1].y, kLast - 1);
  EXPECT_EQ(far[1].width, 10u);
  EXPECT_EQ(far[1].height, 1u);
}

// Random overlapping rectangles, in the order they come: the ROI covers exactly the pixels that they cover, in
// canonical rows (sorted, apart, and no two touching rows alike), whatever the order of the list.
TEST(RegionsOfInterest, OverlappingRectanglesCoverTheirPixelsInCanonicalRows) {
  constexpr int kSide = 64;
  uint32_t seed = 12345;
  const auto next = [&](uint32_t range) {
    // The fixed seed and the wrapping of unsigned arithmetic make each run use the same
    // rectangles. The shift drops the low bits, which repeat after short periods in a generator of
    // this kind.
    seed = seed * 1103515245 + 12345;
    return (seed >> 8) % range;
  };
  for (const int count : {2, 30, 1000}) {
    std::vector<RoiRect> rectangles;
    std::vector<bool> covered(kSide * kSide, false);
    for (int k = 0; k < count; ++k) {
      // Values in a braced list are evaluated left to right, which fixes the order x, y, width,
      // height. Width and height are at least 1, so no rectangle is empty, though many reach past
      // the 64 by 64 square; both bitmaps are clipped to it.
      const RoiRect r{static_cast<int32_t>(next(kSide)), static_cast<int32_t>(next(kSide)), 1 + next(12), 1 + next(40)};
      rectangles.push_back(r);
      for (int64_t y = r.y; y < std::min<int64_t>(kSide, int64_t{r.y} + r.height); ++y)
        for (int64_t x = r.x; x < std::min<int64_t>(kSide, int64_t{r.x} + r.width); ++x) covered[y * kSide + x] = true;
    }
    for (const bool reversed : {false, true}) {
      SCOPED_TRACE(::testing::Message() << count << (reversed ? " reversed" : ""));
      if (reversed) std::reverse(rectangles.begin(), rectangles.end());
      const std::vector<uint32_t> roi = RoiDataOf(rectangles);
      ASSERT_GE(roi.size(), kRoiHeaderWords);
      std::vector<bool> painted(kSide * kSide, false);
      const std::vector<RoiRect> out = RoiToRectangles(roi);
      // Word 4 of the header is the rectangle count.
      ASSERT_EQ(out.size(), roi[4]);
      for (size_t k = 0; k < out.size(); ++k) {
        const RoiRect& r = out[k];
        ASSERT_GT(r.width, 0u);
        if (k > 0) {
          const RoiRect& before = out[k - 1];
          if (before.y == r.y) {
            EXPECT_EQ(before.height, r.height) << "a band has one row range";
            // Strictly less, because two spans that touch should have been merged into one.
            EXPECT_LT(int64_t{before.x} + before.width, r.x) << "spans are sorted, apart and not touching";
          } else {
            // Equality is allowed, as bands may touch. Whether two touching bands should have been
            // one is checked further down.
            EXPECT_GE(r.y, before.y + static_cast<int32_t>(before.height)) << "bands do not overlap";
          }
        }
        for (int64_t y = r.y; y < int64_t{r.y} + r.height && y < kSide; ++y)
          for (int64_t x = r.x; x < int64_t{r.x} + r.width && x < kSide; ++x) {
            EXPECT_FALSE(painted[y * kSide + x]) << "no pixel twice";
            painted[y * kSide + x] = true;
          }
      }
      EXPECT_EQ(painted, covered);
      // Touching bands differ in their spans, or they would be one.
      for (size_t at = kRoiHeaderWords, before = 0; at + 3 <= roi.size(); at += 3 + 2 * roi[at + 2]) {
        if (before && roi[before] + roi[before + 1] == roi[at] && roi[before + 2] == roi[at + 2])
          EXPECT_FALSE(
              std::equal(roi.begin() + before + 3, roi.begin() + before + 3 + 2 * roi[at + 2], roi.begin() + at + 3));
        before = at;
      }
    }
  }
}

}  // namespace
}  // namespace xserver::xie::testing
