// Arithmetic and Math on client images, in both byte orders; the expected pixels are worked out by
// hand from the operators' definitions.
#include <cmath>
#include <limits>

#include "xserver/xie/tests/process_flo.h"

namespace xserver::xie::testing {
namespace {

// Runs single point operators over small client images and compares the pixels or the error code
// that come back. Two writers produce the bytes of an element, and RunProcess takes such a writer
// together with the images and rectangles it refers to. Sources are named by position: the first
// image is 1, and a second image or the list of rectangles is 2, so the numbers in an element must
// follow the order of the inputs. Chains written by hand go on counting from there. Expected
// values are stored levels after clamping and rounding.
constexpr uint16_t kArithmetic = 9;
constexpr uint16_t kMath = 25;
constexpr uint8_t kFloOperatorCode = 13;
constexpr uint8_t kFloSourceCode = 16;
constexpr uint8_t kAllBands = 7;

using ArithmeticElement = XieTest;

// Writes an Arithmetic element on the images before it.
auto Arithmetic(uint8_t op, float constant, uint16_t source2 = 0, uint16_t domain = 0, uint8_t mask = kAllBands) {
  // The lambda copies the arguments, since it is called after this function has returned. The
  // second number is the element's length in four-byte words: the fields make 32 bytes, hence 8,
  // and the two must change together. Only the first of the three band constants is set, which is
  // enough for one-band images.
  return [=](base::ByteWriter& out, uint16_t) {
    out.U16(kArithmetic).U16(8).U16(1).U16(source2).I32(0).I32(0).U16(domain).U8(op).U8(mask);
    out.U32(FloatBits(constant)).U32(0).U32(0);
  };
}

auto Math(uint8_t op) {
  // A Math element ends after the band mask, with no constants: 20 bytes, hence the length 5.
  return [=](base::ByteWriter& out, uint16_t) {
    out.U16(kMath).U16(5).U16(1).U16(0).I32(0).I32(0).U16(0).U8(op).U8(kAllBands);
  };
}

// Holds both ends of the range, 0 and 255, so that one image shows clamping below and above as
// well as the division cases at 0.
const ClientImage kPixels{8, 1, 256, {250, 9, 3, 128, 0, 1, 100, 255}};

TEST_P(ArithmeticElement, ConstantsGoThroughTheTableOfEachOperator) {
  struct Row {
    const char* name;
    uint8_t op;
    float constant;
    std::vector<uint8_t> expected;
  };
  const float kNaN = std::numeric_limits<float>::quiet_NaN();
  // Results are clamped to 0..255 and rounded to the nearest level. With add 10, 250 would be 260
  // and gives 255; with sub-rev 5, 9 would be -4 and gives 0. Gamma works on the fraction of the
  // top level: 128 under gamma 2 is 255 x (128/255)^2 = 64.25, so 64. A reversed division of 2 by
  // 3 is 0.67 and gives 1.
  const Row kRows[] = {
      {"add", 1, 10, {255, 19, 13, 138, 10, 11, 110, 255}},
      {"sub", 2, 10, {240, 0, 0, 118, 0, 0, 90, 245}},
      {"sub-rev", 3, 5, {0, 0, 2, 0, 5, 4, 0, 0}},
      {"mul, halves rounding up", 4, 0.5f, {125, 5, 2, 64, 0, 1, 50, 128}},
      {"div by 0 divides by 1", 5, 0, {250, 9, 3, 128, 0, 1, 100, 255}},
      {"div-rev, 0 giving the constant", 6, 2, {0, 0, 1, 0, 2, 2, 0, 0}},
      {"min", 7, 100, {100, 9, 3, 100, 0, 1, 100, 100}},
      {"max", 8, 100, {250, 100, 100, 128, 100, 100, 100, 255}},
      {"gamma 2", 9, 2, {245, 0, 0, 64, 0, 0, 39, 255}},
      {"gamma 1", 9, 1, {250, 9, 3, 128, 0, 1, 100, 255}},
      {"a not-a-number pattern decodes as a huge number", 1, kNaN, {255, 255, 255, 255, 255, 255, 255, 255}},
      {"a huge constant is the top level", 7, 1e30f, {250, 9, 3, 128, 0, 1, 100, 255}},
  };
  uint32_t n = 0;
  for (const Row& row : kRows) {
    const ProcessResult result = RunProcess(a_, IdOf(a_, 100 + n++), {kPixels}, {}, Arithmetic(row.op, row.constant));
    EXPECT_EQ(result.floError, 0) << row.name;
    EXPECT_EQ(result.pixels, row.expected) << row.name;
  }
}

// The rectangles cover pixels 2 to 4 and 7 to 11. The second runs past the right edge of the
// 8-pixel image and is cut there; pixel 7 is already 255, so adding 10 leaves it at the top level.
TEST_P(ArithmeticElement, OnlyTheDomainAndTheBandMaskAreChanged) {
  const ProcessResult inside = RunProcess(a_, IdOf(a_, 120), {kPixels}, {{2, 0, 3, 1}, {7, 0, 5, 1}},
                                          [](base::ByteWriter& out, uint16_t) { Arithmetic(1, 10, 0, 2)(out, 0); });
  EXPECT_EQ(inside.pixels, (std::vector<uint8_t>{250, 9, 13, 138, 10, 1, 100, 255}));
  const ProcessResult masked = RunProcess(a_, IdOf(a_, 121), {kPixels}, {}, Arithmetic(1, 10, 0, 0, 0));
  EXPECT_EQ(masked.pixels, kPixels.pixels) << "no band selected";
}

TEST_P(ArithmeticElement, AControlPlaneLimitsTheChangeToItsSetPixels) {
  // Set pixels 1, 2 and 4 (one bit on 8-bit strides fills the high bit), moved right by 1 and
  // down by 1: on the second line, pixels 2, 3 and 5.
  const ClientImage plane{5, 1, 2, {0, 0x80, 0x80, 0, 0x80}};
  // The lines start from different values, 0 and 1, so a plane applied to the wrong line would
  // show as a 10 in the first one.
  const ClientImage image{8, 2, 256, {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1}};
  const auto add = [](base::ByteWriter& out, uint16_t) {
    // The two I32 fields are the plane's offset, x then y, and the 2 after them names the plane,
    // the second image.
    out.U16(kArithmetic).U16(8).U16(1).U16(0).I32(1).I32(1).U16(2).U8(1).U8(kAllBands);
    out.U32(FloatBits(10)).U32(0).U32(0);
  };
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 125), {image, plane}, {}, add).pixels,
            (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 11, 11, 1, 11, 1, 1}));
}

