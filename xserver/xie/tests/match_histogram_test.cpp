// MatchHistogram on client images, in both byte orders.
#include "xserver/xie/tests/process_flo.h"

namespace xserver::xie::testing {
namespace {

constexpr uint16_t kMatchHistogram = 24;
constexpr uint16_t kFlat = 2;
constexpr uint16_t kGaussian = 4;
constexpr uint16_t kHyperbolic = 6;
constexpr uint8_t kFloTechniqueCode = 17;

using MatchHistogramElement = XieTest;

struct Shape {
  uint16_t technique = kFlat;
  std::vector<uint32_t> parameters;
  uint16_t domain = 0;
};

auto MatchHistogram(const Shape& shape) {
  return [=](base::ByteWriter& out, uint16_t) {
    const auto words = static_cast<uint16_t>(shape.parameters.size());
    out.U16(kMatchHistogram).U16(6 + words).U16(1).U16(0).I32(0).I32(0).U16(shape.domain).U16(0);
    out.U16(shape.technique).U16(words);
    for (uint32_t word : shape.parameters) out.U32(word);
  };
}

Shape Hyperbolic(float constant, bool mirrored) {
  // The shape factor is the first byte of its word, whatever the order.
  const uint32_t factor = mirrored ? 0x01010101 : 0;
  return {kHyperbolic, {factor, FloatBits(constant)}};
}

const ClientImage kRamp{8, 1, 256, {0, 32, 64, 96, 128, 160, 192, 224}};

struct ShapeCase {
  const char* name;
  ClientImage image;
  Shape shape;
  std::vector<uint8_t> expected;
};

// The shaped expectations follow the cumulative distributions: a ramp of eight values, one
// eighth each, against the shape's running sums.
const ShapeCase kCases[] = {
    {"all 0 under a flat shape", {4, 1, 256, {0, 0, 0, 0}}, {}, {255, 255, 255, 255}},
    {"a ramp under a flat shape", kRamp, {}, {31, 63, 95, 127, 159, 191, 223, 255}},
    {"a ramp under a gaussian",
     kRamp,
     {kGaussian, {FloatBits(100), FloatBits(30)}},
     {65, 79, 90, 100, 109, 120, 134, 254}},
    {"a ramp under a hyperbola", kRamp, Hyperbolic(10, false), {4, 11, 23, 40, 66, 105, 165, 255}},
    {"the shape factor mirrors the hyperbola", kRamp, Hyperbolic(10, true), {89, 149, 188, 214, 231, 243, 250, 255}},
};

TEST_P(MatchHistogramElement, MatchesTheShape) {
  uint32_t n = 500;
  for (const ShapeCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const ProcessResult result = RunProcess(a_, IdOf(a_, n++), {c.image}, {}, MatchHistogram(c.shape));
    EXPECT_EQ(result.floError, 0);
    EXPECT_EQ(result.pixels, c.expected);
  }
}

TEST_P(MatchHistogramElement, OfTwoEquallyNearValuesTheHigherIsChosen) {
  // Three of 512 pixels are 0: 3/512 lies midway between the flat targets 2/512 and 4/512.
  ClientImage image{512, 1, 256, std::vector<uint8_t>(512, 255)};
  std::fill_n(image.pixels.begin(), 3, 0);
  std::vector<uint8_t> expected = image.pixels;
  std::fill_n(expected.begin(), 3, 1);
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 510), {image}, {}, MatchHistogram({})).pixels, expected);
}

TEST_P(MatchHistogramElement, OnlyTheDomainIsCountedAndMapped) {
  // Columns 4-7 hold the values 128 to 224, a quarter each.
  const ProcessResult inside = RunProcess(a_, IdOf(a_, 520), {kRamp}, {{4, 0, 4, 1}}, MatchHistogram({kFlat, {}, 2}));
  EXPECT_EQ(inside.pixels, (std::vector<uint8_t>{0, 32, 64, 96, 63, 127, 191, 255}));
  std::vector<uint8_t> twice = inside.pixels;
  twice.insert(twice.end(), inside.pixels.begin(), inside.pixels.end());
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 523), {kRamp}, {{4, 0, 4, 1}}, MatchHistogram({kFlat, {}, 2}), false, 1, 2).pixels,
            twice)
      << "a stored photoflo counts again at its second run";
  const ProcessResult empty = RunProcess(a_, IdOf(a_, 521), {kRamp}, {{20, 5, 1, 1}}, MatchHistogram({kFlat, {}, 2}));
  EXPECT_EQ(empty.floError, 0);
  EXPECT_EQ(empty.pixels, kRamp.pixels) << "a domain without pixels changes nothing";
  const ClientImage plane{8, 1, 2, {0x0F}, 1, 1};
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 522), {kRamp, plane}, {}, MatchHistogram({kFlat, {}, 2})).pixels, inside.pixels)
      << "the same domain as a control plane";
}

// A control plane beside the image or below it leaves no pixel to count or map, and is not
// waited for: the result is there before the plane has been sent.
TEST_P(MatchHistogramElement, APlaneBesideTheImageIsNotWaitedFor) {
  const std::vector<uint8_t> image{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  const uint32_t space = IdOf(a_, 530);
  ASSERT_EQ(Send(a_, Request(a_, Minor::CreatePhotospace).U32(space)), XStatus::Success);
  uint32_t flo = 30;
  for (const auto [offsetX, offsetY] : {std::pair{8, 0}, {-5, 0}, {0, 2}}) {
    const auto match = [&](base::ByteWriter& out, uint16_t) {
      out.U16(kMatchHistogram).U16(6).U16(1).U16(0).I32(offsetX).I32(offsetY).U16(2).U16(0);
      out.U16(kFlat).U16(0);
    };
    EXPECT_EQ(RunWithoutThePlane(a_, space, flo++, image, match), image) << "plane at " << offsetX << "," << offsetY;
  }
}

TEST_P(MatchHistogramElement, PairDataUsesAWiderHistogram) {
  // 300 levels: a histogram of 512 entries, whose entries from 300 on map to 0. Four values in
  // range, a quarter each, meet the flat distribution at 75, 150, 225 and 300 three-hundredths.
  std::vector<uint8_t> pixels;
  for (uint16_t v : {0, 100, 200, 299, 400}) pixels.insert(pixels.end(), {uint8_t(v), uint8_t(v >> 8)});
  const ClientImage image{5, 1, 300, pixels, 1, 16};
  std::vector<uint8_t> expected;
  for (uint16_t v : {74, 149, 224, 299, 0}) expected.insert(expected.end(), {uint8_t(v), uint8_t(v >> 8)});
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 525), {image}, {}, MatchHistogram({}), false, 1, 1, 16).pixels, expected);
}

TEST_P(MatchHistogramElement, RefusesOtherSourcesAndShapes) {
  const ClientImage bits{8, 1, 2, {0x0F}, 1, 1};
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 530), {bits}, {}, MatchHistogram({})).floError, kFloMatchCode);
  const ClientImage triple{1, 1, 256, {1, 2, 3}, 3};
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 531), {triple}, {}, MatchHistogram({})).floError, kFloMatchCode);
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 532), {kRamp}, {}, MatchHistogram({kGaussian, {FloatBits(100), 0}})).floError,
            kFloTechniqueCode)
      << "sigma 0";
}

INSTANTIATE_TEST_SUITE_P(BothByteOrders, MatchHistogramElement, ::testing::Bool());

}  // namespace
}  // namespace xserver::xie::testing
