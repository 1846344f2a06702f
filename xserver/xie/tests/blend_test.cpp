// Blend on client images, in both byte orders.
#include "xserver/xie/tests/process_flo.h"

namespace xserver::xie::testing {
namespace {

// Mixes an image with a constant or a second image and checks the pixels that come back. The
// weight is either one fraction for the whole image or, with an alpha plane, the plane's pixel
// divided by the alpha constant. One writer covers these forms, with the inputs named by their
// position among the images and rectangles given to RunProcess. Results are truncated to whole
// levels, unlike those of Arithmetic.
constexpr uint16_t kBlend = 13;
constexpr uint8_t kFloValueCode = 18;
constexpr uint8_t kAllBands = 7;

using BlendElement = XieTest;

struct BlendInputs {
  // Numbers of the inputs, with 0 for an absent one. The order of the fields matters, as the tests
  // fill them by position: {0, 2} is an alpha plane without a second source.
  uint16_t source2 = 0, alpha = 0, domain = 0;
};

auto Blend(float constant, float alphaConstant, BlendInputs inputs = {}) {
  return [=](base::ByteWriter& out, uint16_t) {
    // The length 10 counts the 40 bytes of the element in four-byte words. The alpha constant
    // comes last, after the three band constants, of which the first is set.
    out.U16(kBlend).U16(10).U16(1).U16(inputs.source2).U16(inputs.alpha).U16(0).I32(0).I32(0);
    out.U16(inputs.domain).U8(kAllBands).U8(0).U32(FloatBits(constant)).U32(0).U32(0).U32(FloatBits(alphaConstant));
  };
}

const ClientImage kPixels{8, 1, 256, {250, 9, 3, 128, 0, 1, 100, 255}};

TEST_P(BlendElement, AConstantIsMixedInByTheAlphaConstant) {
  // The result is source x (1 - alpha) + constant x alpha, truncated: 9 x 0.5 + 200 x 0.5 = 104.5
  // gives 104. At alpha 0 the source returns unchanged, and at 1 the constant replaces it.
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 100), {kPixels}, {}, Blend(200, 0.5f)).pixels,
            (std::vector<uint8_t>{225, 104, 101, 164, 100, 100, 150, 227}));
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 101), {kPixels}, {}, Blend(200, 0)).pixels, kPixels.pixels);
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 102), {kPixels}, {}, Blend(200, 1)).pixels, std::vector<uint8_t>(8, 200));
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 103), {kPixels}, {{2, 0, 3, 1}}, Blend(200, 1, {0, 0, 2})).pixels,
            (std::vector<uint8_t>{250, 9, 200, 200, 200, 1, 100, 255}))
      << "outside the domain, the source";
}

// Where both have pixels, 100 x 0.75 + 200 x 0.25 = 125 and 100 x 0.75 + 0 = 75. The fourth pixel
// and the second line lie outside the 3 x 1 second source and keep their values.
TEST_P(BlendElement, ASecondSourceIsMixedWhereItHasPixels) {
  const ClientImage first{4, 2, 256, {100, 100, 100, 100, 7, 7, 7, 7}};
  const ClientImage second{3, 1, 256, {200, 0, 100}};
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 110), {first, second}, {}, Blend(0, 0.25f, {2})).pixels,
            (std::vector<uint8_t>{125, 75, 100, 100, 7, 7, 7, 7}));
}

// Below a shorter second source or alpha plane, the many strips of a tall source 1 pass on
// unchanged, at each run of a stored photoflo.
TEST_P(BlendElement, BelowAShorterInputTheSourcePassesOn) {
  constexpr uint32_t kWidth = 64, kTall = 300, kShort = 10;
  const ClientImage tall{kWidth, kTall, 256, std::vector<uint8_t>(kWidth * kTall, 100)};
  const ClientImage second{kWidth, kShort, 256, std::vector<uint8_t>(kWidth * kShort, 200)};
  const ClientImage alpha{kWidth, kShort, 256, std::vector<uint8_t>(kWidth * kShort, 1)};
  const auto expected = [&](uint8_t blended) {
    std::vector<uint8_t> pixels(kWidth * kTall, 100);
    std::fill_n(pixels.begin(), kWidth * kShort, blended);
    // The photoflo runs twice and the pixels of both runs come back one after the other, so the
    // expected image is doubled.
    std::vector<uint8_t> twice = pixels;
    twice.insert(twice.end(), pixels.begin(), pixels.end());
    return twice;
  };
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 120), {tall, second}, {}, Blend(0, 0.25f, {2}), false, 1, 2).pixels, expected(125))
      << "a second source";
  // An alpha pixel of 1 over 4 is a quarter, so 100 mixed with the constant 0 gives 75.
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 121), {tall, alpha}, {}, Blend(0, 4, {0, 2}), false, 1, 2).pixels, expected(75))
      << "an alpha plane";
}

