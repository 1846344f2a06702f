// Compare on client images, in both byte orders; the bit output comes back one bit a pixel, the
// first pixel in the most significant bit.
#include "xserver/xie/tests/process_flo.h"

namespace xserver::xie::testing {
namespace {

constexpr uint16_t kCompare = 14;
constexpr uint16_t kImportClientLUT = 1;
constexpr uint8_t kFloOperatorCode = 13;
// One bit for each of the three bands, bit 0 for band 0, so 5 selects bands 0 and 2.
constexpr uint8_t kAllBands = 7;
// The operators are numbered from 1 without gaps, which makes 7 the first number that names none;
// the refusal test depends on that.
enum : uint8_t { LT = 1, LE, EQ, NE, GT, GE };

using CompareElement = XieTest;

// Sources and domain are element tags counted from 1 in the order of the flo, and 0 stands for
// none. With source2 left at 0 the pixels are compared with the constants, one for each band.
struct CompareOptions {
  uint16_t source1 = 1, source2 = 0, domain = 0;
  bool combine = false;
  uint8_t mask = kAllBands;
  std::array<float, 3> constant{};
};

// The options are captured by value because the returned writer runs later, inside RunProcess. The
// length of 9 words covers 20 bytes up to the combine flag, 12 of constants and 4 for the mask
// with its padding; it must change with any field added here. The writer ignores the tag it is
// handed, so a Compare that follows other elements needs its source1 set by the caller.
auto Compare(uint8_t op, CompareOptions options) {
  return [=](base::ByteWriter& out, uint16_t) {
    out.U16(kCompare)
        .U16(9)
        .U16(options.source1)
        .U16(options.source2)
        .I32(0)
        .I32(0)
        .U16(options.domain)
        .U8(op)
        .U8(options.combine);
    for (float c : options.constant) out.U32(FloatBits(c));
    out.U8(options.mask).Zeros(3);
  };
}
auto Compare(uint8_t op, float constant) { return Compare(op, CompareOptions{.constant = {constant, 0, 0}}); }

// Only the pixels are returned, so a flo error shows up here as a pixel mismatch; tests that care
// about the code call RunProcess themselves.
std::vector<uint8_t> Bits(CoreClient& client, uint32_t space, const std::vector<ClientImage>& images,
                          const std::vector<RoiRect>& domain, auto element) {
  return RunProcess(client, space, images, domain, element, true).pixels;
}

// Each pixel's value is its column, so an expected byte reads directly as the set of values that
// passed: 0xE0 is 0, 1 and 2.
const ClientImage kRamp{8, 1, 256, {0, 1, 2, 3, 4, 5, 6, 7}};
const ClientImage kPixels{8, 1, 256, {250, 9, 3, 128, 0, 1, 100, 255}};

TEST_P(CompareElement, ConstantsAreRoundedIntoTheLevels) {
  struct Row {
    const char* name;
    const ClientImage& image;
    uint8_t op;
    float constant;
    uint8_t expected;
  };
  // One bit on 8-bit strides fills the high bit of its byte.
  const ClientImage bits{8, 1, 2, {0, 0x80, 0, 0x80, 0x80, 0, 0, 0}};
  // The constant is rounded half up and then held within the levels. LT 2.5 becomes LT 3 and lets
  // 2 through, where truncation to 2 would give 0xC0. 300 and 255.7 both end at 255, which only
  // the last pixel reaches, and -4 ends at 0, which nothing is below.
  const Row kRows[] = {
      {"LT 2.5 is LT 3", kRamp, LT, 2.5f, 0xE0},
      {"EQ 2.5 is EQ 3", kRamp, EQ, 2.5f, 0x10},
      {"LE", kRamp, LE, 4, 0xF8},
      {"NE", kRamp, NE, 4, 0xF7},
      {"GT", kRamp, GT, 4, 0x07},
      {"GE 300 is GE 255", kPixels, GE, 300, 0x01},
      {"GE 255.7 is GE 255", kPixels, GE, 255.7f, 0x01},
      {"LT a negative constant", kPixels, LT, -4, 0x00},
      {"bits LT 1", bits, LT, 1, 0xA7},
      {"bits GE 0", bits, GE, 0, 0xFF},
  };
  uint32_t n = 0;
  for (const Row& row : kRows)
    EXPECT_EQ(Bits(a_, IdOf(a_, 100 + n++), {row.image}, {}, Compare(row.op, row.constant)),
              std::vector<uint8_t>{row.expected})
        << row.name;
  EXPECT_EQ(Bits(a_, IdOf(a_, 120), {kRamp}, {}, Compare(LT, CompareOptions{.mask = 0, .constant = {2.5f}})),
            std::vector<uint8_t>{0xE0})
      << "a single band is compared whatever the band mask";
  // The rectangle list takes tag 2, after the one image. Every pixel is at least 0, so the result
  // is the domain itself: columns 2 to 4, or 0x38.
  EXPECT_EQ(Bits(a_, IdOf(a_, 121), {kRamp}, {{2, 0, 3, 1}}, Compare(GE, CompareOptions{.domain = 2})),
            std::vector<uint8_t>{0x38})
      << "outside the domain, 0";
}

TEST_P(CompareElement, FloatsAreComparedWithTheConstantAsItIs) {
  constexpr uint16_t kUnconstrain = 28;
  constexpr uint16_t kArithmetic = 9;
  constexpr uint8_t kAdd = 1;
  const ClientImage ramp{4, 1, 256, {0, 1, 2, 3}};
  // 0.5, 1.5, 2.5 and 3.5 compared with 2.5.
  const auto halves = [](uint8_t op) {
    // The image is tag 1, Unconstrain 2 and Arithmetic 3, hence source1 = 3. Halves are exact in
    // binary, so EQ can be tested on them. Were the constant rounded to 3 as for levels, EQ would
    // match nothing and LT would give 0xE0.
    return [=](base::ByteWriter& out, uint16_t) {
      out.U16(kUnconstrain).U16(2).U16(1).U16(0);
      out.U16(kArithmetic).U16(8).U16(2).U16(0).I32(0).I32(0).U16(0).U8(kAdd).U8(kAllBands);
      out.U32(FloatBits(0.5f)).U32(0).U32(0);
      Compare(op, CompareOptions{.source1 = 3, .constant = {2.5f}})(out, 0);
    };
  };
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 125), {ramp}, {}, halves(EQ), true, 3).pixels, std::vector<uint8_t>{0x20});
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 126), {ramp}, {}, halves(LT), true, 3).pixels, std::vector<uint8_t>{0xC0});
}

