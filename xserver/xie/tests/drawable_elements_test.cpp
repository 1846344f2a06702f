// Images drawn into windows and pixmaps, in the server's image layouts.
#include "xserver/xie/tests/fake_core.h"

namespace xserver::xie::testing {
namespace {

// Runs photoflos of two elements against the test core and compares the pixels that reach a
// drawable or come out of one. The export tests store a photoflo, start it and then feed it with
// PutClientData; the import tests execute at once and fetch the result with GetClientData. The
// shared state is the core's tables of drawables, GCs, images and covered boxes, which a test
// fills before it sends the photoflo, since the checks at preparation read them. A failing
// photoflo still leaves its request with the status Success, and the error is found in the
// client's output.
constexpr uint16_t kImportClientPhoto = 2;
constexpr uint16_t kExportDrawable = 33;
constexpr uint16_t kExportDrawablePlane = 34;
constexpr uint16_t kUncompressedSingle = 2;
// The values FloCode() is compared with; 0 stands for no error.
constexpr uint8_t kFloDrawable = 6, kFloGC = 8, kFloMatch = 12, kFloValue = 18;

class DrawableElements : public XieTest {
 protected:
  void SetUp() override {
    XieTest::SetUp();
    // The immediate photoflos of DrawableImports run in this photospace. The stored ones do not
    // use it, and Put names them with a space of 0.
    ASSERT_EQ(Send(a_, Request(a_, Minor::CreatePhotospace).U32(space_)), XStatus::Success);
  }
  // ImportClientPhoto of one byte a pixel (or one bit, for 2 levels), least significant bit first,
  // -> the export, stored and started.
  void Create(uint16_t exportType, uint32_t width, uint32_t height, uint32_t levels, int16_t x = 0, int16_t y = 0,
              uint8_t stride = 0) {
    // The default follows the levels, not the depth in bits: 16 levels still come one byte a
    // pixel. A source that needs wider pixels has to pass its stride, as the 24-bit test does with
    // 32.
    if (stride == 0) stride = levels == 2 ? 1 : 8;
    base::ByteWriter request = Request(a_, Minor::CreatePhotoflo);
    request.U32(flo_).U16(2).U16(0);
    // The second number is the element's length in 4-byte words, its header included: 2 words on
    // this line, 9 for the sizes and levels of three bands, 1 for the technique and its parameter
    // count and 2 of parameters make 14. A field added to an element must be counted here, or the
    // request is malformed.
    request.U16(kImportClientPhoto).U16(14).U8(0).U8(1).U16(0);
    request.U32(width).U32(0).U32(0).U32(height).U32(0).U32(0).U32(levels).U32(0).U32(0);
    request.U16(kUncompressedSingle).U16(2).U8(1).U8(1).U8(stride).U8(0).U8(1).Zeros(3);
    request.U16(exportType).U16(5).U16(1).I16(x).I16(y).U16(0).U32(kDrawable).U32(kGC);
    ASSERT_EQ(Send(a_, std::move(request)), XStatus::Success);
    // Preparation errors show up in the output of this request. Send clears the output at the
    // start of a request, so a test has to look at FloCode() before it sends anything else.
    ASSERT_EQ(Send(a_, Request(a_, Minor::ExecutePhotoflo).U32(flo_).U8(0)), XStatus::Success);
  }
  // Feeds element 1, the import, as client a_. With `final` set no more data follow, so the
  // photoflo can run to its end within this request.
  void Put(std::span<const uint8_t> bytes, bool final) {
    base::ByteWriter put = Request(a_, Minor::PutClientData);
    put.U32(0).U32(flo_).U16(1).U8(final).U8(0).U32(static_cast<uint32_t>(bytes.size())).Bytes(bytes);
    ASSERT_EQ(Send(a_, std::move(put)), XStatus::Success);
  }
  // Reads byte 11 of whatever the last request put out, and gives 0 for an output too short to
  // hold an error. It means something after a request without a reply of its own, such as Create,
  // Put or Import.
  uint8_t FloCode() const { return a_.output.size() > 11 ? a_.output[11] : 0; }

