// ConvertFromRGB and ConvertToRGB on client images, in both byte orders. One band of the result is
// taken out with BandSelect, and real results are brought to levels with Constrain first; the
// expected values are worked out by hand from the matrices.
#include "xserver/xie/tests/process_flo.h"

namespace xserver::xie::testing {
namespace {

constexpr uint16_t kBandSelect = 12;
constexpr uint16_t kConstrain = 15;
constexpr uint16_t kConvertFromRGB = 17;
constexpr uint16_t kConvertToRGB = 19;
constexpr uint16_t kUnconstrain = 28;
constexpr uint16_t kHardClip = 4;
constexpr uint16_t kCieLab = 2, kCieXyz = 4, kYCbCr = 6, kYcc = 8;
constexpr uint16_t kWhiteNone = 1, kCieLabShift = 2;
constexpr uint16_t kGamutNone = 1, kClipRgb = 2;
constexpr uint8_t kFloTechniqueCode = 17;

using ColorConversion = XieTest;

// The technique parameters of a conversion: whole words, and words of two 16-bit fields.
struct Word {
  uint32_t value = 0;
  bool halves = false;
};
using Words = std::vector<Word>;

Word Real(float value) { return {FloatBits(value)}; }
Word Halves(uint16_t first, uint16_t second) { return {uint32_t{first} << 16 | second, true}; }

Words YCbCr(bool toRgb, std::array<float, 3> bias, uint16_t gamut = kGamutNone) {
  Words words{{256}, {256}, {256}, Real(0.299f), Real(0.587f), Real(0.114f)};
  for (float b : bias) words.push_back(Real(b));
  if (toRgb) words.push_back(Halves(gamut, 0));
  return words;
}

Words Ycc(float scale) { return {{256}, {256}, {256}, Real(0.299f), Real(0.587f), Real(0.114f), Real(scale)}; }

Words Cie(bool toRgb, std::array<float, 9> matrix, uint16_t white, uint16_t gamut = kGamutNone,
          std::array<float, 3> whitePoint = {}) {
  Words words;
  for (float v : matrix) words.push_back(Real(v));
  words.push_back(Halves(white, white == kCieLabShift ? 3 : 0));
  if (toRgb) words.push_back(Halves(gamut, 0));
  if (white == kCieLabShift)
    for (float v : whitePoint) words.push_back(Real(v));
  return words;
}

constexpr std::array<float, 9> kIdentity{1, 0, 0, 0, 1, 0, 0, 0, 1};

void WriteWords(base::ByteWriter& out, const Words& words) {
  for (const Word& word : words) {
    if (word.halves)
      out.U16(static_cast<uint16_t>(word.value >> 16)).U16(static_cast<uint16_t>(word.value));
    else
      out.U32(word.value);
  }
}

struct Chain {
  bool unconstrainFirst = false;
  uint16_t type = kConvertFromRGB;
  uint16_t technique = kYCbCr;
  Words params;
  bool constrainAfter = false;
  uint8_t band = 0;
};

// Writes [Unconstrain], the conversion, [Constrain], BandSelect after the image at tag 1.
auto Convert(const Chain& chain) {
  return [=](base::ByteWriter& out, uint16_t tag) {
    uint16_t source = 1;
    if (chain.unconstrainFirst) {
      out.U16(kUnconstrain).U16(2).U16(source).U16(0);
      source = tag++;
    }
    out.U16(chain.type).U16(static_cast<uint16_t>(3 + chain.params.size())).U16(source).U16(0);
    out.U16(chain.technique).U16(static_cast<uint16_t>(chain.params.size()));
    WriteWords(out, chain.params);
    source = tag++;
    if (chain.constrainAfter) {
      out.U16(kConstrain).U16(6).U16(source).U16(0).U32(256).U32(256).U32(256).U16(kHardClip).U16(0);
      source = tag++;
    }
    out.U16(kBandSelect).U16(2).U16(source).U8(chain.band).U8(0);
  };
}

int ElementsOf(const Chain& chain) { return 2 + chain.unconstrainFirst + chain.constrainAfter; }

// Three bands of three pixels: band 0, then band 1, then band 2.
ClientImage Rgb(std::array<std::array<uint8_t, 3>, 3> pixels, uint32_t levels = 256) {
  ClientImage image{3, 1, levels, {}, 3};
  for (int b = 0; b < 3; ++b)
    for (const auto& pixel : pixels) image.pixels.push_back(pixel[b]);
  return image;
}

TEST_P(ColorConversion, YCbCrRoundsHalfUpAndClampsToTheLevels) {
  const ClientImage rgb = Rgb({{{255, 255, 255}, {0, 0, 0}, {255, 0, 0}}});
  const std::vector<std::vector<uint8_t>> expected{{255, 0, 76}, {128, 128, 85}, {128, 128, 255}};
  uint32_t n = 0;
  for (uint8_t band = 0; band < 3; ++band) {
    Chain chain{.params = YCbCr(false, {0, 128, 128}), .band = band};
    const ProcessResult result =
        RunProcess(a_, IdOf(a_, 300 + n++), {rgb}, {}, Convert(chain), false, ElementsOf(chain));
    EXPECT_EQ(result.floError, 0);
    EXPECT_EQ(result.pixels, expected[band]) << "band " << int{band};
  }
  // A stored photoflo run twice converts alike both times.
  Chain chain{.params = YCbCr(false, {0, 128, 128}), .band = 2};
  const ProcessResult twice =
      RunProcess(a_, IdOf(a_, 300 + n++), {rgb}, {}, Convert(chain), false, ElementsOf(chain), 2);
  EXPECT_EQ(twice.floError, 0);
  EXPECT_EQ(twice.pixels, (std::vector<uint8_t>{128, 128, 255, 128, 128, 255}));
}

// Three bands of three 16-bit pixels, least significant byte first.
ClientImage WideRgb(std::array<std::array<uint16_t, 3>, 3> pixels) {
  ClientImage image{3, 1, 65536, {}, 3, 16};
  for (int b = 0; b < 3; ++b)
    for (const auto& pixel : pixels) {
      image.pixels.push_back(static_cast<uint8_t>(pixel[b]));
      image.pixels.push_back(static_cast<uint8_t>(pixel[b] >> 8));
    }
  return image;
}

// From 16-bit data to bytes the matrix entries are a few thousandths: they keep enough fraction
// bits that the results are those of the byte data above.
TEST_P(ColorConversion, WideDataKeepsItsPrecision) {
  const std::vector<std::vector<uint8_t>> expected{{255, 0, 76}, {128, 128, 85}, {128, 128, 255}};
  const ClientImage rgb = WideRgb({{{65535, 65535, 65535}, {0, 0, 0}, {65535, 0, 0}}});
  uint32_t n = 0;
  for (uint8_t band = 0; band < 3; ++band) {
    Chain chain{.params = YCbCr(false, {0, 128, 128}), .band = band};
    const ProcessResult result =
        RunProcess(a_, IdOf(a_, 370 + n++), {rgb}, {}, Convert(chain), false, ElementsOf(chain));
    EXPECT_EQ(result.floError, 0);
    EXPECT_EQ(result.pixels, expected[band]) << "band " << int{band};
  }
  // Back to RGB: Y 65535 with no colour difference is white, and Y 0 black.
  const ClientImage ycbcr = WideRgb({{{65535, 32768, 32768}, {0, 32768, 32768}, {65535, 32768, 32768}}});
  for (uint8_t band = 0; band < 3; ++band) {
    Chain chain{.type = kConvertToRGB, .params = YCbCr(true, {0, 32768, 32768}), .band = band};
    const ProcessResult result =
        RunProcess(a_, IdOf(a_, 380 + n++), {ycbcr}, {}, Convert(chain), false, ElementsOf(chain));
    EXPECT_EQ(result.floError, 0);
    EXPECT_EQ(result.pixels, (std::vector<uint8_t>{255, 0, 255})) << "band " << int{band};
  }
}

// A bias far beyond the levels leaves no room in 64 bits: the sums clamp all the same.
TEST_P(ColorConversion, HugeBiasesClampToTheLevels) {
  const ClientImage rgb = WideRgb({{{65535, 65535, 65535}, {0, 0, 0}, {65535, 0, 0}}});
  uint32_t n = 0;
  for (const auto& [bias, expected] : {std::pair{1e30f, 255}, {-1e30f, 0}}) {
    SCOPED_TRACE(bias);
    Chain chain{.params = YCbCr(false, {0, bias, 0}), .band = 1};
    EXPECT_EQ(RunProcess(a_, IdOf(a_, 390 + n++), {rgb}, {}, Convert(chain), false, ElementsOf(chain)).pixels,
              std::vector<uint8_t>(3, static_cast<uint8_t>(expected)));
  }
}

TEST_P(ColorConversion, ToRgbSubtractsTheBiasFromTheInput) {
  const ClientImage ycbcr = Rgb({{{255, 128, 128}, {0, 128, 128}, {76, 85, 255}}});
  const std::vector<std::vector<uint8_t>> expected{{255, 0, 254}, {255, 0, 0}, {255, 0, 0}};
  uint32_t n = 0;
  for (uint8_t band = 0; band < 3; ++band) {
    Chain chain{.type = kConvertToRGB, .params = YCbCr(true, {0, 128, 128}, kClipRgb), .band = band};
    const ProcessResult result =
        RunProcess(a_, IdOf(a_, 310 + n++), {ycbcr}, {}, Convert(chain), false, ElementsOf(chain));
    EXPECT_EQ(result.floError, 0);
    EXPECT_EQ(result.pixels, expected[band]) << "band " << int{band};
  }
}

TEST_P(ColorConversion, YccCentresItsColourDifferencesInTheLevels) {
  // The differences are divided by 1.6327 and 1.3409 and moved up by 255 x 0.612 and 255 x 0.5373.
  const ClientImage rgb = Rgb({{{255, 255, 255}, {0, 0, 0}, {255, 0, 0}}});
  const std::vector<std::vector<uint8_t>> expected{{255, 0, 76}, {156, 156, 109}, {137, 137, 255}};
  uint32_t n = 0;
  for (uint8_t band = 0; band < 3; ++band) {
    Chain chain{.technique = kYcc, .params = Ycc(1), .band = band};
    EXPECT_EQ(RunProcess(a_, IdOf(a_, 325 + n++), {rgb}, {}, Convert(chain), false, ElementsOf(chain)).pixels,
              expected[band])
        << "band " << int{band};
  }
}

TEST_P(ColorConversion, RealDataTakesNoBias) {
  const ClientImage rgb = Rgb({{{0, 0, 0}, {0, 0, 200}, {0, 0, 0}}});
  Chain chain{.unconstrainFirst = true, .params = YCbCr(false, {0, 128, 128}), .constrainAfter = true, .band = 1};
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 320), {rgb}, {}, Convert(chain), false, ElementsOf(chain)).pixels,
            (std::vector<uint8_t>{0, 100, 0}));
}

