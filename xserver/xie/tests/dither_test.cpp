// Dither on client images, in both byte orders.
#include "xserver/xie/tests/process_flo.h"

namespace xserver::xie::testing {
namespace {

constexpr uint16_t kDither = 21;
constexpr uint16_t kErrorDiffusion = 2;
constexpr uint16_t kOrdered = 4;
constexpr uint8_t kFloValueCode = 18;

using DitherElement = XieTest;

constexpr int kNoParameters = -1;

auto Dither(uint16_t technique, uint32_t levels, int thresholdOrder = kNoParameters, uint8_t bandMask = 1) {
  return [=](base::ByteWriter& out, uint16_t) {
    const uint16_t words = thresholdOrder == kNoParameters ? 0 : 1;
    out.U16(kDither).U16(6 + words).U16(1).U8(bandMask).U8(0).U32(levels).U32(levels).U32(levels);
    out.U16(technique).U16(words);
    if (words) out.U8(static_cast<uint8_t>(thresholdOrder)).Zeros(3);
  };
}

ClientImage Uniform(uint32_t width, uint32_t height, uint8_t value) {
  return {width, height, 256, std::vector<uint8_t>(size_t{width} * height, value)};
}

struct DitherCase {
  const char* name;
  ClientImage image;
  uint16_t technique;
  uint32_t levels;
  int thresholdOrder;
  std::vector<uint8_t> expected;  // bytes, or for two levels the lines' bits one after the other
};

const DitherCase kCases[] = {
    // 2^22 / 255 truncates to 16448: 128 reaches 2^22 over thresholds of 3 x 2^20, not 2^20.
    {"order 1 to bits: opposite checkerboards", Uniform(8, 2, 128), kOrdered, 2, 1, {0xAA, 0x55}},
    // 3 x 2^22 / 255 truncates to 49344: 100 goes up to 2 only over thresholds of 13 steps and more.
    {"the default order to 4 levels",
     Uniform(4, 3, 100),
     kOrdered,
     4,
     kNoParameters,
     {1, 2, 1, 1, 1, 1, 1, 1, 1, 2, 1, 2}},
    // 24 needs a threshold of 29 of 32 steps; from line 4 on the 4 x 8 table starts half-way along.
    {"order 5 shifts every second band of rows", Uniform(8, 5, 24), kOrdered, 2, 5, {0x04, 0x00, 0x11, 0x00, 0x40}},
    {"order 0 is the 16 x 16 table", Uniform(4, 1, 100), kOrdered, 4, 0, {1, 2, 1, 2}},
    {"order 9 too", Uniform(4, 1, 100), kOrdered, 4, 9, {1, 2, 1, 2}},
    {"ordered: output levels equal to the source's pass through",
     {4, 1, 256, {0, 99, 200, 255}},
     kOrdered,
     256,
     1,
     {0, 99, 200, 255}},
    // Line 0 (0100): 100, then 143.75 over 127.5, leaving -111.25, 51.33 and 122.46; line 1 (0101)
    // adds the errors above.
    {"error diffusion to bits", Uniform(4, 2, 100), kErrorDiffusion, 2, kNoParameters, {0x45}},
    {"error diffusion of 0 and 255",
     {8, 2, 256, std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255}},
     kErrorDiffusion,
     2,
     kNoParameters,
     {0x00, 0xFF}},
    // Steps of 85: 10 stays 0, 204.38 gives 2, 45.04 gives 1 and 232.52 gives 3.
    {"error diffusion to 4 levels",
     {4, 2, 256, {10, 200, 30, 250, 90, 90, 90, 90}},
     kErrorDiffusion,
     4,
     kNoParameters,
     {0, 2, 1, 3, 1, 1, 1, 1}},
    {"error diffusion: equal levels pass through",
     {3, 1, 256, {7, 8, 9}},
     kErrorDiffusion,
     256,
     kNoParameters,
     {7, 8, 9}},
};

TEST_P(DitherElement, ReducesLevels) {
  uint32_t n = 200;
  for (const DitherCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const bool bits = c.levels == 2;
    const ProcessResult result =
        RunProcess(a_, IdOf(a_, n++), {c.image}, {}, Dither(c.technique, c.levels, c.thresholdOrder), bits);
    EXPECT_EQ(result.floError, 0);
    // The export at stride 8 writes a value of 4 levels as a whole byte.
    EXPECT_EQ(result.pixels, c.expected);
  }
}

TEST_P(DitherElement, BandsOutsideTheMaskPassThrough) {
  const ClientImage image{4, 1, 256, {0, 99, 200, 255}};
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 220), {image}, {}, Dither(kOrdered, 4, 1, 0)).pixels, image.pixels);
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 221), {image}, {}, Dither(kErrorDiffusion, 4, kNoParameters, 0)).pixels,
            image.pixels);
}

TEST_P(DitherElement, WideSourcesKeepTheirFraction) {
  // 65536 levels to 2: with 31 fraction bits the factor is 32768, so 32768 gives 2^30 against
  // thresholds of 3 x 2^29 and 2^29.
  std::vector<uint8_t> pixels;
  for (int i = 0; i < 16; ++i) pixels.insert(pixels.end(), {0x00, 0x80});  // least significant byte first
  const ClientImage image{8, 2, 65536, pixels, 1, 16};
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 230), {image}, {}, Dither(kOrdered, 2, 1), true).pixels,
            (std::vector<uint8_t>{0xAA, 0x55}));
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 231), {image}, {}, Dither(kErrorDiffusion, 2), true).pixels,
            (std::vector<uint8_t>{0xAA, 0x55}))
      << "half of the range diffuses into alternate pixels";
}

TEST_P(DitherElement, RefusesLevelsAboveTheSourceAndBitSources) {
  const ClientImage image = Uniform(2, 1, 5);
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 240), {image}, {}, Dither(kOrdered, 257)).floError, kFloValueCode);
  const ClientImage bits{8, 1, 2, {0xF0}, 1, 1};
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 241), {bits}, {}, Dither(kErrorDiffusion, 2)).floError, kFloMatchCode);
}

INSTANTIATE_TEST_SUITE_P(BothByteOrders, DitherElement, ::testing::Bool());

}  // namespace
}  // namespace xserver::xie::testing
