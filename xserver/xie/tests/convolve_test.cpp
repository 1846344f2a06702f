// Convolve on client images, in both byte orders.
#include "xserver/xie/tests/process_flo.h"

namespace xserver::xie::testing {
namespace {

constexpr uint16_t kConvolve = 20;
constexpr uint16_t kConstantEdges = 2;
constexpr uint8_t kFloLengthCode = 10;
constexpr uint8_t kFloValueCode = 18;

using ConvolveElement = XieTest;

struct Kernel {
  uint8_t size = 3;
  std::vector<float> weights;  // row by row
  float constant = 0;
  uint16_t domain = 0;
  uint16_t source = 1;
};

auto Convolve(const Kernel& k) {
  return [=](base::ByteWriter& out, uint16_t) {
    const auto words = static_cast<uint16_t>(6 + k.weights.size() + 3);
    out.U16(kConvolve).U16(words).U16(k.source).U16(0).I32(0).I32(0).U16(k.domain).U8(1).U8(k.size);
    out.U16(kConstantEdges).U16(3);
    for (float w : k.weights) out.U32(FloatBits(w));
    out.U32(FloatBits(k.constant)).U32(0).U32(0);
  };
}

// Weights at (row, column) of a 3 x 3 kernel.
std::vector<float> Weights3(std::initializer_list<std::tuple<int, int, float>> at) {
  std::vector<float> weights(9, 0);
  for (auto [r, c, w] : at) weights[size_t(r * 3 + c)] = w;
  return weights;
}

const std::vector<float> kNinths(9, 1.0f / 9);

struct ConvolveCase {
  const char* name;
  ClientImage image;
  Kernel kernel;
  std::vector<uint8_t> expected;
};

const ConvolveCase kCases[] = {
    // Six of nine neighbours inside along the edges, four in the corners.
    {"averaging with constant 0",
     {4, 3, 256, std::vector<uint8_t>(12, 90)},
     {3, kNinths, 0},
     {40, 60, 60, 40, 60, 90, 90, 60, 40, 60, 60, 40}},
    {"averaging with constant 90",
     {4, 3, 256, std::vector<uint8_t>(12, 90)},
     {3, kNinths, 90},
     std::vector<uint8_t>(12, 90)},
    // Rows above the image hold 300's low byte, 44; a column right of it weighs 300 itself.
    {"a constant wider than the band",
     {2, 2, 256, {10, 20, 30, 40}},
     {3, Weights3({{0, 1, 1}, {1, 2, 0.1f}}), 300},
     {46, 74, 14, 50}},
    // Rows read the truncated constant, 1; columns weigh 1.7.
    {"a fractional constant", {1, 1, 256, {0}}, {3, Weights3({{0, 1, 10}, {1, 0, 10}}), 1.7f}, {27}},
    {"a negative sum is 0", {1, 1, 256, {5}}, {1, {-1}}, {0}},
    {"a sum above the levels is the top level", {1, 1, 256, {200}}, {1, {2}}, {255}},
    {"sums are truncated", {1, 1, 256, {255}}, {1, {0.99996f}}, {254}},
    {"the kernel is applied as written", {3, 1, 256, {1, 2, 3}}, {3, Weights3({{1, 2, 1}}), 9}, {2, 3, 9}},
    {"an image narrower and shorter than the kernel", {1, 1, 256, {50}}, {5, std::vector<float>(25, 1), 2}, {98}},
    // Two kernel columns beyond each edge weigh the constant; only the kernel's middle row is set.
    {"two columns beyond each edge",
     {7, 1, 256, {10, 20, 30, 40, 50, 60, 70}},
     {5, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.5f, 0.25f, 0, 0.125f, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 3},
     {34, 47, 65, 83, 102, 44, 43}},
};

TEST_P(ConvolveElement, SumsTheNeighbourhood) {
  uint32_t n = 300;
  for (const ConvolveCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const ProcessResult result = RunProcess(a_, IdOf(a_, n++), {c.image}, {}, Convolve(c.kernel));
    EXPECT_EQ(result.floError, 0);
    EXPECT_EQ(result.pixels, c.expected);
  }
}

TEST_P(ConvolveElement, PixelsOutsideTheDomainAreCopied) {
  const ClientImage image{4, 3, 256, std::vector<uint8_t>(12, 90)};
  Kernel averaging{3, kNinths, 0, 2};
  std::vector<uint8_t> expected(12, 90);
  expected[0] = 40;
  expected[7] = 60;
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 320), {image}, {{0, 0, 1, 1}, {3, 1, 1, 1}}, Convolve(averaging)).pixels, expected);
  std::vector<uint8_t> twice = expected;
  twice.insert(twice.end(), expected.begin(), expected.end());
  EXPECT_EQ(
      RunProcess(a_, IdOf(a_, 322), {image}, {{0, 0, 1, 1}, {3, 1, 1, 1}}, Convolve(averaging), false, 1, 2).pixels,
      twice)
      << "a stored photoflo reads its domain again at its second run";
  // A control plane that holds pixel 1 only, under a kernel that takes the right-hand neighbour.
  const ClientImage row{4, 1, 256, {10, 20, 30, 40}};
  const ClientImage plane{4, 1, 2, {0x40}, 1, 1};
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 321), {row, plane}, {}, Convolve({3, Weights3({{1, 2, 1}}), 0, 2})).pixels,
            (std::vector<uint8_t>{10, 30, 30, 40}));
}