// A control plane beside the image, to its left or its right, changes nothing and is not waited
// for: the result is there before the plane has been sent.
TEST_P(ArithmeticElement, APlaneBesideTheImageIsNotWaitedFor) {
  const std::vector<uint8_t> image{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  const uint32_t space = IdOf(a_, 128);
  ASSERT_EQ(Send(a_, Request(a_, Minor::CreatePhotospace).U32(space)), XStatus::Success);
  uint32_t flo = 30;
  // Both offsets share one photospace, so the flo number goes up with each run, 30 and then 31. An
  // unchanged image is the expected result, because any pixel under the plane would have gained
  // 10.
  for (const int32_t offsetX : {8, -5}) {
    const auto add = [&](base::ByteWriter& out, uint16_t) {
      out.U16(kArithmetic).U16(8).U16(1).U16(0).I32(offsetX).I32(0).U16(2).U8(1).U8(kAllBands);
      out.U32(FloatBits(10)).U32(0).U32(0);
    };
    EXPECT_EQ(RunWithoutThePlane(a_, space, flo++, image, add), image) << "plane at " << offsetX;
  }
}

// The second source covers the first six pixels of the first line. There operator 3 gives second
// minus first: 10 - 1 = 9, while 10 - 250 is clamped to 0. Pixels 6 and 7 and the whole second
// line have no partner and keep the first source's values.
TEST_P(ArithmeticElement, TwoSourcesMeetWhereBothHavePixels) {
  const ClientImage first{8, 2, 256, {250, 1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 13, 14, 15, 16, 17}};
  const ClientImage second{6, 1, 256, {10, 10, 10, 10, 10, 0}};
  const std::vector<uint8_t> rest{10, 11, 12, 13, 14, 15, 16, 17};
  struct Row {
    uint8_t op;
    std::vector<uint8_t> firstLine;
  };
  const Row kRows[] = {
      {1, {255, 11, 12, 13, 14, 5, 6, 7}}, {2, {240, 0, 0, 0, 0, 5, 6, 7}},     {3, {0, 9, 8, 7, 6, 0, 6, 7}},
      {7, {10, 1, 2, 3, 4, 0, 6, 7}},      {8, {250, 10, 10, 10, 10, 5, 6, 7}},
  };
  uint32_t n = 0;
  for (const Row& row : kRows) {
    const ProcessResult result = RunProcess(a_, IdOf(a_, 130 + n++), {first, second}, {}, Arithmetic(row.op, 0, 2));
    std::vector<uint8_t> expected = row.firstLine;
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_EQ(result.pixels, expected) << "operator " << int{row.op} << ": beyond the second source, the first";
  }
}

// Logical leaves values above the levels; of two sources only a sum is held to the top level.
TEST_P(ArithmeticElement, OnlyTwoSourcesSumsStopAtTheTopLevel) {
  constexpr uint16_t kLogical = 23, kUnconstrain = 28, kConstrain = 15, kHardClip = 4;
  constexpr uint8_t kSet = 15;
  const ClientImage shallow{2, 1, 128, {2, 4}};  // 1 and 2, in the high bits
  const ClientImage zeros{2, 1, 128, {0, 0}};
  struct Row {
    uint8_t op;
    std::vector<uint8_t> expected;  // seen through floats at 256 levels
  };
  // Set turns both pixels into 255, above the top level 127 of a 128-level image. The other
  // operand is 0, so add, subtract and maximum would each leave 255; only the sum comes back as
  // 127.
  const Row kRows[] = {{1, {127, 127}}, {2, {255, 255}}, {8, {255, 255}}};
  uint32_t n = 0;
  for (const Row& row : kRows) {
    const auto setCombineAndWiden = [&](base::ByteWriter& out, uint16_t) {
      // The images are 1 and 2, so these four elements are 3 to 6 and each names the one before
      // it. Passing through floats to 256 levels keeps a value above 127 visible at the end.
      out.U16(kLogical).U16(8).U16(1).U16(0).I32(0).I32(0).U16(0).U8(kSet).U8(kAllBands).U32(0).U32(0).U32(0);
      out.U16(kArithmetic).U16(8).U16(3).U16(2).I32(0).I32(0).U16(0).U8(row.op).U8(kAllBands).U32(0).U32(0).U32(0);
      out.U16(kUnconstrain).U16(2).U16(4).U16(0);
      out.U16(kConstrain).U16(6).U16(5).U16(0).U32(256).U32(256).U32(256).U16(kHardClip).U16(0);
    };
    EXPECT_EQ(RunProcess(a_, IdOf(a_, 170 + n++), {shallow, zeros}, {}, setCombineAndWiden, false, 4).pixels,
              row.expected)
        << "operator " << int{row.op};
  }
}

// Operator 5, the division, takes a constant but not a second image, which is a source error and
// not an operator error. Numbers past the tables, 10 for Arithmetic and 7 for Math, are operator
// errors. Two sources of 256 and 128 levels do not match.
TEST_P(ArithmeticElement, OperatorsOutsideTheirDataAreRefused) {
  const ClientImage second{8, 1, 256, kPixels.pixels};
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 140), {kPixels, second}, {}, Arithmetic(5, 0, 2)).floError, kFloSourceCode);
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 141), {kPixels}, {}, Arithmetic(10, 1)).floError, kFloOperatorCode);
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 142), {kPixels}, {}, Math(7)).floError, kFloOperatorCode);
  const ClientImage fewer{8, 1, 128, std::vector<uint8_t>(8)};
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 143), {kPixels, fewer}, {}, Arithmetic(1, 0, 2)).floError, kFloMatchCode)
      << "other levels";
}