TEST_P(CompareElement, BeyondTheSecondSourceThePixelsAreZero) {
  const ClientImage first{8, 2, 256, {1, 2, 3, 4, 5, 6, 7, 8, 1, 1, 1, 1, 1, 1, 1, 1}};
  const ClientImage second{6, 1, 256, {1, 0, 3, 0, 5, 0}};
  EXPECT_EQ(Bits(a_, IdOf(a_, 130), {first, second}, {}, Compare(EQ, CompareOptions{.source2 = 2})),
            (std::vector<uint8_t>{0xA8, 0x00}));
  // GT shows that missing pixels are not taken as 0: columns 6 and 7 and the whole second line
  // hold values above 0, yet their bits stay clear.
  EXPECT_EQ(Bits(a_, IdOf(a_, 131), {first, second}, {}, Compare(GT, CompareOptions{.source2 = 2})),
            (std::vector<uint8_t>{0x54, 0x00}));
}

TEST_P(CompareElement, CombinedBandsTellWhetherAllSelectedAreEqual) {
  // The pixels are stored band after band, four to each. Mask 5 skips band 1, so its 99 does not
  // spoil pixel 1; pixel 2 fails on 11 in band 0 and pixel 3 on 31 in band 2. EQ thus gives 0xC0
  // and NE the other two pixels, 0x30.
  const ClientImage triple{4, 1, 256, {10, 10, 11, 10, 20, 99, 20, 0, 30, 30, 30, 31}, 3};
  const CompareOptions options{.combine = true, .mask = 5, .constant = {10, 20, 30}};
  EXPECT_EQ(Bits(a_, IdOf(a_, 140), {triple}, {}, Compare(EQ, options)), std::vector<uint8_t>{0xC0});
  EXPECT_EQ(Bits(a_, IdOf(a_, 141), {triple}, {}, Compare(NE, options)), std::vector<uint8_t>{0x30});
  const ClientImage other{4, 1, 256, {10, 0, 11, 10, 20, 20, 20, 20, 30, 30, 30, 0}, 3};
  EXPECT_EQ(Bits(a_, IdOf(a_, 142), {triple, other}, {},
                 Compare(EQ, CompareOptions{.source2 = 2, .combine = true, .mask = 7})),
            std::vector<uint8_t>{0xA0});
}

