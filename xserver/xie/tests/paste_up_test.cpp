// PasteUp on client images, in both byte orders.
#include "xserver/xie/tests/process_flo.h"

namespace xserver::xie::testing {
namespace {

// The element type, written as the first word of each PasteUp element.
constexpr uint16_t kPasteUp = 26;
// The error codes below are what `floError` is compared with; 0 means the photoflo had no error.
constexpr uint8_t kFloLengthCode = 10;
constexpr uint8_t kFloSourceCode = 16;
constexpr uint8_t kFloValueCode = 18;

using PasteUpElement = XieTest;

// `source` is the number of the photoflo element that the tile reads, counted from 1. `x` and `y`
// place its top left pixel in the output and may be negative or past the edge.
struct Tile {
  uint16_t source;
  int32_t x, y;
};

// Returns a writer for one PasteUp element. It captures by value, so the tile list lives on in the
// lambda after this call has returned.
auto PasteUp(uint32_t width, uint32_t height, float constant, std::vector<Tile> tiles) {
  return [=](base::ByteWriter& out, uint16_t) {
    // The length counts 4-byte words: 28 bytes before the tiles make 7, and each tile's 12 bytes
    // make 3. One tile gives 10, 300 tiles give 907.
    out.U16(kPasteUp).U16(static_cast<uint16_t>(7 + 3 * tiles.size())).U16(static_cast<uint16_t>(tiles.size()));
    out.U16(0).U32(width).U32(height).U32(FloatBits(constant)).U32(0).U32(0);
    for (const Tile& t : tiles) out.U16(t.source).U16(0).I32(t.x).I32(t.y);
  };
}

TEST_P(PasteUpElement, LaterTilesCoverEarlierOnesAndTheRestIsTheConstant) {
  const ClientImage a{3, 2, 256, {1, 2, 3, 4, 5, 6}};
  const ClientImage b{2, 2, 256, {10, 20, 30, 40}};
  const ClientImage outside{1, 1, 256, {77}};
  // a from its pixel (1, 1) on; b over a's 6; the third tile lies wholly outside.
  const ProcessResult result =
      RunProcess(a_, IdOf(a_, 400), {a, b, outside}, {}, PasteUp(4, 3, 9, {{1, -1, -1}, {2, 1, 0}, {3, 10, 10}}));
  EXPECT_EQ(result.floError, 0);
  // In rows of four: 5 10 20 9, then 9 30 40 9, then a row that no tile reaches.
  EXPECT_EQ(result.pixels, (std::vector<uint8_t>{5, 10, 20, 9, 9, 30, 40, 9, 9, 9, 9, 9}));
}

// The lower tile's data come first and wait while the upper tile's lines are pasted; each band
// of three-band tiles is pasted on its own.
TEST_P(PasteUpElement, TilesArriveInAnyOrderAndBandsGoTheirOwnWay) {
  const ClientImage lower{1, 2, 256, {1, 2}};
  const ClientImage upper{1, 2, 256, {3, 4}};
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 440), {lower, upper}, {}, PasteUp(1, 5, 9, {{1, 0, 2}, {2, 0, 0}})).pixels,
            (std::vector<uint8_t>{3, 4, 1, 2, 9}));
  // Band 1 of a colour image, its tile a pixel to the right.
  const ClientImage colour{2, 1, 256, {1, 2, 11, 12, 21, 22}, 3};
  // Writes two elements: the PasteUp, then a BandSelect that takes the element numbered `tag` as
  // its source.
  const auto selectBand1 = [](base::ByteWriter& out, uint16_t tag) {
    PasteUp(3, 1, 0, {{1, 1, 0}})(out, tag);
    out.U16(12).U16(2).U16(tag).U8(1).U8(0);  // BandSelect
  };
  const ProcessResult result = RunProcess(a_, IdOf(a_, 441), {colour}, {}, selectBand1, false, 2);
  EXPECT_EQ(result.floError, 0);
  // The constant fills x = 0, then come band 1's two pixels.
  EXPECT_EQ(result.pixels, (std::vector<uint8_t>{0, 11, 12}));
}

// One tile-covered line a band each activation: a tall narrow image takes many activations for
// each strip it passes on, and finishes.
TEST_P(PasteUpElement, ATallTileIsPastedALineAtATime) {
  constexpr uint32_t kHeight = 30000;
  ClientImage tall{1, kHeight, 256, {}};
  // 13 is odd, so 256 successive lines all differ and a lost or repeated line shows.
  for (uint32_t y = 0; y < kHeight; ++y) tall.pixels.push_back(static_cast<uint8_t>(y * 13));
  std::vector<uint8_t> expected(tall.pixels);
  expected.push_back(5);
  const ProcessResult result = RunProcess(a_, IdOf(a_, 406), {tall}, {}, PasteUp(1, kHeight + 1, 5, {{1, 0, 0}}));
  EXPECT_EQ(result.floError, 0);
  EXPECT_TRUE(result.pixels == expected);
}