TEST_P(ArithmeticElement, MathFunctionsRoundIntoTheLevels) {
  const ClientImage image{8, 1, 256, {0, 1, 6, 16, 20, 100, 8, 255}};
  struct Row {
    const char* name;
    uint8_t op;
    std::vector<uint8_t> expected;
  };
  // Results are rounded to the nearest level and clamped: e^1 = 2.72 gives 3, e^6 = 403 gives 255,
  // and the square root of 8, 2.83, gives 3. The logarithms of 0 give 0 instead of minus infinity.
  const Row kRows[] = {
      {"exp", 1, {1, 3, 255, 255, 255, 255, 255, 255}},
      {"ln", 2, {0, 0, 2, 3, 3, 5, 2, 6}},
      {"log2", 3, {0, 0, 3, 4, 4, 7, 3, 8}},
      {"log10", 4, {0, 0, 1, 1, 1, 2, 1, 2}},
      {"square", 5, {0, 1, 36, 255, 255, 255, 64, 255}},
      {"sqrt", 6, {0, 1, 2, 4, 4, 10, 3, 16}},
  };
  uint32_t n = 0;
  for (const Row& row : kRows) {
    const ProcessResult result = RunProcess(a_, IdOf(a_, 150 + n++), {image}, {}, Math(row.op));
    EXPECT_EQ(result.pixels, row.expected) << row.name;
  }
}

// The tests above are run through this line, once with the parameter false and once with true.
INSTANTIATE_TEST_SUITE_P(BothByteOrders, ArithmeticElement, ::testing::Bool());

}  // namespace
}  // namespace xserver::xie::testing