// Outside the domain every output pixel is 0, whether the domain is ROI data or a control plane,
// and for the combined form too.
TEST_P(CompareElement, OutsideTheDomainThePixelsAreZero) {
  // One band at one bit a pixel: 0x3C sets columns 2 to 5, the same domain as the rectangle in the
  // first case.
  const ClientImage columns2To5{8, 1, 2, {0x3C}, 1, 1};
  EXPECT_EQ(Bits(a_, IdOf(a_, 160), {kRamp}, {{2, 0, 4, 1}}, Compare(LT, CompareOptions{.domain = 2, .constant = {5}})),
            std::vector<uint8_t>{0x38});
  EXPECT_EQ(
      Bits(a_, IdOf(a_, 161), {kRamp, columns2To5}, {}, Compare(LT, CompareOptions{.domain = 2, .constant = {5}})),
      std::vector<uint8_t>{0x38});
  const ClientImage triple{4, 1, 256, {10, 10, 11, 10, 20, 99, 20, 0, 30, 30, 30, 31}, 3};
  const CompareOptions combined{.domain = 2, .combine = true, .mask = 5, .constant = {10, 20, 30}};
  // Pixel 1 matches its constants but lies between the two rectangles, and pixel 2 lies inside but
  // differs, so only pixel 0 is left.
  EXPECT_EQ(Bits(a_, IdOf(a_, 162), {triple}, {{0, 0, 1, 1}, {2, 0, 1, 1}}, Compare(EQ, combined)),
            std::vector<uint8_t>{0x80});
  const ClientImage columns0And2{4, 1, 2, {0xA0}, 1, 1};
  const ProcessResult planed = RunProcess(a_, IdOf(a_, 163), {triple, columns0And2}, {}, Compare(EQ, combined), true);
  EXPECT_EQ(planed.floError, 0);
  EXPECT_EQ(planed.pixels, std::vector<uint8_t>{0x80}) << "combined, inside a control plane";
}

// Packs as the export does, with the last byte filled up with zeros: 70 pixels take 9 bytes, and
// pixel 10 is 0x20 of byte 1.
std::vector<uint8_t> PackedBits(const std::vector<bool>& pixels) {
  std::vector<uint8_t> bytes((pixels.size() + 7) / 8);
  for (size_t i = 0; i < pixels.size(); ++i)
    if (pixels[i]) bytes[i / 8] |= static_cast<uint8_t>(0x80 >> i % 8);
  return bytes;
}

// Lines of several words: results assembled a word at a time, runs that begin and end inside
// words, and bit sources compared word by word up to the narrower width.
TEST_P(CompareElement, LongLinesAreComparedWordByWord) {
  ClientImage ramp{70, 1, 256, {}};
  for (uint32_t x = 0; x < 70; ++x) ramp.pixels.push_back(static_cast<uint8_t>(x * 3));
  std::vector<bool> below(70);
  // The domain spans columns 5 to 60, and 33 x 3 = 99 is the last value below 100, so columns 5 to
  // 33 are set.
  for (uint32_t x = 5; x < 61; ++x) below[x] = x * 3 < 100;
  EXPECT_EQ(
      Bits(a_, IdOf(a_, 170), {ramp}, {{5, 0, 56, 1}}, Compare(LT, CompareOptions{.domain = 2, .constant = {100}})),
      PackedBits(below));
  // A one-bit pixel fills the high bit of its byte; two lines of the first source, one of the second.
  ClientImage first{70, 2, 2, {}}, second{50, 1, 2, {}};
  for (uint32_t i = 0; i < 140; ++i) first.pixels.push_back(i % 3 == 0 ? 0x80 : 0);
  for (uint32_t x = 0; x < 50; ++x) second.pixels.push_back(x % 2 == 0 ? 0x80 : 0);
  std::vector<bool> same(140);
  // Equal means both set or both clear. Columns from 50 on keep their false, as the second source
  // ends there.
  for (uint32_t x = 0; x < 50; ++x) same[x] = (x % 3 == 0) == (x % 2 == 0);
  std::vector<uint8_t> expected = PackedBits(std::vector<bool>(same.begin(), same.begin() + 70));
  expected.resize(18);  // the second line, below the second source, is 0
  EXPECT_EQ(Bits(a_, IdOf(a_, 171), {first, second}, {}, Compare(EQ, CompareOptions{.source2 = 2})), expected);
}