TEST_P(PasteUpElement, ATileAboveTheOutputSkipsItsFirstStrips) {
  // 20000 bytes come in more than one strip; the output starts at the tile's line 150.
  constexpr uint32_t kWidth = 100, kHeight = 200;
  ClientImage tall{kWidth, kHeight, 256, {}};
  for (uint32_t y = 0; y < kHeight; ++y) tall.pixels.insert(tall.pixels.end(), kWidth, static_cast<uint8_t>(y));
  std::vector<uint8_t> expected;
  for (uint32_t y = 0; y < 60; ++y) {
    expected.insert(expected.end(), 10, 3);
    expected.insert(expected.end(), 40, static_cast<uint8_t>(y < 50 ? 150 + y : 3));
  }
  const ProcessResult result = RunProcess(a_, IdOf(a_, 405), {tall}, {}, PasteUp(50, 60, 3, {{1, 10, -150}}));
  EXPECT_EQ(result.floError, 0);
  EXPECT_TRUE(result.pixels == expected);
}

TEST_P(PasteUpElement, EachOfMoreThan256TilesReadsItsOwnInput) {
  constexpr int32_t kTiles = 300;
  std::vector<Tile> tiles;
  // Only the last tile, index 299, reads the second image. An index cut to 8 bits would be 43,
  // whose source gives 5 and not 9.
  for (int32_t j = 0; j < kTiles; ++j) tiles.push_back({static_cast<uint16_t>(j + 1 < kTiles ? 1 : 2), j, 0});
  std::vector<uint8_t> expected(kTiles, 5);
  expected.back() = 9;
  const ProcessResult result =
      RunProcess(a_, IdOf(a_, 406), {{1, 1, 256, {5}}, {1, 1, 256, {9}}}, {}, PasteUp(kTiles, 1, 0, tiles));
  EXPECT_EQ(result.floError, 0);
  EXPECT_EQ(result.pixels, expected);
}

TEST_P(PasteUpElement, TheConstantIsRoundedIntoTheLevels) {
  const ClientImage tile{1, 1, 256, {1}};
  uint32_t n = 410;
  for (const auto& [constant, expected] :
       {std::pair{255.7f, 255}, {1000.0f, 255}, {127.5f, 128}, {127.4f, 127}, {-3.0f, 0}}) {
    SCOPED_TRACE(constant);
    EXPECT_EQ(RunProcess(a_, IdOf(a_, n++), {tile}, {}, PasteUp(2, 1, constant, {{1, 1, 5}})).pixels,
              (std::vector<uint8_t>{static_cast<uint8_t>(expected), static_cast<uint8_t>(expected)}));
  }
}

TEST_P(PasteUpElement, BitTilesArePastedBitByBit) {
  const ClientImage bits{8, 1, 2, {0xF0}, 1, 1};
  // At x = 40 the tile begins just past the last pixel, so all 40 bits are the constant 1.
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 420), {bits}, {}, PasteUp(40, 1, 1, {{1, 40, 0}}), true).pixels,
            std::vector<uint8_t>(5, 0xFF));
  // Moved by four pixels, 11110000 covers bits 4 to 11 and gives 00001111 00000000.
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 421), {bits}, {}, PasteUp(16, 1, 0, {{1, 4, 0}}), true).pixels,
            (std::vector<uint8_t>{0x0F, 0x00}));
}

TEST_P(PasteUpElement, RefusesMismatchedTilesAndBadLists) {
  const ClientImage bytes{1, 1, 256, {1}};
  // 200 levels against the other tile's 256 is the mismatch.
  const ClientImage other{1, 1, 200, {1}};
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 430), {bytes, other}, {}, PasteUp(2, 1, 0, {{1, 0, 0}, {2, 1, 0}})).floError,
            kFloMatchCode);
  // The second tile names element 0, which is no source.
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 431), {bytes}, {}, PasteUp(2, 1, 0, {{1, 0, 0}, {0, 1, 0}})).floError,
            kFloSourceCode);
  // A height of 0 is a value error, while a width of 0 below is accepted and gives no bytes.
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 432), {bytes}, {}, PasteUp(1, 0, 0, {{1, 0, 0}})).floError, kFloValueCode);
  const ProcessResult narrow = RunProcess(a_, IdOf(a_, 434), {bytes}, {}, PasteUp(0, 2, 0, {{1, 0, 0}}));
  EXPECT_EQ(narrow.floError, 0) << "lines without pixels";
  EXPECT_TRUE(narrow.pixels.empty());
  const auto tilesPastTheElement = [](base::ByteWriter& out, uint16_t) {
    // The count says two tiles, which need 13 words, but the length of 7 ends before the first.
    out.U16(kPasteUp).U16(7).U16(2).U16(0).U32(1).U32(1).U32(0).U32(0).U32(0);
  };
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 433), {bytes}, {}, tilesPastTheElement).floError, kFloLengthCode);
}

INSTANTIATE_TEST_SUITE_P(BothByteOrders, PasteUpElement, ::testing::Bool());

}  // namespace
}  // namespace xserver::xie::testing
