// ConvertFromIndex and ConvertToIndex on the colormaps of the stand-in server, in both byte orders:
// which pixels the colours get, what the colour list keeps and frees, and the ColorAlloc event.
#include "xserver/xie/tests/process_flo.h"

namespace xserver::xie::testing {
namespace {

// Runs index conversions against colormaps of the fake core and checks the pixels, the photoflo
// errors, the cells and the events that result. The builder functions send nothing themselves:
// they return callables that append elements to a request, so they serve RunProcess as well as the
// requests written out here for photoflos that must be left waiting. The tests set up and inspect
// the colormap under a single id, and its cells carry over from one run to the next within a test.
// ColorAllocData reads what the last request left in the client's output, so it has to come before
// the next request of that client.
constexpr uint16_t kBandSelect = 12;
constexpr uint16_t kConvertFromIndex = 16;
constexpr uint16_t kConvertToIndex = 18;
constexpr uint16_t kDefaultTechnique = 0;
constexpr uint16_t kAllocAll = 2;
constexpr uint8_t kFloColormapCode = 3;
constexpr uint8_t kFloTechniqueCode = 17;
constexpr uint8_t kFloValueCode = 18;
constexpr uint8_t kColorAllocEvent = kEventBase + 0;
constexpr uint32_t kColormap = 0x500;
constexpr uint8_t kSingle = 1, kTriple = 2;
constexpr uint16_t kWhite = 65535;

using CoreColormap = FakeCore::Colormap;

class IndexElements : public XieTest {
 protected:
  // A decomposed visual of two bits a channel: red 0x30, green 0x0C, blue 0x03.
  CoreColormap& AddSixBitColormap(CoreVisualClass visualClass) {
    // Only the visual is replaced. When a test has already put a colormap under this id, its cells
    // and use counts stay as they were.
    CoreColormap& map = core_.colormaps[kColormap];
    // The four entries are per channel, giving 64 pixel values in all. A pixel is red shifted by
    // 4, green by 2 and blue by 0, so the channels 3, 0, 1 make 0x31.
    map.visual = {.visualClass = visualClass,
                  .bitsPerRgb = 2,
                  .colormapEntries = 4,
                  .redMask = 0x30,
                  .greenMask = 0x0C,
                  .blueMask = 0x03,
                  .redOffset = 4,
                  .greenOffset = 2,
                  .blueOffset = 0};
    return map;
  }
};

// Writes two elements, the conversion and a BandSelect that takes one band of its result, so
// callers pass 2 as the last argument of RunProcess.
auto FromIndex(uint8_t photoClass, uint8_t precision, uint8_t band = 0, uint32_t colormap = kColormap) {
  // Captures by copy, because the callable is run after this function has returned and its
  // parameters are gone. The tag is the conversion's own and becomes the source of the BandSelect.
  return [=](base::ByteWriter& out, uint16_t tag) {
    out.U16(kConvertFromIndex).U16(3).U16(1).U8(photoClass).U8(precision).U32(colormap);
    out.U16(kBandSelect).U16(2).U16(tag).U8(band).U8(0);
  };
}

auto FromIndexSingle(uint8_t precision, uint32_t colormap = kColormap) {
  // The conversion's result is a single band already, so no second element follows and the tag is
  // not needed.
  return [=](base::ByteWriter& out, uint16_t) {
    out.U16(kConvertFromIndex).U16(3).U16(1).U8(kSingle).U8(precision).U32(colormap);
  };
}

auto ToIndex(uint32_t colorList, uint16_t technique, uint32_t fill = 0, bool notify = true) {
  return [=](base::ByteWriter& out, uint16_t) {
    // The fill pixel is the one parameter that AllocAll takes and the default technique has none.
    // The element's length grows with it, from 5 units to 6, and the two must change together or
    // the elements that follow are misread.
    const uint16_t params = technique == kAllocAll ? 1 : 0;
    out.U16(kConvertToIndex).U16(static_cast<uint16_t>(5 + params)).U16(1).U8(notify).U8(0);
    out.U32(kColormap).U32(colorList).U16(technique).U16(params);
    if (params) out.U32(fill);
  };
}

// The data of the ColorAlloc event in the last reply's output, if one was sent.
std::optional<uint32_t> ColorAllocData(const CoreClient& client) {
  base::ByteReader in = Output(client);
  in.Skip(4);
  const uint32_t replyWords = in.U32();
  // Events are looked for only after the reply, since its pixel bytes could equal the event code.
  // Five pixel bytes take two words, so the search starts at 32 + 8 = 40 and goes on in steps of
  // the 32 bytes an event has.
  const size_t first = 32 + size_t{replyWords} * 4;
  for (size_t at = first; at + 32 <= client.output.size(); at += 32) {
    if (client.output[at] != kColorAllocEvent) continue;
    // The event is read in the byte order of the reply's reader, not in that of the host. The data
    // is its last word, at byte 28.
    base::ByteReader event{std::span(client.output).subspan(at, 32), in.Order()};
    event.Skip(28);
    return event.U32();
  }
  return std::nullopt;
}

std::vector<uint32_t> ListedPixels(CoreClient& client, uint32_t list) {
  EXPECT_EQ(Send(client, Request(client, Minor::QueryColorList).U32(list)), XStatus::Success);
  base::ByteReader in = Output(client);
  in.Skip(4);
  // The reply's length in words is also the number of pixels, as each listed pixel takes one word.
  const uint32_t count = in.U32();
  EXPECT_EQ(in.U32(), kColormap);
  in.Skip(20);
  std::vector<uint32_t> pixels;
  // The reader is tested as well, so a reply shorter than its stated length ends the loop instead
  // of filling the list with bad values.
  for (uint32_t i = 0; i < count && in; ++i) pixels.push_back(in.U32());
  return pixels;
}

TEST_P(IndexElements, FromIndexGivesTheColoursOfPseudoColorCells) {
  CoreColormap& map = core_.AddColormap(kColormap, CoreVisualClass::PseudoColor, 256);
  // Multiplying by 257 spreads 8 bits over 16, so 255 becomes 65535 and the high byte gives the
  // number back. The bands differ so that a mix-up shows: green runs backwards, and blue starts at
  // 0x1234, whose high byte reaches 0x13 only at the last pixel, 0x1234 + 255 = 0x1333.
  for (uint32_t j = 0; j < 256; ++j)
    map.colors[j] = {static_cast<uint16_t>(j * 257), static_cast<uint16_t>((255 - j) * 257),
                     static_cast<uint16_t>(0x1234 + j)};
  const ClientImage pixels{4, 1, 256, {0, 1, 200, 255}};
  const std::vector<uint8_t> expected[] = {{0, 1, 200, 255}, {255, 254, 55, 0}, {0x12, 0x12, 0x12, 0x13}};
  for (uint8_t band = 0; band < 3; ++band)
    EXPECT_EQ(RunProcess(a_, IdOf(a_, 400 + band), {pixels}, {}, FromIndex(kTriple, 8, band), false, 2).pixels,
              expected[band]);
  // With one bit of precision, the top bit of red.
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 403), {pixels}, {}, FromIndexSingle(1), true).pixels, std::vector<uint8_t>{0x30});
}