TEST_P(BlendElement, AnAlphaPlaneWeighsEachPixel) {
  const ClientImage source{5, 1, 256, {100, 100, 100, 100, 100}};
  const ClientImage alpha{5, 1, 256, {1, 0, 255, 51, 8}};
  // Over 4: 1 gives three quarters; 8 gives -100, 255 gives -6275 and 51 -1175, wrapped into the byte.
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 120), {source, alpha}, {}, Blend(0, 4, {0, 2})).pixels,
            (std::vector<uint8_t>{75, 100, 125, 105, 156}));
  // Over 255: 1/255 is held in single precision, so 51 of 255 takes a little more than a fifth.
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 121), {source, alpha}, {}, Blend(0, 255, {0, 2})).pixels,
            (std::vector<uint8_t>{99, 100, 0, 79, 96}));
  const ClientImage other{5, 1, 256, {0, 0, 0, 0, 0}};
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 122), {source, other, alpha}, {}, Blend(0, 255, {2, 3})).pixels,
            (std::vector<uint8_t>{99, 100, 0, 79, 96}))
      << "a second source of zeros mixes as the constant 0";
}

TEST_P(BlendElement, OneAlphaPlaneWeighsEveryBandOfTheMask) {
  constexpr uint16_t kCompare = 14;
  constexpr uint8_t kEqual = 3;
  const ClientImage triple{2, 1, 256, {100, 100, 100, 100, 100, 100}, 3};
  // The first pixel has weight 0 and stays 100; the second has 4 / 4 = 1 and becomes the constant
  // 0. A packed result of 0x80 therefore means that only the first pixel still equals 100.
  const ClientImage alpha{2, 1, 256, {0, 4}};
  // Blended over 4 with 0, then every band compared with 100: a pixel is 1 where no band changed.
  const auto blendThenCompare = [](uint8_t mask, uint8_t compared) {
    return [=](base::ByteWriter& out, uint16_t) {
      out.U16(kBlend).U16(10).U16(1).U16(0).U16(2).U16(0).I32(0).I32(0).U16(0).U8(mask).U8(0);
      out.U32(0).U32(0).U32(0).U32(FloatBits(4));
      out.U16(kCompare).U16(9).U16(3).U16(0).I32(0).I32(0).U16(0).U8(kEqual).U8(1);
      out.U32(FloatBits(100)).U32(FloatBits(100)).U32(FloatBits(100)).U8(compared).Zeros(3);
    };
  };
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 125), {triple, alpha}, {}, blendThenCompare(kAllBands, kAllBands), true, 2).pixels,
            std::vector<uint8_t>{0x80});
  // With the mask 2 only band 1 is blended. Comparing with 5 looks at bands 0 and 2, which keep
  // 100 in both pixels, hence 0xC0.
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 126), {triple, alpha}, {}, blendThenCompare(2, 5), true, 2).pixels,
            std::vector<uint8_t>{0xC0})
      << "bands 0 and 2 pass";
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 127), {triple, alpha}, {}, blendThenCompare(2, 2), true, 2).pixels,
            std::vector<uint8_t>{0x80})
      << "band 1 blended";
}

// Without a plane the alpha constant is a fraction, and 1.5 is refused. With a plane it is a
// divisor, so 0 is refused, though the same 0 is valid without one. Two-level images cannot be
// blended and give a match error.
TEST_P(BlendElement, AlphaConstantsOutsideTheirRangeAreRefused) {
  const ClientImage alpha{8, 1, 256, std::vector<uint8_t>(8)};
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 130), {kPixels}, {}, Blend(0, 1.5f)).floError, kFloValueCode);
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 131), {kPixels, alpha}, {}, Blend(0, 0, {0, 2})).floError, kFloValueCode);
  const ClientImage bits{8, 1, 2, std::vector<uint8_t>(8)};
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 132), {bits}, {}, Blend(0, 0.5f)).floError, kFloMatchCode);
}

INSTANTIATE_TEST_SUITE_P(BothByteOrders, BlendElement, ::testing::Bool());

}  // namespace
}  // namespace xserver::xie::testing