TEST_P(CompareElement, MismatchedRequestsAreRefused) {
  const ClientImage triple{4, 1, 256, std::vector<uint8_t>(12), 3};
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 150), {triple}, {}, Compare(LT, CompareOptions{.combine = true}), true).floError,
            kFloMatchCode)
      << "combined LT";
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 151), {triple}, {}, Compare(EQ, CompareOptions{.mask = 3}), true).floError,
            kFloMatchCode)
      << "a band left out";
  // 7 is one past GE.
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 152), {kRamp}, {}, Compare(7, 0), true).floError, kFloOperatorCode);
  // Combined bands give one line of band 0's size. With band 0 compared all three must be of that size; without it,
  // each compared band must, and a band left out may be of any size.
  constexpr uint16_t kBandCombine = 10;
  const ClientImage wide{4, 1, 256, std::vector<uint8_t>(4)}, narrow{2, 1, 256, std::vector<uint8_t>(2)};
  // In the fourth row bands 1 and 2 agree in size, yet only with band 0 narrower or wider would
  // that differ from the rows above; the last row compares no band at all, and equality then holds
  // for every pixel.
  const struct {
    uint8_t mask;
    std::vector<ClientImage> bands;
    uint8_t floError;
  } kShapes[] = {
      {7, {wide, narrow, narrow}, kFloMatchCode},
      {7, {wide, wide, narrow}, kFloMatchCode},
      {6, {wide, narrow, narrow}, kFloMatchCode},
      {6, {wide, wide, narrow}, kFloMatchCode},
      {2, {wide, wide, narrow}, 0},
      {0, {wide, narrow, narrow}, 0},
  };
  uint32_t id = 154;
  for (const auto& c : kShapes) {
    // The three images take tags 1 to 3, so the tag passed in is that of BandCombine, and Compare
    // reads it as its source.
    const auto combined = [&](base::ByteWriter& out, uint16_t tag) {
      out.U16(kBandCombine).U16(3).U16(1).U16(2).U16(3).U16(0);
      Compare(EQ, CompareOptions{.source1 = tag, .combine = true, .mask = c.mask})(out, tag);
    };
    const ProcessResult result = RunProcess(a_, IdOf(a_, id++), c.bands, {}, combined, true, 2);
    EXPECT_EQ(result.floError, c.floError)
        << "mask " << int(c.mask) << ", band 1 of " << c.bands[1].width << ", band 2 of " << c.bands[2].width;
    // Every compared pixel is 0 and equals its constant: the whole line of band 0's width is 1.
    if (!c.floError) EXPECT_EQ(result.pixels, std::vector<uint8_t>{0xF0}) << "mask " << int(c.mask);
  }

  // A table compared with a constant.
  const uint32_t space = IdOf(a_, 153);
  ASSERT_EQ(Send(a_, Request(a_, Minor::CreatePhotospace).U32(space)), XStatus::Success);
  base::ByteWriter request = Request(a_, Minor::ExecuteImmediate);
  request.U32(space).U32(5).U16(3).U8(0).U8(0);
  request.U16(kImportClientLUT).U16(8).U8(1).U8(1).U16(0).U32(256).U32(0).U32(0).U32(256).U32(0).U32(0);
  Compare(EQ, 1)(request, 2);
  request.U16(kExportClientPhotoElement).U16(4).U16(2).U8(1).U8(0);
  request.U16(kUncompressedSingleTechnique).U16(1).U8(2).U8(2).U8(1).U8(0);
  ASSERT_EQ(Send(a_, std::move(request)), XStatus::Success);
  // The request itself succeeds and the flo error arrives in the output, whose byte 11 holds the
  // code; the size is asserted first so that this byte can be read.
  ASSERT_GE(a_.output.size(), 32u);
  EXPECT_EQ(a_.output[11], kFloMatchCode) << "table data is no image";
}

INSTANTIATE_TEST_SUITE_P(BothByteOrders, CompareElement, ::testing::Bool());

}  // namespace
}  // namespace xserver::xie::testing