// A colormap of 200 cells is read for its own cells only, though its pixels take 8 bits.
TEST_P(IndexElements, FromIndexOfAColormapOfFewerCellsThanItsPixelBits) {
  CoreColormap& map = core_.AddColormap(kColormap, CoreVisualClass::PseudoColor, 200);
  for (uint32_t j = 0; j < 200; ++j) map.colors[j] = {static_cast<uint16_t>(j * 257), 0, 0};
  // 199 is the last cell there is, while the 256 levels of the image would allow larger pixels.
  const ClientImage pixels{4, 1, 256, {0, 1, 150, 199}};
  const ProcessResult result = RunProcess(a_, IdOf(a_, 404), {pixels}, {}, FromIndex(kTriple, 8, 0), false, 2);
  EXPECT_EQ(result.floError, 0);
  EXPECT_EQ(result.pixels, (std::vector<uint8_t>{0, 1, 150, 199}));
}

TEST_P(IndexElements, FromIndexOfGreyAndOfChannels) {
  CoreColormap& grey = core_.AddColormap(kColormap, CoreVisualClass::StaticGray, 4);
  // Green and blue are set to 1 and 2 so that they cannot pass for the grey. Asking for the blue
  // band must still give the red component: pixel 2 holds 0xAAAA and yields 0xAA.
  for (uint16_t j = 0; j < 4; ++j) grey.colors[j] = {static_cast<uint16_t>(j * 0x5555), 1, 2};
  const ClientImage greys{4, 1, 4, std::vector<uint8_t>{3, 2, 1, 0}};
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 410), {greys}, {}, FromIndex(kTriple, 8, 2), false, 2).pixels,
            (std::vector<uint8_t>{0xFF, 0xAA, 0x55, 0}))
      << "every band the grey";

  // The grey cells stay behind under the same id, and their green is 1, so the 85 expected for
  // green can only come from the bits of the pixel.
  AddSixBitColormap(CoreVisualClass::TrueColor);
  // 0x27: red 2, green 1, blue 3, each a third of the full component.
  const ClientImage colours{3, 1, 64, std::vector<uint8_t>{0x27, 0, 0x3F}};
  const std::vector<uint8_t> expected[] = {{170, 0, 255}, {85, 0, 255}, {255, 0, 255}};
  for (uint8_t band = 0; band < 3; ++band)
    EXPECT_EQ(RunProcess(a_, IdOf(a_, 411 + band), {colours}, {}, FromIndex(kTriple, 8, band), false, 2).pixels,
              expected[band]);
}