TEST_P(ColorConversion, CieLabOfWhiteIsLightness100) {
  // Fractions of the range: 2 of 2 is white, 1 of 2 is a grey of lightness 116 x cbrt(0.5) - 16 = 76.07.
  // Two-bit values on 8-bit strides are whole bytes.
  const ClientImage rgb = Rgb({{{2, 2, 2}, {1, 1, 1}, {0, 0, 0}}}, 3);
  const std::array<float, 9> doubled{2, 0, 0, 0, 2, 0, 0, 0, 2};  // normalised by its row sums
  Chain chain{.technique = kCieLab, .params = Cie(false, doubled, kWhiteNone), .constrainAfter = true};
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 330), {rgb}, {}, Convert(chain), false, ElementsOf(chain)).pixels,
            (std::vector<uint8_t>{100, 76, 0}));
  chain.band = 1;
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 331), {rgb}, {}, Convert(chain), false, ElementsOf(chain)).pixels,
            (std::vector<uint8_t>{0, 0, 0}));
}

TEST_P(ColorConversion, CieLabToRgbShiftsTheWhiteAndClipsTheGamut) {
  // L 100, a 100: X = 1.2^3 = 1.728, Y = Z = 1; the white point scales the matrix's columns.
  const ClientImage lab = Rgb({{{100, 100, 0}, {100, 0, 0}, {0, 0, 0}}});
  Chain chain{.unconstrainFirst = true,
              .type = kConvertToRGB,
              .technique = kCieLab,
              .params = Cie(true, kIdentity, kCieLabShift, kGamutNone, {100, 50, 10}),
              .constrainAfter = true};
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 340), {lab}, {}, Convert(chain), false, ElementsOf(chain)).pixels,
            (std::vector<uint8_t>{172, 100, 0}));
  chain.band = 1;
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 341), {lab}, {}, Convert(chain), false, ElementsOf(chain)).pixels,
            (std::vector<uint8_t>{50, 50, 0}));
  chain.params = Cie(true, kIdentity, kCieLabShift, kClipRgb, {100, 50, 10});
  chain.band = 0;
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 342), {lab}, {}, Convert(chain), false, ElementsOf(chain)).pixels,
            (std::vector<uint8_t>{1, 1, 0}));
}