  static constexpr uint32_t kDrawable = 0x500001, kGC = 0x500002;
  const uint32_t space_ = IdOf(a_, 20), flo_ = IdOf(a_, 21);
};

TEST_P(DrawableElements, LinesBecomeImagesOfTheDrawablesFormat) {
  const uint8_t pixels[] = {1, 2, 3, 4, 5, 6};
  const struct {
    uint8_t depth, bitsPerPixel, pad;
    bool msbFirst;
    std::vector<uint8_t> rows;
  } kRows[] = {
      {8, 8, 32, false, {1, 2, 3, 0, 4, 5, 6, 0}},
      {4, 4, 8, false, {0x21, 0x03, 0x54, 0x06}},
      {4, 4, 8, true, {0x12, 0x30, 0x45, 0x60}},
      {8, 32, 32, false, {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0}},
      {8, 32, 32, true, {0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0, 6}},
  };
  for (const auto& row : kRows) {
    core_.drawn.clear();
    core_.drawables[kDrawable] = {.depth = row.depth,
                                  .bitsPerPixel = row.bitsPerPixel,
                                  .scanlinePad = row.pad,
                                  .imageMsbFirst = row.msbFirst,
                                  .width = 10,
                                  .height = 10};
    // The core's GC table maps an id to a depth. It has to equal the drawable's depth, or
    // preparation ends in a match error.
    core_.gcs[kGC] = row.depth;
    Create(kExportDrawable, 3, 2, 1u << row.depth, 4, 5);
    Put(pixels, true);
    ASSERT_TRUE(a_.output.empty()) << int(FloCode());
    std::vector<uint8_t> rows;
    for (const auto& drawn : core_.drawn) {
      EXPECT_EQ(drawn.format, CoreImageFormat::ZPixmap);
      EXPECT_EQ(drawn.x, 4);
      // The lines may come in one draw or in two, so the expected y is worked out from the bytes
      // already gathered. Half of row.rows is one line: in the first layout that is 4 bytes, so a
      // draw that starts after 4 gathered bytes must be at y 5 + 1 = 6.
      EXPECT_EQ(drawn.y, 5 + static_cast<int>(rows.size() / (row.rows.size() / 2)));
      rows.insert(rows.end(), drawn.rows.begin(), drawn.rows.end());
    }
    EXPECT_EQ(rows, row.rows) << int(row.bitsPerPixel);
    // The photoflo stays stored after it has run, and the next round creates another under the
    // same id.
    ASSERT_EQ(Send(a_, Request(a_, Minor::DestroyPhotoflo).U32(flo_)), XStatus::Success);
  }
}

// The source has 2 levels while the pixmap is 8 deep, which a plane export accepts. The bits of a
// byte change order on the way, 0x80 to 0x01, and the 5 bytes of the 40-pixel line grow to 8 under
// the pad of 32.
TEST_P(DrawableElements, APlaneIsDrawnAsABitmapIntoADeeperPixmap) {
  core_.drawables[kDrawable] = {.depth = 8, .bitsPerPixel = 8, .scanlinePad = 32, .width = 40, .height = 1};
  core_.gcs[kGC] = 8;
  Create(kExportDrawablePlane, 40, 1, 2);
  const uint8_t line[] = {0x80, 0x00, 0x00, 0x01, 0xC0};
  Put(line, true);
  ASSERT_TRUE(a_.output.empty()) << int(FloCode());
  ASSERT_EQ(core_.drawn.size(), 1u);
  EXPECT_EQ(core_.drawn[0].format, CoreImageFormat::XYBitmap);
  EXPECT_EQ(core_.drawn[0].depth, 8);
  // Pixels 7, 24, 38 and 39, most significant bit first, padded to 32 bits.
  EXPECT_EQ(core_.drawn[0].rows, (std::vector<uint8_t>{0x01, 0x00, 0x00, 0x80, 0x03, 0, 0, 0}));
}

// The server's 3-byte pixels take bytes 0, 1 and 2 of each 32-bit pixel, in its image byte order.
TEST_P(DrawableElements, ThirtyTwoBitPixelsArePackedIntoThreeBytes) {
  // 0x123456 and 0xABCDEF: whole values of fill order LSFirst come most significant byte first.
  const uint8_t pixels[] = {0x00, 0x12, 0x34, 0x56, 0x00, 0xAB, 0xCD, 0xEF};
  for (const bool msbFirst : {false, true}) {
    core_.drawn.clear();
    core_.drawables[kDrawable] = {
        .depth = 24, .bitsPerPixel = 24, .scanlinePad = 32, .imageMsbFirst = msbFirst, .width = 2, .height = 1};
    core_.gcs[kGC] = 24;
    // The stride of 32 must be given, because the default for this many levels would be 8. The two
    // pixels then become 6 bytes, which the scanline pad of 32 bits fills up to 8.
    Create(kExportDrawable, 2, 1, 1u << 24, 0, 0, 32);
    Put(pixels, true);
    ASSERT_TRUE(a_.output.empty()) << int(FloCode());
    ASSERT_EQ(core_.drawn.size(), 1u);
    const std::vector<uint8_t> expected = msbFirst ? std::vector<uint8_t>{0x12, 0x34, 0x56, 0xAB, 0xCD, 0xEF, 0, 0}
                                                   : std::vector<uint8_t>{0x56, 0x34, 0x12, 0xEF, 0xCD, 0xAB, 0, 0};
    EXPECT_EQ(core_.drawn[0].rows, expected) << msbFirst;
    ASSERT_EQ(Send(a_, Request(a_, Minor::DestroyPhotoflo).U32(flo_)), XStatus::Success);
  }
}

// Through a stippled GC the plane is pushed, at most 64 lines at a time; through a solid one it is
// one bitmap for each strip.
TEST_P(DrawableElements, AStippledGCPushesThePlaneInChunksOfLines) {
  // More than one chunk of 64 lines but less than two: drawn from y 4, the chunks are 64 lines at
  // 4 and the other 36 at 68.
  constexpr uint32_t kLines = 100;
  // Four bytes hold a line of 32 one-bit pixels. 0x81 reads the same from either end, so the
  // change of bit order does not alter the expected bytes.
  const std::vector<uint8_t> lines(size_t{kLines} * 4, 0x81);
  for (const bool stippled : {true, false}) {
    core_.drawn.clear();
    core_.drawables[kDrawable] = {
        .depth = 8, .bitsPerPixel = 8, .scanlinePad = 32, .window = true, .width = 32, .height = kLines};
    core_.gcs[kGC] = 8;
    core_.stippledGCs.clear();
    if (stippled) core_.stippledGCs.insert(kGC);
    Create(kExportDrawablePlane, 32, kLines, 2, 3, 4);
    Put(lines, true);
    ASSERT_TRUE(a_.output.empty()) << int(FloCode());
    std::vector<std::pair<int, uint32_t>> draws;
    for (const auto& drawn : core_.drawn) {
      EXPECT_EQ(drawn.pushed, stippled);
      EXPECT_EQ(drawn.format, CoreImageFormat::XYBitmap);
      EXPECT_EQ(drawn.x, 3);
      EXPECT_EQ(drawn.rows.size(), drawn.height * 4u);
      EXPECT_EQ(drawn.rows[0], 0x81);
      draws.emplace_back(drawn.y, drawn.height);
    }
    const std::vector<std::pair<int, uint32_t>> expected =
        stippled ? std::vector<std::pair<int, uint32_t>>{{4, 64}, {68, 36}}
                 : std::vector<std::pair<int, uint32_t>>{{4, kLines}};
    EXPECT_EQ(draws, expected) << stippled;
    EXPECT_EQ(core_.pushesBegun, stippled ? 1 : 0) << "one bitmap for the activation";
    // The core keeps counting across rounds. Without this the solid round, which expects 0, would
    // still see the push of the stippled one.
    core_.pushesBegun = 0;
    ASSERT_EQ(Send(a_, Request(a_, Minor::DestroyPhotoflo).U32(flo_)), XStatus::Success);
  }
}

// The cases go from a missing resource to sources that do not fit. A depth of 0 in the table means
// that the drawable or GC is left out of the core. No data are sent: the verdict must be there
// when Create returns, which also holds for the case that agrees.
TEST_P(DrawableElements, DrawablesAndGCsAreCheckedAtPreparation) {
  const struct {
    const char* what;
    uint16_t type;
    uint8_t drawableDepth, gcDepth;
    uint32_t levels;
    uint8_t floCode;
    uint32_t errorValue;
    uint8_t gcScreen;
    bool cached;  // only a drawable and GC that were found to agree are kept for the next lookups
  } kCases[] = {
      {"no drawable", kExportDrawable, 0, 8, 256, kFloDrawable, kDrawable, 0, false},
      {"no GC", kExportDrawable, 8, 0, 256, kFloGC, kGC, 0, false},
      {"GC of another depth", kExportDrawable, 8, 1, 256, kFloMatch, 0, 0, false},
      {"GC of another screen", kExportDrawable, 8, 8, 256, kFloMatch, 0, 1, false},
      {"source of another depth", kExportDrawable, 8, 8, 16, kFloMatch, 0, 0, true},
      {"plane from bytes", kExportDrawablePlane, 8, 8, 256, kFloMatch, 0, 0, true},
      {"all agree", kExportDrawable, 8, 8, 256, 0, 0, 0, true},
  };
  for (const auto& c : kCases) {
    core_.drawables.clear();
    core_.gcs.clear();
    // The cached pair belongs to the client and would outlive the round, so a case expected to
    // cache nothing would find the pair of an earlier one.
    a_.cachedDrawableAndGC = {};
    if (c.drawableDepth) core_.drawables[kDrawable] = {.depth = c.drawableDepth, .bitsPerPixel = 8, .scanlinePad = 32};
    if (c.gcDepth) core_.gcs[kGC] = c.gcDepth;
    core_.gcScreens[kGC] = c.gcScreen;
    Create(c.type, 3, 1, c.levels);
    EXPECT_EQ(FloCode(), c.floCode) << c.what;
    // The error value is compared where the failure is about one resource, whose id it then holds.
    // The match errors have 0 in the table and are not compared.
    if (c.errorValue) EXPECT_EQ(a_.errorValue, c.errorValue) << c.what;
    const std::pair<uint32_t, uint32_t> cached = c.cached ? std::pair{kDrawable, kGC} : std::pair<uint32_t, uint32_t>{};
    EXPECT_EQ(a_.cachedDrawableAndGC, cached) << c.what;
    a_.output.clear();
    // A stored photoflo outlives a failed execution, so destroying it must succeed here too, and
    // it frees the id for the next case.
    ASSERT_EQ(Send(a_, Request(a_, Minor::DestroyPhotoflo).U32(flo_)), XStatus::Success);
  }
}

TEST_P(DrawableElements, ADrawableReplacedWhileThePhotofloWaitsEndsIt) {
  core_.drawables[kDrawable] = {.depth = 8, .bitsPerPixel = 8, .scanlinePad = 32, .width = 3, .height = 2};
  core_.gcs[kGC] = 8;
  Create(kExportDrawable, 3, 2, 256);
  // The id stays the same while the depth goes from 8 to 1. The check at preparation has already
  // passed, so the error can come only from a second look at the drawable when the data arrive.
  core_.drawables[kDrawable] = {.depth = 1, .bitsPerPixel = 1, .scanlinePad = 32, .width = 3, .height = 2};
  const uint8_t pixels[] = {1, 2, 3, 4, 5, 6};
  Put(pixels, true);
  EXPECT_EQ(FloCode(), kFloDrawable);
  EXPECT_TRUE(core_.drawn.empty()) << "nothing drawn into the new drawable";
}

// The owner's connection has gone while another client feeds its photoflo: the drawing is refused
// as an access error, before the drawable is looked at.
TEST_P(DrawableElements, AnOwnerGoneBeforeTheDataComeIsAnAccessError) {
  constexpr uint8_t kFloAccess = 1;
  core_.drawables[kDrawable] = {.depth = 8, .bitsPerPixel = 8, .scanlinePad = 32, .width = 3, .height = 2};
  core_.gcs[kGC] = 8;
  Create(kExportDrawable, 3, 2, 256);
  a_.gone = true;
  const uint8_t pixels[] = {1, 2, 3, 4, 5, 6};
  // Put() sends as a_, so the request is built here for b_. The photoflo is still named by a_'s
  // id, and the error goes to b_, whose request made the photoflo run.
  base::ByteWriter put = Request(b_, Minor::PutClientData);
  put.U32(0).U32(flo_).U16(1).U8(1).U8(0).U32(sizeof pixels).Bytes(pixels);
  ASSERT_EQ(Send(b_, std::move(put)), XStatus::Success);
  ASSERT_GT(b_.output.size(), 11u);
  EXPECT_EQ(b_.output[11], kFloAccess);
  EXPECT_TRUE(core_.drawn.empty());
  // Undone before TearDown closes a_.
  a_.gone = false;
}

// Turns the direction round: the core's image is the source and the client reads the result.
// Import runs the whole photoflo within one request, and Fetched then collects the bytes and
// events, so a test calls them in that order. Errors are in the output of Import itself and are
// lost once Fetched sends its request.
class DrawableImports : public DrawableElements {
 protected:
  // ImportDrawable (or ImportDrawablePlane with `plane`) -> ExportClientPhoto of bytes (or bits),
  // immediate.
  void Import(int16_t x, int16_t y, uint16_t width, uint16_t height, uint32_t fill, uint32_t plane = 0,
              uint8_t stride = 8) {
    base::ByteWriter request = Request(a_, Minor::ExecuteImmediate);
    // The 1 after the element count asks for the PhotofloDone event that the tests find behind the
    // data.
    request.U32(space_).U32(kFetch).U16(2).U8(1).U8(0);
    if (plane)
      request.U16(kImportDrawablePlane).U16(7).U32(kDrawable).I16(x).I16(y).U16(width).U16(height).U32(fill);
    else
      request.U16(kImportDrawable).U16(6).U32(kDrawable).I16(x).I16(y).U16(width).U16(height).U32(fill);
    // The plane mask is the one extra word of the plane import, which is why its length is 7 and
    // not 6. A mask of 0 selects the plain import, so it cannot be tried as a plane through this
    // helper.
    if (plane) request.U32(plane);
    request.U8(1).Zeros(3);
    request.U16(kExportClientPhoto)
        .U16(4)
        .U16(1)
        .U8(1)
        .U8(0)
        .U16(kUncompressedSingle)
        .U16(1)
        .U8(2)
        .U8(2)
        .U8(plane ? 1 : stride)
        .U8(1);
    ASSERT_EQ(Send(a_, std::move(request)), XStatus::Success);
  }
  // The photo's bytes, then the events after them.
  std::vector<uint8_t> Fetched(std::vector<uint8_t>& events) {
    base::ByteWriter get = Request(a_, Minor::GetClientData);
    // Asks for at most 100 bytes of element 2, the export. The photos read through this helper
    // fit, the largest being 48 bytes; a bigger one takes several requests.
    EXPECT_EQ(Send(a_, std::move(get.U32(space_).U32(kFetch).U32(100).U16(2).U8(0).U8(0))), XStatus::Success);
    base::ByteReader in = Output(a_);
    in.Skip(8);
    const uint32_t count = in.U32();
    // Together with the 8 bytes skipped and the 4 of the count, this makes the 32 bytes of the
    // fixed reply. The data follow, padded to 4 bytes: 6 bytes of pixels are followed by 2 of
    // padding before the first event.
    in.Skip(20);
    const base::ByteSpan bytes = in.Bytes(count);
    in.Align(4);
    const base::ByteSpan rest = in.Rest();
    // Copied, because the reader looks into the client's output, which the next Send clears.
    events.assign(rest.begin(), rest.end());
    return {bytes.begin(), bytes.end()};
  }