TEST_P(IndexElements, FromIndexOfABitSourceOnTwoCells) {
  CoreColormap& map = core_.AddColormap(kColormap, CoreVisualClass::PseudoColor, 2);
  map.colors[0] = {0x1100, 0x2200, 0x3300};
  map.colors[1] = {0xEE00, 0xDD00, 0xCC00};
  // 0xA0 is the bits 1, 0, 1, 0, so cells 1 and 0 alternate. With one bit of precision 0xEE00
  // gives 1 and 0x1100 gives 0, which returns the same byte.
  const ClientImage bits{4, 1, 2, {0xA0}, 1, 1};
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 415), {bits}, {}, FromIndexSingle(8)).pixels,
            (std::vector<uint8_t>{0xEE, 0x11, 0xEE, 0x11}));
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 416), {bits}, {}, FromIndex(kTriple, 8, 2), false, 2).pixels,
            (std::vector<uint8_t>{0xCC, 0x33, 0xCC, 0x33}));
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 417), {bits}, {}, FromIndexSingle(1), true).pixels, std::vector<uint8_t>{0xA0})
      << "one bit in and out";
}

TEST_P(IndexElements, FromIndexRefusals) {
  core_.AddColormap(kColormap, CoreVisualClass::PseudoColor, 256);
  const ClientImage pixels{4, 1, 256, {0, 1, 2, 3}};
  // A precision of 0 and a class that is neither single nor triple are both value errors, while an
  // id without a colormap is reported as a colormap error.
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 420), {pixels}, {}, FromIndexSingle(0)).floError, kFloValueCode);
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 421), {pixels}, {}, FromIndex(3, 8), false, 2).floError, kFloValueCode);
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 422), {pixels}, {}, FromIndexSingle(8, kColormap + 1)).floError, kFloColormapCode);
  const ClientImage deep{4, 1, 16, std::vector<uint8_t>{0, 1, 2, 3}};
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 423), {deep}, {}, FromIndexSingle(8)).floError, kFloMatchCode)
      << "a 256-entry colormap needs 256 levels";
}

