// BandSelect, BandCombine and BandExtract on client images, in both byte orders; the expected
// pixels are worked out by hand from the weighted sums.
#include "xserver/xie/tests/process_flo.h"

namespace xserver::xie::testing {
namespace {

// Sends one-band and three-band images through the band elements and checks the resulting bytes or
// the error code. The writers take the number of their source, so the same element can read an
// image directly or the result of an earlier element. Images are numbered from 1 in the order
// given, and the elements continue the count: after three images the first element is 4. Where a
// chain is written, RunProcess is also told how many elements it has.
constexpr uint16_t kBandCombine = 10;
constexpr uint16_t kBandExtract = 11;
constexpr uint16_t kBandSelect = 12;
constexpr uint8_t kFloValueCode = 18;

using BandElements = XieTest;

auto Select(uint8_t band, uint16_t source = 1) {
  return [=](base::ByteWriter& out, uint16_t) { out.U16(kBandSelect).U16(2).U16(source).U8(band).U8(0); };
}

void WriteExtract(base::ByteWriter& out, uint16_t source, uint32_t levels, float bias, std::array<float, 3> c) {
  // The length 7 counts four-byte words: 8 bytes of header, then levels, bias and three weights.
  // The levels are those of the result, not of the source.
  out.U16(kBandExtract).U16(7).U16(source).U16(0).U32(levels).U32(FloatBits(bias));
  for (float value : c) out.U32(FloatBits(value));
}

auto Extract(uint32_t levels, float bias, std::array<float, 3> c) {
  return [=](base::ByteWriter& out, uint16_t) { WriteExtract(out, 1, levels, bias, c); };
}

// Three bands of four pixels: band 0, then band 1, then band 2.
const ClientImage kRgb{4, 1, 256, {255, 0, 100, 10, 255, 0, 50, 20, 255, 0, 200, 30}, 3};

// The bands agree in their first two pixels and differ in the last two, which is where a wrong
// band would show. Bands count from 0, so 3 is a value error, while a one-band image is a match
// error even for band 0.
TEST_P(BandElements, SelectGivesOneBandOfThree) {
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 200), {kRgb}, {}, Select(0)).pixels, (std::vector<uint8_t>{255, 0, 100, 10}));
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 201), {kRgb}, {}, Select(2)).pixels, (std::vector<uint8_t>{255, 0, 200, 30}));
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 202), {kRgb}, {}, Select(1)).pixels, (std::vector<uint8_t>{255, 0, 50, 20}));
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 203), {kRgb}, {}, Select(3)).floError, kFloValueCode);
  const ClientImage grey{4, 1, 256, {1, 2, 3, 4}};
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 204), {grey}, {}, Select(0)).floError, kFloMatchCode);
}

TEST_P(BandElements, CombineMakesThreeBandsOfThreeImages) {
  const ClientImage red{3, 1, 256, {1, 2, 3}}, green{3, 1, 256, {10, 20, 30}}, blue{3, 1, 256, {100, 50, 0}};
  // Puts a BandCombine of images 1, 2 and 3 in front of another element. The result is number 4,
  // which is why the elements passed in read source 4.
  const auto combineThen = [](auto next) {
    return [=](base::ByteWriter& out, uint16_t tag) {
      out.U16(kBandCombine).U16(3).U16(1).U16(2).U16(3).U16(0);
      next(out, tag);
    };
  };
  const auto selectCombined = [&](uint8_t band) {
    return combineThen([=](base::ByteWriter& out, uint16_t) { out.U16(kBandSelect).U16(2).U16(4).U8(band).U8(0); });
  };
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 210), {red, green, blue}, {}, selectCombined(0), false, 2).pixels,
            (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 211), {red, green, blue}, {}, selectCombined(2), false, 2).pixels,
            (std::vector<uint8_t>{100, 50, 0}));
  // r + 2g + b
  const auto sum = combineThen([](base::ByteWriter& out, uint16_t) { WriteExtract(out, 4, 256, 0, {1, 2, 1}); });
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 212), {red, green, blue}, {}, sum, false, 2).pixels,
            (std::vector<uint8_t>{121, 92, 63}));
  // A two-level band beside two of 256 levels is accepted; the red band must come through
  // unchanged.
  const ClientImage bits{3, 1, 2, {0x80, 0, 0x80}};
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 213), {red, green, bits}, {}, selectCombined(0), false, 2).pixels,
            (std::vector<uint8_t>{1, 2, 3}))
      << "constrained bands of any class";
}

TEST_P(BandElements, ExtractSumsWeightedBands) {
  struct Row {
    const char* name;
    uint32_t levels;
    float bias;
    std::array<float, 3> c;
    std::vector<uint8_t> expected;
  };
  // The final sum is truncated too, not rounded: half of 255 plus 2.5 is exactly 130, but half of
  // 100 plus 2.5 is 52.5 and gives 52. With weights 1, 2, 1 the third pixel is 100 + 100 + 200 =
  // 400, clamped to 255. For the bit output, 25.5 - 5 and 10 - 5 are above 0 while 0 - 5 and 1 - 5
  // are not, so the bits are 1010, or 0xA0.
  const Row kRows[] = {
      // Each product is truncated to 1/64 before the sum: 4879 + 9579 + 1860 = 16318, and 16318 / 64 is 254.
      {"luma through tables", 256, 0, {0.299f, 0.587f, 0.114f}, {254, 0, 82, 18}},
      {"shifts, clamped to the top level", 256, 0, {1, 2, 1}, {255, 0, 255, 80}},
      {"negative sums give 0, not the top", 256, 0, {-1, 1, 0}, {0, 0, 0, 10}},
      {"the bias in fractions of 1/64", 256, 2.5f, {0.5f, 0, 0}, {130, 2, 52, 7}},
      {"no weights: lines of the bias", 256, 7, {0, 0, 0}, {7, 7, 7, 7}},
      {"a bit output is set where the sum is above 0", 2, -5, {0.1f, 0, 0}, {0xA0}},
  };
  uint32_t n = 0;
  for (const Row& row : kRows) {
    // A two-level result is read back packed, four pixels in one byte, so RunProcess has to be
    // told.
    const bool bits = row.levels == 2;
    const ProcessResult result =
        RunProcess(a_, IdOf(a_, 220 + n++), {kRgb}, {}, Extract(row.levels, row.bias, row.c), bits);
    EXPECT_EQ(result.floError, 0) << row.name;
    EXPECT_EQ(result.pixels, row.expected) << row.name;
  }
}