// A control plane beside the image or below it changes nothing and is not waited for: the result
// is there before the plane has been sent.
TEST_P(ConvolveElement, APlaneBesideTheImageIsNotWaitedFor) {
  const std::vector<uint8_t> image{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  const uint32_t space = IdOf(a_, 330);
  ASSERT_EQ(Send(a_, Request(a_, Minor::CreatePhotospace).U32(space)), XStatus::Success);
  uint32_t flo = 30;
  for (const auto [offsetX, offsetY] : {std::pair{8, 0}, {-5, 0}, {0, 2}}) {
    const auto convolve = [&](base::ByteWriter& out, uint16_t) {
      out.U16(kConvolve).U16(6 + 9 + 3).U16(1).U16(0).I32(offsetX).I32(offsetY).U16(2).U8(1).U8(3);
      out.U16(kConstantEdges).U16(3);
      for (float w : kNinths) out.U32(FloatBits(w));
      out.U32(0).U32(0).U32(0);
    };
    EXPECT_EQ(RunWithoutThePlane(a_, space, flo++, image, convolve), image) << "plane at " << offsetX << "," << offsetY;
  }
}

TEST_P(ConvolveElement, TheWindowSpansStrips) {
  // 20000 bytes arrive in more than one strip. Each output line is the sum of the lines above
  // and below it; the rows outside the image hold 7.
  constexpr uint32_t kWidth = 100, kHeight = 200;
  ClientImage image{kWidth, kHeight, 256, {}};
  for (uint32_t y = 0; y < kHeight; ++y) image.pixels.insert(image.pixels.end(), kWidth, static_cast<uint8_t>(y % 100));
  std::vector<uint8_t> expected;
  for (uint32_t y = 0; y < kHeight; ++y) {
    const uint32_t above = y == 0 ? 7 : (y - 1) % 100;
    const uint32_t below = y + 1 == kHeight ? 7 : (y + 1) % 100;
    expected.insert(expected.end(), kWidth, static_cast<uint8_t>(above + below));
  }
  const ProcessResult result =
      RunProcess(a_, IdOf(a_, 330), {image}, {}, Convolve({3, Weights3({{0, 1, 1}, {2, 1, 1}}), 7}));
  EXPECT_EQ(result.floError, 0);
  EXPECT_TRUE(result.pixels == expected);
}

TEST_P(ConvolveElement, PairSumsAreClampedToTheirLevels) {
  // 16-bit values, least significant byte first, doubled: 40000 reaches the top level.
  const ClientImage image{2, 1, 65536, {0x2C, 0x01, 0x40, 0x9C}, 1, 16};
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 335), {image}, {}, Convolve({1, {2}}), false, 1, 1, 16).pixels,
            (std::vector<uint8_t>{0x58, 0x02, 0xFF, 0xFF}));
}

TEST_P(ConvolveElement, UnconstrainedSumsKeepTheirSign) {
  constexpr uint16_t kUnconstrain = 28, kArithmetic = 9, kConstrain = 15;
  constexpr uint16_t kHardClip = 4;
  constexpr uint8_t kAdd = 1;
  // Negated as floats, then 300 added and clipped into bytes: -100 and -7 survive the convolution.
  const auto chain = [](base::ByteWriter& out, uint16_t) {
    out.U16(kUnconstrain).U16(2).U16(1).U16(0);
    Convolve({1, {-1}, 0, 0, 2})(out, 0);
    out.U16(kArithmetic).U16(8).U16(3).U16(0).I32(0).I32(0).U16(0).U8(kAdd).U8(1);
    out.U32(FloatBits(300)).U32(0).U32(0);
    out.U16(kConstrain).U16(6).U16(4).U16(0).U32(256).U32(256).U32(256).U16(kHardClip).U16(0);
  };
  const ClientImage image{2, 1, 256, {100, 7}};
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 336), {image}, {}, chain, false, 4).pixels, (std::vector<uint8_t>{200, 255}));
}

TEST_P(ConvolveElement, RefusesEvenKernelsAndKernelsPastTheElement) {
  const ClientImage image{2, 2, 256, {1, 2, 3, 4}};
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 340), {image}, {}, Convolve({4, std::vector<float>(16, 1)})).floError,
            kFloValueCode);
  const auto shortKernel = [](base::ByteWriter& out, uint16_t) {
    out.U16(kConvolve).U16(7).U16(1).U16(0).I32(0).I32(0).U16(0).U8(1).U8(3).U16(kConstantEdges).U16(0);
    out.U32(FloatBits(1));  // one weight of nine
  };
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 341), {image}, {}, shortKernel).floError, kFloLengthCode);
}

INSTANTIATE_TEST_SUITE_P(BothByteOrders, ConvolveElement, ::testing::Bool());

}  // namespace
}  // namespace xserver::xie::testing