TEST_P(IndexElements, GreysTakeFreeCellsOnceEach) {
  core_.AddColormap(kColormap, CoreVisualClass::PseudoColor, 256);
  const uint32_t list = IdOf(a_, 430);
  ASSERT_EQ(Send(a_, Request(a_, Minor::CreateColorList).U32(list)), XStatus::Success);
  const ClientImage greys{5, 1, 256, {0, 255, 0, 128, 255}};
  const ProcessResult result = RunProcess(a_, IdOf(a_, 431), {greys}, {}, ToIndex(list, kDefaultTechnique));
  EXPECT_EQ(result.floError, 0);
  // Cells are handed out in the order the greys first occur, not by brightness: 0 takes cell 0,
  // 255 cell 1 and 128 cell 2. Repeated pixels reuse the cell already found.
  EXPECT_EQ(result.pixels, (std::vector<uint8_t>{0, 1, 0, 2, 1}));
  EXPECT_FALSE(ColorAllocData(a_)) << "every colour was had";
  const CoreColormap& map = core_.colormaps[kColormap];
  EXPECT_EQ(map.colors[1], (CoreColor{kWhite, kWhite, kWhite}));
  EXPECT_EQ(map.colors[2], (CoreColor{128 * 257, 128 * 257, 128 * 257}));
  // The list holds a cell once however many pixels use it, so destroying the list frees three
  // cells and not five.
  EXPECT_EQ(ListedPixels(a_, list), (std::vector<uint32_t>{0, 1, 2}));
  ASSERT_EQ(Send(a_, Request(a_, Minor::DestroyColorList).U32(list)), XStatus::Success);
  EXPECT_EQ(core_.colormaps[kColormap].freed, (std::vector<uint32_t>{0, 1, 2}));
  EXPECT_EQ(core_.colormaps[kColormap].uses[1], 0);
}

// 256 cells: black in 0, white in 1 and red beyond 3, all another client's; 2 and 3 free.
CoreColormap& CrowdedColormap(FakeCore& core) {
  CoreColormap& map = core.AddColormap(kColormap, CoreVisualClass::PseudoColor, 256);
  for (uint32_t i = 0; i < 256; ++i) {
    // Leaving these two without a use count is what makes them free; cells with a count belong to
    // someone and can at most be shared.
    if (i == 2 || i == 3) continue;
    map.colors[i] = i == 0 ? CoreColor{} : i == 1 ? CoreColor{kWhite, kWhite, kWhite} : CoreColor{kWhite, 0, 0};
    map.uses[i] = 1;
  }
  return map;
}

TEST_P(IndexElements, AFullColormapGivesTheClosestColour) {
  CrowdedColormap(core_);
  const uint32_t list = IdOf(a_, 440);
  ASSERT_EQ(Send(a_, Request(a_, Minor::CreateColorList).U32(list)), XStatus::Success);
  // 0x40 and 0x80 take the free cells; 0xC0 is matched by white; 0x10's closest, black, is held already.
  const ClientImage greys{5, 1, 256, {0x00, 0x40, 0x80, 0xC0, 0x10}};
  const ProcessResult result = RunProcess(a_, IdOf(a_, 441), {greys}, {}, ToIndex(list, kDefaultTechnique));
  EXPECT_EQ(result.pixels, (std::vector<uint8_t>{0, 2, 3, 1, 0}));
  // Four cells of which one matched, one matched and one reused: 4 - 1 + (2 << 16).
  EXPECT_EQ(ColorAllocData(a_), 0x20003u);
  // White in cell 1 is listed although it was only matched, so it is released with the rest.
  EXPECT_EQ(ListedPixels(a_, list), (std::vector<uint32_t>{0, 1, 2, 3}));
  // Cell 0 had one use from the other client. Black serves two different greys here, 0x00 and
  // 0x10, and still adds a single reference.
  EXPECT_EQ(core_.colormaps[kColormap].uses[0], 2) << "one reference for the element's client";
}