  static constexpr uint16_t kImportDrawable = 4, kImportDrawablePlane = 5, kExportClientPhoto = 31;
  static constexpr uint32_t kFetch = 7;
};

TEST_P(DrawableImports, CoveredPartsOfAWindowTakeTheFillAndAreReported) {
  core_.drawables[kDrawable] = {
      .depth = 8, .bitsPerPixel = 8, .scanlinePad = 32, .window = true, .realized = true, .width = 8, .height = 2};
  core_.images[kDrawable] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  core_.covered = {{4, 0, 4, 2}};
  // Reads row 1 alone, the values 9 to 16. Columns 4 to 7 are covered and take the fill cut down
  // to the depth: 0x123456 in 8 bits is 0x56. The box reported is the covered box cut to this
  // rectangle, so {4, 0, 4, 2} becomes {4, 1, 4, 1}.
  Import(0, 1, 8, 1, 0x123456);
  std::vector<uint8_t> events;
  EXPECT_EQ(Fetched(events), (std::vector<uint8_t>{9, 10, 11, 12, 0x56, 0x56, 0x56, 0x56}));
  ASSERT_EQ(core_.read.size(), 1u);
  EXPECT_EQ(core_.read[0].y, 1);
  ASSERT_EQ(events.size(), 64u) << "ImportObscured, then PhotofloDone";
  base::ByteReader event{events, Output(a_).Order()};
  EXPECT_EQ(event.U8(), kEventBase + 3);
  // The tag starts at byte 16 of the event; the element type, the drawable and the box follow, up
  // to its end at byte 32.
  event.Skip(15);
  EXPECT_EQ(event.U16(), 1) << "phototag";
  EXPECT_EQ(event.U16(), kImportDrawable);
  EXPECT_EQ(event.U32(), kDrawable);
  // The covered part of the rectangle read.
  EXPECT_EQ(event.I16(), 4);
  EXPECT_EQ(event.I16(), 1);
  EXPECT_EQ(event.U16(), 4);
  EXPECT_EQ(event.U16(), 1);
  EXPECT_EQ(events[32], kEventBase + 4);
}

// The covered parts are reported as the boxes of their region, band by band: two windows side by
// side over rows where only one of them reaches down make three boxes, not two.
TEST_P(DrawableImports, CoveredPartsAreReportedAsTheBoxesOfTheirRegion) {
  core_.drawables[kDrawable] = {
      .depth = 8, .bitsPerPixel = 8, .scanlinePad = 32, .window = true, .realized = true, .width = 12, .height = 4};
  core_.images[kDrawable] = std::vector<uint8_t>(48, 1);
  // The right-hand window is listed first, yet the events are expected from left to right and top
  // to bottom. Rows 0 and 1 hold both windows and give two boxes; rows 2 and 3 hold the left one
  // alone and give the third.
  core_.covered = {{8, 0, 2, 2}, {0, 0, 5, 4}};
  Import(0, 0, 12, 4, 0);
  std::vector<uint8_t> events;
  Fetched(events);
  const std::array<std::array<int, 4>, 3> expected{{{0, 0, 5, 2}, {8, 0, 2, 2}, {0, 2, 5, 2}}};
  ASSERT_EQ(events.size(), 32u * (expected.size() + 1)) << "ImportObscured for each box, then PhotofloDone";
  for (size_t i = 0; i < expected.size(); ++i) {
    base::ByteReader event{std::span(events).subspan(32 * i), Output(a_).Order()};
    EXPECT_EQ(event.U8(), kEventBase + 3);
    event.Skip(23);
    // The braces matter: initializers in a braced list are evaluated from left to right, so the
    // four reads take x, y, width and height in that order. Arguments of a function call would not
    // promise this.
    const std::array<int, 4> box{event.I16(), event.I16(), event.U16(), event.U16()};
    EXPECT_EQ(box, expected[i]) << i;
  }

  // A window over the rows of several reads is one box.
  core_.drawables[kDrawable].height = 1400;
  core_.images[kDrawable] = std::vector<uint8_t>(12 * 1400, 1);
  core_.covered = {{0, 0, 5, 1400}};
  core_.read.clear();
  Import(0, 0, 12, 1400, 0);
  std::vector<std::array<int, 4>> boxes;
  // The photo has 12 x 1400 = 16800 bytes, so at 4096 a request it takes at least five. The limit
  // of 20 ends the loop should the state never become 1, which means done.
  for (int round = 0; round < 20; ++round) {
    base::ByteWriter get = Request(a_, Minor::GetClientData);
    ASSERT_EQ(Send(a_, std::move(get.U32(space_).U32(kFetch).U32(4096).U16(2).U8(0).U8(0))), XStatus::Success);
    base::ByteReader in = Output(a_);
    in.Skip(1);
    const uint8_t state = in.U8();
    in.Skip(6);
    // Passes over the rest of the fixed reply and the pixels, as only the events behind them
    // matter here.
    in.Skip(in.U32() + 20);
    in.Align(4);
    const base::ByteSpan rest = in.Rest();
    for (size_t at = 0; at + 32 <= rest.size(); at += 32) {
      if (rest[at] != kEventBase + 3) continue;
      base::ByteReader event{rest.subspan(at + 24), Output(a_).Order()};
      boxes.push_back({event.I16(), event.I16(), event.U16(), event.U16()});
    }
    a_.output.clear();
    if (state == 1) break;
  }
  // Shows that the image really was read in pieces. Otherwise the single box below would say
  // nothing about joining the parts found by separate reads.
  EXPECT_GT(core_.read.size(), 1u);
  EXPECT_EQ(boxes, (std::vector<std::array<int, 4>>{{0, 0, 5, 1400}}));
}

// Pixels of three bytes are read in the server's image byte order, as its pixels of four are; the
// export gives whole 32-bit values least significant byte first.
TEST_P(DrawableImports, ThreeBytePixelsFollowTheImageByteOrder) {
  const struct {
    bool msbFirst;
    std::vector<uint8_t> expected;
  } kOrders[] = {{false, {0x11, 0x22, 0x33, 0, 0x44, 0x55, 0x66, 0}},
                 {true, {0x33, 0x22, 0x11, 0, 0x66, 0x55, 0x44, 0}}};
  // The bytes 0x11 0x22 0x33 are the value 0x332211 with LSB first and 0x112233 with MSB first.
  // Written out least significant byte first, they give 11 22 33 00 and 33 22 11 00.
  for (const auto& order : kOrders) {
    core_.drawables[kDrawable] = {.depth = 24,
                                  .bitsPerPixel = 24,
                                  .scanlinePad = 32,
                                  .imageMsbFirst = order.msbFirst,
                                  .realized = true,
                                  .width = 2,
                                  .height = 1};
    core_.images[kDrawable] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0, 0};
    Import(0, 0, 2, 1, 0, 0, 32);
    std::vector<uint8_t> events;
    EXPECT_EQ(Fetched(events), order.expected) << order.msbFirst;
    a_.output.clear();
  }
}

// Rows of other pixel sizes and orders are converted a line at a time: nibbles in the image byte
// order, and pairs most significant byte first under MSBFirst.
TEST_P(DrawableImports, OtherLayoutsAreConvertedLineByLine) {
  const struct {
    uint8_t depth, bitsPerPixel;
    bool msbFirst;
    std::vector<uint8_t> rows;
    uint8_t stride;
    std::vector<uint8_t> expected;  // exported whole values, least significant byte first
  } kLayouts[] = {
      {4, 4, false, {0x21, 0x03, 0, 0, 0x54, 0x06, 0, 0}, 8, {1, 2, 3, 4, 5, 6}},
      {4, 4, true, {0x12, 0x30, 0, 0, 0x45, 0x60, 0, 0}, 8, {1, 2, 3, 4, 5, 6}},
      {12,
       16,
       true,
       {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0, 0, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0, 0},
       16,
       {0x02, 0x01, 0x04, 0x03, 0x06, 0x05, 0x08, 0x07, 0x0A, 0x09, 0x0C, 0x0B}},
  };
  // In the 16-bit layout the bytes 01 02 are the value 0x0102, which leaves as 02 01. The high
  // bytes stay below 0x10, so the values fit the depth of 12. The nibble rows hold the same pixels
  // in both orders and must give the same result.
  for (const auto& layout : kLayouts) {
    core_.drawables[kDrawable] = {.depth = layout.depth,
                                  .bitsPerPixel = layout.bitsPerPixel,
                                  .scanlinePad = 32,
                                  .imageMsbFirst = layout.msbFirst,
                                  .realized = true,
                                  .width = 3,
                                  .height = 2};
    core_.images[kDrawable] = layout.rows;
    Import(0, 0, 3, 2, 0, 0, layout.stride);
    std::vector<uint8_t> events;
    EXPECT_EQ(Fetched(events), layout.expected) << int(layout.depth) << " " << layout.msbFirst;
    a_.output.clear();
  }
}

TEST_P(DrawableImports, APlaneOfAPixmapComesInAsBits) {
  core_.drawables[kDrawable] = {.depth = 8, .bitsPerPixel = 8, .scanlinePad = 32, .realized = true, .width = 16};
  core_.drawables[kDrawable].height = 1;
  core_.images[kDrawable] = {0xA5, 0x0F, 0, 0};  // the plane as a bitmap, most significant bit first
  core_.covered = {{0, 0, 16, 1}};               // a pixmap is never covered
  // The plane mask 4 has a single bit set, below the drawable's depth of 8, as the checks at
  // preparation demand. The core supplies the 16 pixels as 2 bytes, padded to 4.
  Import(0, 0, 16, 1, 0, 4);
  std::vector<uint8_t> events;
  EXPECT_EQ(Fetched(events), (std::vector<uint8_t>{0xA5, 0x0F}));
  EXPECT_EQ(events.size(), 32u) << "PhotofloDone alone";
}

// Column 1 plus 8 pixels ends at 9 in a window 8 wide. 0x0C has two bits set, and 0x100 is bit 8
// where a depth of 8 ends at bit 7. A height of 0 is a value error, while a width of 0 is
// accepted, as the test below shows.
TEST_P(DrawableImports, TheRectangleAndPlaneAreCheckedAtPreparation) {
  const struct {
    const char* what;
    int16_t x, y;
    uint16_t width, height;
    uint32_t plane;
    bool realized;
    uint8_t floCode;
    bool inputOnly = false;
  } kCases[] = {
      {"left of the drawable", -1, 0, 2, 1, 0, true, kFloValue},
      {"one beyond its width", 1, 0, 8, 1, 0, true, kFloValue},
      {"no lines", 0, 0, 2, 0, 0, true, kFloValue},
      {"two planes", 0, 0, 2, 1, 0x0C, true, kFloValue},
      {"a plane beyond the depth", 0, 0, 2, 1, 0x100, true, kFloValue},
      {"an unmapped window", 0, 0, 2, 1, 0, false, kFloDrawable},
      {"an input-only window", 0, 0, 2, 1, 0, true, kFloDrawable, true},
  };
  for (const auto& c : kCases) {
    // An input-only window has no depth, and so no pixel format.
    core_.drawables[kDrawable] = {.depth = static_cast<uint8_t>(c.inputOnly ? 0 : 8),
                                  .bitsPerPixel = static_cast<uint8_t>(c.inputOnly ? 0 : 8),
                                  .scanlinePad = 32,
                                  .window = true,
                                  .inputOnly = c.inputOnly,
                                  .realized = c.realized,
                                  .width = 8,
                                  .height = 1};
    Import(c.x, c.y, c.width, c.height, 0, c.plane);
    EXPECT_EQ(FloCode(), c.floCode) << c.what;
    a_.output.clear();
  }
}

// A rectangle without width reads lines without pixels, and the photoflo ends without data.
TEST_P(DrawableImports, ARectangleWithoutWidthGivesNoData) {
  core_.drawables[kDrawable] = {.depth = 8, .bitsPerPixel = 8, .scanlinePad = 32, .realized = true, .width = 4};
  core_.drawables[kDrawable].height = 2;
  core_.images[kDrawable] = {1, 2, 3, 4, 5, 6, 7, 8};
  // The rectangle still has two lines, so the photoflo must run through them and finish, with no
  // bytes in the reply and PhotofloDone as the one event.
  Import(1, 0, 0, 2, 0);
  ASSERT_EQ(FloCode(), 0);
  std::vector<uint8_t> events;
  EXPECT_TRUE(Fetched(events).empty());
  ASSERT_EQ(events.size(), 32u);
  EXPECT_EQ(events[0], kEventBase + 4) << "PhotofloDone";
}

// A suite needs its own instantiation, even where its fixture derives from another. The value true
// makes SetUp mark both clients as having the other byte order, so that their requests pass
// through XieSwapRequest first.
INSTANTIATE_TEST_SUITE_P(BothByteOrders, DrawableImports, ::testing::Bool());
INSTANTIATE_TEST_SUITE_P(BothByteOrders, DrawableElements, ::testing::Bool());

}  // namespace
}  // namespace xserver::xie::testing