TEST_P(ColorConversion, BitBandsAreReadAsBits) {
  ClientImage bits{3, 1, 2, {0x80, 0, 0x80, 0, 0, 0x80, 0x80, 0x80, 0}, 3};
  Chain chain{.technique = kCieXyz, .params = Cie(false, kIdentity, kWhiteNone), .constrainAfter = true, .band = 2};
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 350), {bits}, {}, Convert(chain), false, ElementsOf(chain)).pixels,
            (std::vector<uint8_t>{1, 1, 0}));
}

TEST_P(ColorConversion, CieToRgbWantsRealInput) {
  const ClientImage lab = Rgb({{{100, 0, 0}, {0, 0, 0}, {0, 0, 0}}});
  Chain chain{.type = kConvertToRGB, .technique = kCieLab, .params = Cie(true, kIdentity, kWhiteNone)};
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 360), {lab}, {}, Convert(chain), false, ElementsOf(chain)).floError,
            kFloTechniqueCode);
  const ClientImage grey{3, 1, 256, {1, 2, 3}};
  Chain ycbcr{.params = YCbCr(false, {0, 128, 128})};
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 361), {grey}, {}, Convert(ycbcr), false, ElementsOf(ycbcr)).floError,
            kFloMatchCode);
}

INSTANTIATE_TEST_SUITE_P(BothByteOrders, ColorConversion, ::testing::Bool());

}  // namespace
}  // namespace xserver::xie::testing