TEST_P(IndexElements, AllocAllFillsOnceAnAllocationFails) {
  CrowdedColormap(core_);
  const uint32_t list = IdOf(a_, 450);
  ASSERT_EQ(Send(a_, Request(a_, Minor::CreateColorList).U32(list)), XStatus::Success);
  const ClientImage greys{6, 1, 256, {0x00, 0x40, 0x80, 0xC0, 0x10, 0x40}};
  const ProcessResult result = RunProcess(a_, IdOf(a_, 451), {greys}, {}, ToIndex(list, kAllocAll, 77));
  // From the first failure on, new colours get the fill pixel 77, even 0x10, for which black would
  // be close. The last 0x40 still gets 2, because its cell was allocated before the failure.
  EXPECT_EQ(result.pixels, (std::vector<uint8_t>{0, 2, 3, 77, 77, 2}));
  EXPECT_EQ(ColorAllocData(a_), 3u) << "three cells, and the failure";
  // The fill pixel was not allocated, so it must not enter the list; otherwise destroying the list
  // would free a cell that the client does not own.
  EXPECT_EQ(ListedPixels(a_, list), (std::vector<uint32_t>{0, 2, 3}));
  ASSERT_EQ(Send(a_, Request(a_, Minor::DestroyColorList).U32(list)), XStatus::Success);
  EXPECT_EQ(core_.colormaps[kColormap].freed, (std::vector<uint32_t>{0, 2, 3}));
}

TEST_P(IndexElements, AllocAllWantsAListAndADynamicVisual) {
  CrowdedColormap(core_);
  const ClientImage greys{2, 1, 256, {1, 2}};
  // The first refusal is for the missing list, on a colormap whose visual would do. The second has
  // a list but a TrueColor visual, so each condition is tested alone.
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 460), {greys}, {}, ToIndex(0, kAllocAll, 1)).floError, kFloTechniqueCode);
  AddSixBitColormap(CoreVisualClass::TrueColor);
  const uint32_t list = IdOf(a_, 461);
  ASSERT_EQ(Send(a_, Request(a_, Minor::CreateColorList).U32(list)), XStatus::Success);
  const ClientImage fourGreys{4, 1, 4, std::vector<uint8_t>{0, 1, 2, 3}};
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 462), {fourGreys}, {}, ToIndex(list, kAllocAll, 1)).floError, kFloTechniqueCode);
  // The default technique runs on TrueColor, without a list too: grey v is v in every channel. The
  // output has 64 levels, which the client receives in the high six bits.
  const ProcessResult result = RunProcess(a_, IdOf(a_, 463), {fourGreys}, {}, ToIndex(0, kDefaultTechnique));
  EXPECT_EQ(result.floError, 0);
  // Repeating a two-bit grey in the three channels multiplies it by 0x15: 1 gives 0x15, 2 gives
  // 0x2A and 3 gives 0x3F.
  EXPECT_EQ(result.pixels, (std::vector<uint8_t>{0x00, 0x15, 0x2A, 0x3F}));
}