// Sums of shifts that stay within a byte go four pixels at a time, the last word partly; pairs
// through tables go straight from the source lines.
TEST_P(BandElements, ExtractWithoutSumsOfItsOwn) {
  // With 64 levels the largest sum is 63 + 2 x 63 + 63 = 252, so no pixel needs clamping. Six
  // pixels are one group of four and a partial one.
  const ClientImage rgb{6, 1, 64, {1, 2, 3, 60, 63, 0, 10, 20, 30, 1, 63, 0, 5, 6, 7, 1, 63, 63}, 3};
  std::vector<uint8_t> expected(6);
  for (size_t x = 0; x < 6; ++x)
    expected[x] = static_cast<uint8_t>(rgb.pixels[x] + 2 * rgb.pixels[6 + x] + rgb.pixels[12 + x]);
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 226), {rgb}, {}, Extract(256, 0, {1, 2, 1})).pixels, expected);
  // The weights in 1/64 are 16 and 48, both exact, and the band of weight 0 drops out. The
  // division truncates: the fourth pixel is (60 x 16 + 1 x 48) / 64 = 15.75, giving 15.
  std::vector<uint8_t> quarters(6);
  for (size_t x = 0; x < 6; ++x)
    quarters[x] = static_cast<uint8_t>((rgb.pixels[x] * 16 + rgb.pixels[12 + x] * 48) / 64);
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 227), {rgb}, {}, Extract(256, 0, {0.25f, 0, 0.75f})).pixels, quarters);
}

TEST_P(BandElements, ExtractRefusesSumsBeyondItsIntegers) {
  // 3 x 255 x 100000 is 76500000, past 2^25.
  const ProcessResult huge = RunProcess(a_, IdOf(a_, 230), {kRgb}, {}, Extract(256, 0, {100000, 100000, 100000}));
  EXPECT_EQ(huge.floError, kFloValueCode);
  // The limit holds on the negative side as well: -200000 x 255 is -51000000, below -2^25.
  const ProcessResult low = RunProcess(a_, IdOf(a_, 231), {kRgb}, {}, Extract(256, 0, {-200000, 0, 0}));
  EXPECT_EQ(low.floError, kFloValueCode);
  const ClientImage grey{4, 1, 256, {1, 2, 3, 4}};
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 232), {grey}, {}, Extract(256, 0, {1, 1, 1})).floError, kFloMatchCode);
}

TEST_P(BandElements, ExtractOfBitBandsWithoutWeightsWritesTheBias) {
  // Each byte holds one pixel in its high bit. The bands are 1010, 1100 and 0001, so the first
  // pixel takes the weights of bands 0 and 1: 3 + 10 + 20 = 33.
  const ClientImage bits{4, 1, 2, {0x80, 0, 0x80, 0, 0x80, 0x80, 0, 0, 0, 0, 0, 0x80}, 3};
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 240), {bits}, {}, Extract(256, 3, {0, 0, 0})).pixels,
            (std::vector<uint8_t>{3, 3, 3, 3}));
  // 1/64 steps: 3 + 10 x (b0) + 20 x (b1) + 40 x (b2)
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 241), {bits}, {}, Extract(256, 3, {10, 20, 40})).pixels,
            (std::vector<uint8_t>{33, 23, 13, 43}));
}

TEST_P(BandElements, ExtractOfRealsSumsInReals) {
  constexpr uint16_t kConstrain = 15, kUnconstrain = 28, kHardClip = 4;
  // The tag passed in is the number of the first element written, here Unconstrain. Extract reads
  // it, and Constrain reads the one after it, so the chain does not depend on how many images come
  // first.
  const auto chain = [](base::ByteWriter& out, uint16_t tag) {
    out.U16(kUnconstrain).U16(2).U16(1).U16(0);
    WriteExtract(out, tag, 256, 1, {0.5f, 0.25f, 2});
    out.U16(kConstrain).U16(6).U16(static_cast<uint16_t>(tag + 1)).U16(0).U32(256).U32(0).U32(0);
    out.U16(kHardClip).U16(0);
  };
  // 1 + r / 2 + g / 4 + 2b without fixed point: (10, 20, 30) gives 71; the sums above 255 are clipped.
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 250), {kRgb}, {}, chain, false, 3).pixels, (std::vector<uint8_t>{255, 1, 255, 71}));
}

INSTANTIATE_TEST_SUITE_P(BothByteOrders, BandElements, ::testing::Bool());

}  // namespace
}  // namespace xserver::xie::testing