TEST_P(IndexElements, ColoursOnTrueColorTakeAChannelEach) {
  AddSixBitColormap(CoreVisualClass::TrueColor);
  // Two rows of three pixels, band after band: (3,0,1) (0,2,0) (3,3,3) and (0,0,0) (3,0,1) (0,3,3).
  ClientImage rgb{3, 2, 4, {}, 3};
  // The pixels go in one band after another, six values each, so the first pixel takes its
  // channels from positions 0, 6 and 12: 3, 0 and 1, which make 0x31.
  for (const std::vector<uint8_t>& band :
       {std::vector<uint8_t>{3, 0, 3, 0, 3, 0}, {0, 2, 3, 0, 0, 3}, {1, 0, 3, 0, 1, 3}})
    for (uint8_t v : band) rgb.pixels.push_back(v);
  const ProcessResult result = RunProcess(a_, IdOf(a_, 470), {rgb}, {}, ToIndex(0, kDefaultTechnique));
  EXPECT_EQ(result.floError, 0);
  EXPECT_EQ(result.pixels, (std::vector<uint8_t>{0x31, 0x08, 0x3F, 0x00, 0x31, 0x0F}));

  // The two rows many times over, sent in parts band after band: the rows of the first strips are
  // marked while the others are still to come.
  constexpr uint32_t kRepeats = 4000;
  ClientImage tall{3, 2 * kRepeats, 4, {}, 3};
  tall.pieces = 3;
  std::vector<uint8_t> expected;
  // The repeats stay inside each band, because the three bands are stored one after another.
  // Repeating the whole small image instead would mix the bands up.
  for (int b = 0; b < 3; ++b)
    for (uint32_t r = 0; r < kRepeats; ++r)
      tall.pixels.insert(tall.pixels.end(), rgb.pixels.begin() + 6 * b, rgb.pixels.begin() + 6 * b + 6);
  // The expected rows are copies of the small result, which has been compared with literal values
  // above.
  for (uint32_t r = 0; r < kRepeats; ++r) expected.insert(expected.end(), result.pixels.begin(), result.pixels.end());
  const ProcessResult inParts = RunProcess(a_, IdOf(a_, 471), {tall}, {}, ToIndex(0, kDefaultTechnique));
  EXPECT_EQ(inParts.floError, 0);
  EXPECT_EQ(inParts.pixels, expected);
}

TEST_P(IndexElements, ColoursOnPseudoColorThroughTablesAndHashing) {
  core_.AddColormap(kColormap, CoreVisualClass::PseudoColor, 256, 8);
  const uint32_t list = IdOf(a_, 480);
  ASSERT_EQ(Send(a_, Request(a_, Minor::CreateColorList).U32(list)), XStatus::Success);
  // Four levels a band: 6 bits, one table; 32 levels: 15 bits, hashed.
  for (uint32_t levels : {4u, 32u}) {
    ClientImage rgb{4, 1, levels, {}, 3};
    for (const std::vector<uint8_t>& band : {std::vector<uint8_t>{1, 0, 1, 3}, {2, 0, 2, 3}, {3, 0, 3, 2}})
      for (uint8_t v : band) rgb.pixels.push_back(v);
    const ProcessResult result = RunProcess(a_, IdOf(a_, 481 + levels), {rgb}, {}, ToIndex(list, kDefaultTechnique));
    EXPECT_EQ(result.floError, 0) << levels;
    // The second run begins by freeing what the list held from the first.
    EXPECT_EQ(result.pixels, (std::vector<uint8_t>{0, 1, 0, 2})) << levels;
    // The 16-bit distance between neighbouring levels: 65535 / 3 = 21845 for 4 levels and 65535 /
    // 31 = 2114 for 32. Cell 0 holds the first pixel, so its components are one, two and three
    // steps.
    const auto step = static_cast<uint16_t>(kWhite / (levels - 1));
    EXPECT_EQ(core_.colormaps[kColormap].colors[0], (CoreColor{step, uint16_t(2 * step), uint16_t(3 * step)}));
  }
}

TEST_P(IndexElements, AColorListServesOnePhotofloAtATime) {
  core_.AddColormap(kColormap, CoreVisualClass::PseudoColor, 256);
  const uint32_t list = IdOf(a_, 490), space = IdOf(a_, 491);
  ASSERT_EQ(Send(a_, Request(a_, Minor::CreateColorList).U32(list)), XStatus::Success);
  ASSERT_EQ(Send(a_, Request(a_, Minor::CreatePhotospace).U32(space)), XStatus::Success);
  // A photoflo waiting for its image holds the list.
  base::ByteWriter request = Request(a_, Minor::ExecuteImmediate);
  request.U32(space).U32(1).U16(3).U8(0).U8(0);
  request.U16(kImportClientPhotoElement).U16(14).U8(0).U8(1).U16(0);
  request.U32(2).U32(0).U32(0).U32(1).U32(0).U32(0).U32(256).U32(0).U32(0);
  request.U16(kUncompressedSingleTechnique).U16(2).U8(2).U8(2).U8(8).U8(0).U8(0).Zeros(3);
  // The builder writes straight into the request, as element 2 between import and export.
  // Notification is off, and no image data is sent, so the photoflo stays waiting.
  ToIndex(list, kDefaultTechnique, 0, false)(request, 2);
  request.U16(kExportClientPhotoElement).U16(4).U16(2).U8(1).U8(0);
  request.U16(kUncompressedSingleTechnique).U16(1).U8(2).U8(2).U8(8).U8(0);
  ASSERT_EQ(Send(a_, std::move(request)), XStatus::Success);
  // An empty output shows that the photoflo was accepted. Without this check the access error
  // below could not be put down to a list in use.
  ASSERT_TRUE(a_.output.empty());
  constexpr uint8_t kFloAccessCode = 1;
  const ClientImage greys{2, 1, 256, {1, 2}};
  // Another client names the same list and is refused while the first photoflo runs.
  EXPECT_EQ(RunProcess(b_, IdOf(b_, 492), {greys}, {}, ToIndex(list, kDefaultTechnique)).floError, kFloAccessCode);
  // Destroyed while held, the list goes when the photoflo ends.
  ASSERT_EQ(Send(a_, Request(a_, Minor::DestroyColorList).U32(list)), XStatus::Success);
  ASSERT_EQ(Send(a_, Request(a_, Minor::DestroyPhotospace).U32(space)), XStatus::Success);
}

TEST_P(IndexElements, AColormapThatGoesWhileThePhotofloWaitsEndsIt) {
  core_.AddColormap(kColormap, CoreVisualClass::PseudoColor, 256);
  const uint32_t space = IdOf(a_, 495);
  ASSERT_EQ(Send(a_, Request(a_, Minor::CreatePhotospace).U32(space)), XStatus::Success);
  base::ByteWriter request = Request(a_, Minor::ExecuteImmediate);
  request.U32(space).U32(1).U16(3).U8(0).U8(0);
  request.U16(kImportClientPhotoElement).U16(14).U8(0).U8(1).U16(0);
  request.U32(2).U32(0).U32(0).U32(1).U32(0).U32(0).U32(256).U32(0).U32(0);
  request.U16(kUncompressedSingleTechnique).U16(2).U8(2).U8(2).U8(8).U8(0).U8(0).Zeros(3);
  ToIndex(0, kDefaultTechnique)(request, 2);
  request.U16(kExportClientPhotoElement).U16(4).U16(2).U8(1).U8(0);
  request.U16(kUncompressedSingleTechnique).U16(1).U8(2).U8(2).U8(8).U8(0);
  ASSERT_EQ(Send(a_, std::move(request)), XStatus::Success);
  ASSERT_TRUE(a_.output.empty());
  // The colormap existed when the photoflo was started, so the start raises no error. It has to go
  // before the pixels arrive, as their arrival sets the conversion going.
  core_.colormaps.erase(kColormap);
  const uint8_t greys[] = {1, 2};
  base::ByteWriter data = Request(a_, Minor::PutClientData);
  data.U32(space).U32(1).U16(1).U8(1).U8(0).U32(2).Bytes(greys);
  // The request itself succeeds. The failure of the photoflo is reported separately, as a 32-byte
  // error in the client's output.
  ASSERT_EQ(Send(a_, std::move(data)), XStatus::Success);
  ASSERT_GE(a_.output.size(), 32u);
  base::ByteReader error = Output(a_);
  // A first byte of 0 tells an error from a reply or an event. The photoflo's error code follows
  // at byte 11 and the offending colormap's id at byte 20.
  EXPECT_EQ(error.U8(), 0);
  error.Skip(10);
  EXPECT_EQ(error.U8(), kFloColormapCode);
  error.Skip(8);
  EXPECT_EQ(error.U32(), kColormap) << "the colormap named";
}

// The parameter selects the clients' byte order, so the hand-built requests and the readers above
// are exercised in both.
INSTANTIATE_TEST_SUITE_P(BothByteOrders, IndexElements, ::testing::Bool());

}  // namespace
}  // namespace xserver::xie::testing
