// Geometry: client byte images resampled through affine mappings.
#include <bit>

#include "xserver/xie/tests/process_flo.h"

namespace xserver::xie::testing {
namespace {

// Sends small images through ImportClientPhoto, Geometry and ExportClientPhoto and compares the
// pixels that come back with values worked out by hand or by simple loops. A photoflo is executed
// first, fed next and read last, so preparation errors appear before any data are sent. The table
// and the bit test write their requests in full, while the later tests hand RunProcess a function
// that writes the elements in the middle. Photoflos share one id and are kept apart by their
// photospaces.
constexpr uint16_t kImportClientPhoto = 2;
constexpr uint16_t kGeometry = 22;
constexpr uint16_t kExportClientPhoto = 31;
constexpr uint16_t kUncompressedSingle = 2;
constexpr uint16_t kAntialias = 2;
constexpr uint16_t kBilinear = 8;
constexpr uint16_t kGaussian = 10;
constexpr uint16_t kNearest = 12;
constexpr uint32_t kFlo = 9;

// Gives the float's bits as a word, so that U32 writes it in the client's byte order like any
// other number.
uint32_t Real(float value) { return std::bit_cast<uint32_t>(value); }

// One case of the table. The mapping leads from an output pixel back to the source: column a*x +
// b*y + tx, row c*x + d*y + ty. In the mirror, a = -1 and tx = 3 take output column 0 to source
// column 3, the value 40.
struct Mapping {
  const char* name;
  uint16_t sampling;
  uint32_t width, height;  // of the output
  float a, b, c, d, tx, ty, fill;
  std::vector<uint8_t> expected;      // bytes of the output, row by row
  std::vector<uint32_t> technique{};  // GAUSSIAN: radius and simple, sigma, normalize
  uint8_t bandMask = 1;               // a single band is resampled whatever the mask
};

// The source of every case: 4 x 3 bytes.
const uint8_t kSource[] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};

// Between -1 and 0 the result depends on the start. A first line at row -0.5 reads row 0, but
// lines at -1.5, -0.5 and 0.5 give fill, fill and row 0. Bilinear rounds: a quarter of the way
// from 90 to 100 is 92.5, stored as 93. On the last row it pairs the row with itself when b and c
// are 0, but takes the fill when b is not. The 2 x 2 boxes average 10, 20, 50 and 60 to 35.
const Mapping kMappings[] = {
    {"identity", kNearest, 4, 3, 1, 0, 0, 1, 0, 0, 0, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120}},
    {"lines without pixels", kNearest, 0, 3, 1, 0, 0, 1, 0, 0, 0, {}},
    {"mirror, band mask 0", kNearest, 4, 1, -1, 0, 0, 1, 3, 0, 0, {40, 30, 20, 10}, {}, 0},
    {"vertical flip", kNearest, 2, 3, 1, 0, 0, -1, 0, 2, 0, {90, 100, 50, 60, 10, 20}},
    {"transpose", kNearest, 3, 2, 0, 1, 1, 0, 0, 0, 0, {10, 50, 90, 20, 60, 100}},
    {"outside takes the rounded fill", kNearest, 3, 1, 1, 0, 0, 1, 2, 0, 7.5f, {30, 40, 8}},
    {"fill above the levels", kNearest, 2, 1, 1, 0, 0, 1, -5, 0, 1000, {255, 255}},
    {"between -1 and 0 is column 0", kNearest, 1, 1, 1, 0, 0, 1, -0.5f, 0, 0, {10}},
    {"between -1 and 0 is row 0", kNearest, 2, 1, 1, 0, 0, 1, 0, -0.5f, 7, {10, 20}},
    {"from above the source, between -1 and 0 is above it",
     kNearest,
     2,
     3,
     1,
     0,
     0,
     1,
     0,
     -1.5f,
     7,
     {7, 7, 7, 7, 10, 20}},
    {"bilinear halves", kBilinear, 4, 1, 1, 0, 0, 1, 0.5f, 0.5f, 0, {35, 45, 55, 0}},
    {"bilinear last row pairs with itself", kBilinear, 1, 1, 1, 0, 0, 1, 0.25f, 2, 0, {93}},
    {"bilinear general on the last row", kBilinear, 1, 2, 1, 0.25f, 0, 1, 0.5f, 1, 3, {55, 3}},
    {"bilinear above the source takes the fill", kBilinear, 2, 1, 1, 0, 0, 1, 0, -1.5f, 9, {9, 9}},
    {"bilinear general above the source takes the fill", kBilinear, 1, 1, 1, 0.5f, 0, 1, 0, -1.5f, 9, {9}},
    {"bilinear on the last column takes the fill", kBilinear, 2, 1, 1, 0, 0, 1, 2, 0, 9, {30, 9}},
    {"bilinear, flipped", kBilinear, 1, 2, 1, 0, 0, -1, 0, 1.5f, 0, {70, 30}},
    {"antialias enlarging", kAntialias, 4, 1, 0.5f, 0, 0, 1, 0, 0, 0, {10, 10, 20, 20}},
    {"antialias 2 x 2 boxes", kAntialias, 2, 1, 2, 0, 0, 2, 0, 0, 0, {35, 55}},
    {"antialias boxes reach the last row", kAntialias, 2, 1, 2, 0, 0, 2, 0, 1, 0, {75, 95}},
    // Weights 1, 1/2, 1/2 and 1/4 on 10, 20, 50 and 60, halved.
    {"gaussian, simple", kGaussian, 1, 1, 1, 0, 0, 1, 0, 0, 0, {30}, {0x01010000, Real(1), Real(0.5f)}},
};

using GeometryElement = XieTest;

TEST_P(GeometryElement, ResamplesThroughTheMapping) {
  uint32_t n = 70;
  for (const Mapping& m : kMappings) {
    SCOPED_TRACE(m.name);
    // Earlier photospaces live until the client is closed, so the next case needs an id of its
    // own.
    const uint32_t space = IdOf(a_, n++);
    ASSERT_EQ(Send(a_, Request(a_, Minor::CreatePhotospace).U32(space)), XStatus::Success);
    base::ByteWriter request = Request(a_, Minor::ExecuteImmediate);
    request.U32(space).U32(kFlo).U16(3).U8(1).U8(0);
    request.U16(kImportClientPhoto).U16(14).U8(0).U8(1).U16(0);
    request.U32(4).U32(0).U32(0).U32(3).U32(0).U32(0).U32(256).U32(0).U32(0);
    request.U16(kUncompressedSingle).U16(2).U8(2).U8(2).U8(8).U8(0).U8(0).Zeros(3);
    const auto words = static_cast<uint16_t>(m.technique.size());
    // The length is 14 words and the technique's parameters: 2 for the header, 2 for the size, 9
    // floats and 1 for the sampling and its parameter count. A gaussian has 3 more, 17 in all.
    request.U16(kGeometry).U16(14 + words).U16(1).U8(m.bandMask).U8(0).U32(m.width).U32(m.height);
    for (float v : {m.a, m.b, m.c, m.d, m.tx, m.ty, m.fill, 0.0f, 0.0f}) request.U32(Real(v));
    request.U16(m.sampling).U16(words);
    // The top two bytes of the first parameter word are written one by one. As a U32 they would
    // change places with the client's byte order.
    if (words)
      request.U8(static_cast<uint8_t>(m.technique[0] >> 24)).U8(static_cast<uint8_t>(m.technique[0] >> 16)).U16(0);
    for (size_t i = 1; i < m.technique.size(); ++i) request.U32(m.technique[i]);
    request.U16(kExportClientPhoto).U16(4).U16(2).U8(1).U8(0).U16(kUncompressedSingle).U16(1).U8(2).U8(2).U8(8).U8(0);
    ASSERT_EQ(Send(a_, std::move(request)), XStatus::Success);
    // Preparation has passed, and the photoflo waits for its data. An error would already be here.
    ASSERT_TRUE(a_.output.empty());
    base::ByteWriter data = Request(a_, Minor::PutClientData);
    data.U32(space).U32(kFlo).U16(1).U8(1).U8(0).U32(sizeof kSource).Bytes(kSource);
    ASSERT_EQ(Send(a_, std::move(data)), XStatus::Success);
    ASSERT_TRUE(a_.output.empty());
    base::ByteWriter get = Request(a_, Minor::GetClientData);
    ASSERT_EQ(Send(a_, std::move(get.U32(space).U32(kFlo).U32(64).U16(3).U8(0).U8(0))), XStatus::Success);
    base::ByteReader in = Output(a_);
    in.Skip(1);
    // The state must be done after a single request, so the whole output fits within the 64 bytes
    // asked for.
    EXPECT_EQ(in.U8(), 1) << "done";
    in.Skip(6);
    // Compared before the pixels are read, and the only check on the case without pixels, where
    // the count is 0.
    ASSERT_EQ(in.U32(), m.expected.size());
    in.Skip(20);
    for (uint8_t expected : m.expected) EXPECT_EQ(in.U8(), expected);
  }
}

// Rows 1111 and 1110 (the low four bits mirror the high four, whatever the fill order), halved
// both ways. ANTIALIAS: the left box holds four ones, the right box three, which is not enough.
// GAUSSIAN averages a bit band over the box of its window: with radius 2 the first pixel's box is
// columns 0-2 of both rows (six ones) and the second's all eight pixels (seven ones), both enough.
TEST_P(GeometryElement, ABitBoxIsSetOnlyWhenNearlyAllOfItIs) {
  const struct {
    uint16_t sampling;
    std::vector<uint32_t> technique;  // radius and simple, sigma, normalize
    // The two output pixels are the top bits of the byte: 0x80 sets the first alone, 0xC0 sets
    // both. Three ones of four are thus too few and seven of eight enough.
    uint8_t expected;
  } kCases[] = {{kAntialias, {}, 0x80}, {kGaussian, {0x02010000, Real(1), Real(1)}, 0xC0}};
  uint32_t n = 91;
  for (const auto& [sampling, technique, expected] : kCases) {
    SCOPED_TRACE(sampling);
    const uint32_t space = IdOf(a_, n++);
    ASSERT_EQ(Send(a_, Request(a_, Minor::CreatePhotospace).U32(space)), XStatus::Success);
    base::ByteWriter request = Request(a_, Minor::ExecuteImmediate);
    request.U32(space).U32(kFlo).U16(3).U8(1).U8(0);
    // 4 x 2 bits, MSFirst, lines padded to bytes.
    request.U16(kImportClientPhoto).U16(14).U8(0).U8(1).U16(0);
    request.U32(4).U32(0).U32(0).U32(2).U32(0).U32(0).U32(2).U32(0).U32(0);
    request.U16(kUncompressedSingle).U16(2).U8(2).U8(2).U8(1).U8(0).U8(1).Zeros(3);
    const auto words = static_cast<uint16_t>(technique.size());
    request.U16(kGeometry).U16(14 + words).U16(1).U8(1).U8(0).U32(2).U32(1);
    for (float v : {2.0f, 0.0f, 0.0f, 2.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}) request.U32(Real(v));
    request.U16(sampling).U16(words);
    if (words) request.U8(static_cast<uint8_t>(technique[0] >> 24)).U8(static_cast<uint8_t>(technique[0] >> 16)).U16(0);
    for (size_t i = 1; i < technique.size(); ++i) request.U32(technique[i]);
    request.U16(kExportClientPhoto).U16(4).U16(2).U8(1).U8(0).U16(kUncompressedSingle).U16(1).U8(2).U8(2).U8(1).U8(1);
    ASSERT_EQ(Send(a_, std::move(request)), XStatus::Success);
    ASSERT_TRUE(a_.output.empty());
    // A line is 4 bits in a byte of its own, first pixel in the top bit: 0xFF is 1111 and 0xE7 is
    // 1110.
    const uint8_t bits[] = {0xFF, 0xE7};
    base::ByteWriter data = Request(a_, Minor::PutClientData);
    data.U32(space).U32(kFlo).U16(1).U8(1).U8(0).U32(sizeof bits).Bytes(bits);
    ASSERT_EQ(Send(a_, std::move(data)), XStatus::Success);
    base::ByteWriter get = Request(a_, Minor::GetClientData);
    ASSERT_EQ(Send(a_, std::move(get.U32(space).U32(kFlo).U32(64).U16(3).U8(0).U8(0))), XStatus::Success);
    base::ByteReader in = Output(a_);
    in.Skip(8);
    ASSERT_EQ(in.U32(), 1u);
    in.Skip(20);
    EXPECT_EQ(in.U8(), expected);
  }
}

// A height of 0 is refused at preparation, before data are sent, unlike a width of 0, which the
// table above accepts. The output is then exactly one packet of 32 bytes.
TEST_P(GeometryElement, AnOutputWithoutLinesIsAValueError) {
  const uint32_t space = IdOf(a_, 90);
  ASSERT_EQ(Send(a_, Request(a_, Minor::CreatePhotospace).U32(space)), XStatus::Success);
  base::ByteWriter request = Request(a_, Minor::ExecuteImmediate);
  request.U32(space).U32(kFlo).U16(3).U8(0).U8(0);
  request.U16(kImportClientPhoto).U16(14).U8(0).U8(1).U16(0);
  request.U32(4).U32(0).U32(0).U32(3).U32(0).U32(0).U32(256).U32(0).U32(0);
  request.U16(kUncompressedSingle).U16(2).U8(2).U8(2).U8(8).U8(0).U8(0).Zeros(3);
  request.U16(kGeometry).U16(14).U16(1).U8(1).U8(0).U32(4).U32(0);
  for (float v : {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}) request.U32(Real(v));
  request.U16(kNearest).U16(0);
  request.U16(kExportClientPhoto).U16(4).U16(2).U8(1).U8(0).U16(kUncompressedSingle).U16(1).U8(2).U8(2).U8(8).U8(0);
  ASSERT_EQ(Send(a_, std::move(request)), XStatus::Success);
  ASSERT_EQ(a_.output.size(), 32u);
  EXPECT_EQ(a_.output[11], 18) << "FloValue";
}

// Returns a writer of one Geometry element without technique parameters and with a fill of 0. It
// captures by value, because it is called after this function has returned. The source is always
// element 1, so the number passed to the writer is ignored.
auto GeometryOf(uint16_t sampling, uint32_t width, uint32_t height, std::array<float, 6> m) {
  return [=](base::ByteWriter& out, uint16_t) {
    out.U16(kGeometry).U16(14).U16(1).U8(1).U8(0).U32(width).U32(height);
    for (float v : m) out.U32(Real(v));
    for (int i = 0; i < 3; ++i) out.U32(Real(0));
    out.U16(sampling).U16(0);
  };
}

// A source of several strips streams through: each output line is written once the rows it reads
// have come, and a flip waits for the whole source.
TEST_P(GeometryElement, ASourceOfManyStripsStreamsThrough) {
  constexpr uint32_t kWidth = 64, kHeight = 300;
  // The pattern steps by 1 across and by 7 down, modulo 251. Rows therefore repeat only after 251
  // lines, and a line taken from a neighbouring row shows up in the comparison.
  ClientImage tall{kWidth, kHeight, 256, {}};
  for (uint32_t y = 0; y < kHeight; ++y)
    for (uint32_t x = 0; x < kWidth; ++x) tall.pixels.push_back(static_cast<uint8_t>((y * 7 + x) % 251));
  const auto at = [&](uint32_t x, uint32_t y) { return tall.pixels[size_t{y} * kWidth + x]; };
  std::vector<uint8_t> doubled, halved, flipped;
  for (uint32_t y = 0; y < 2 * kHeight; ++y)
    for (uint32_t x = 0; x < kWidth; ++x) doubled.push_back(at(x, y / 2));
  // The box averages are cut off, not rounded. At column 54 of row 28 the four pixels are 250, 0,
  // 6 and 7, a sum of 263, and the result is 65.
  for (uint32_t y = 0; y < kHeight / 2; ++y)
    for (uint32_t x = 0; x < kWidth / 2; ++x)
      halved.push_back(static_cast<uint8_t>(
          (at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1)) / 4));
  for (uint32_t y = 0; y < kHeight; ++y)
    for (uint32_t x = 0; x < kWidth; ++x) flipped.push_back(at(x, kHeight - 1 - y));
  const ProcessResult nearest =
      RunProcess(a_, IdOf(a_, 93), {tall}, {}, GeometryOf(kNearest, kWidth, 2 * kHeight, {1, 0, 0, 0.5f, 0, 0}));
  EXPECT_EQ(nearest.floError, 0);
  EXPECT_TRUE(nearest.pixels == doubled);
  const ProcessResult boxes =
      RunProcess(a_, IdOf(a_, 94), {tall}, {}, GeometryOf(kAntialias, kWidth / 2, kHeight / 2, {2, 0, 0, 2, 0, 0}));
  EXPECT_EQ(boxes.floError, 0);
  EXPECT_TRUE(boxes.pixels == halved);
  // With d = -1 and ty = 299, the first output line reads the last source row. The positions are
  // whole numbers, so bilinear has nothing to blend and gives the pixels unchanged.
  const ProcessResult flip =
      RunProcess(a_, IdOf(a_, 95), {tall}, {}, GeometryOf(kBilinear, kWidth, kHeight, {1, 0, 0, -1, 0, kHeight - 1}));
  EXPECT_EQ(flip.floError, 0);
  EXPECT_EQ(flip.pixels.size(), flipped.size());
  // Bilinear on the last column gives the fill: compare all but that column.
  size_t differing = 0;
  for (size_t i = 0; i < flipped.size() && i < flip.pixels.size(); ++i)
    if (i % kWidth != kWidth - 1 && flip.pixels[i] != flipped[i]) ++differing;
  EXPECT_EQ(differing, 0u);
}

// Floats are resampled too, and the fill stays unrounded until Constrain truncates it.
TEST_P(GeometryElement, ResamplesUnconstrainedData) {
  constexpr uint16_t kUnconstrain = 28;
  constexpr uint16_t kConstrain = 15;
  constexpr uint16_t kHardClip = 4;
  // Writes three elements in a row. Unconstrain is element `first`, Geometry reads it, and
  // Constrain reads element first + 1, so the numbers hold wherever RunProcess places the chain.
  const auto mirror = [](base::ByteWriter& out, uint16_t first) {
    out.U16(kUnconstrain).U16(2).U16(1).U16(0);
    out.U16(kGeometry).U16(14).U16(first).U8(1).U8(0).U32(5).U32(1);
    for (float v : {-1.0f, 0.0f, 0.0f, 1.0f, 3.0f, 0.0f, 7.5f, 0.0f, 0.0f}) out.U32(Real(v));
    out.U16(kNearest).U16(0);
    out.U16(kConstrain).U16(6).U16(static_cast<uint16_t>(first + 1)).U16(0).U32(256).U32(256).U32(256);
    out.U16(kHardClip).U16(0);
  };
  const ClientImage source{4, 1, 256, {10, 20, 30, 40}};
  const ProcessResult result = RunProcess(a_, IdOf(a_, 92), {source}, {}, mirror, false, 3);
  EXPECT_EQ(result.floError, 0);
  // Output column 4 maps to -1, which is outside the source and takes the fill. As a float it
  // stays 7.5 and ends as 7, where the constrained case in the table rounds the same fill to 8.
  EXPECT_EQ(result.pixels, (std::vector<uint8_t>{40, 30, 20, 10, 7}));

  // Floats have no levels to be held below: a gaussian of them keeps its value. Weights 1 and 1/2
  // on 10 and 20, two thirds of them.
  const auto gaussian = [](base::ByteWriter& out, uint16_t first) {
    out.U16(kUnconstrain).U16(2).U16(1).U16(0);
    out.U16(kGeometry).U16(17).U16(first).U8(1).U8(0).U32(1).U32(1);
    for (float v : {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}) out.U32(Real(v));
    out.U16(kGaussian).U16(3).U8(1).U8(1).U16(0).U32(Real(1)).U32(Real(2.0f / 3));
    out.U16(kConstrain).U16(6).U16(static_cast<uint16_t>(first + 1)).U16(0).U32(256).U32(256).U32(256);
    out.U16(kHardClip).U16(0);
  };
  const ClientImage pair{2, 1, 256, {10, 20}};
  const ProcessResult smoothed = RunProcess(a_, IdOf(a_, 96), {pair}, {}, gaussian, false, 3);
  EXPECT_EQ(smoothed.floError, 0);
  // 10 + 20/2 is 20, two thirds of that is 13.33, and Constrain cuts it to 13.
  EXPECT_EQ(smoothed.pixels, (std::vector<uint8_t>{13}));
}

// A box of deep pixels is summed without wrapping: 512 values of 0xFFFF00 (whatever the byte order)
// add up to more than 32 bits hold, and average to themselves.
TEST_P(GeometryElement, ABoxOfDeepPixelsAveragesWithoutWrapping) {
  constexpr uint32_t kWidth = 512;
  ClientImage deep{kWidth, 1, 1u << 24, {}, 1, 32};
  // The bytes read the same from either end, so the value is 0xFFFF00 in both orders. 512 times
  // that is 8589803520, about twice what 32 bits can hold.
  for (uint32_t x = 0; x < kWidth; ++x) deep.pixels.insert(deep.pixels.end(), {0x00, 0xFF, 0xFF, 0x00});
  const ProcessResult box =
      RunProcess(a_, IdOf(a_, 97), {deep}, {}, GeometryOf(kAntialias, 1, 1, {kWidth, 0, 0, 1, 0, 0}), false, 1, 1, 32);
  EXPECT_EQ(box.floError, 0);
  EXPECT_EQ(box.pixels, (std::vector<uint8_t>{0x00, 0xFF, 0xFF, 0x00}));
}

// Runs the tests once for clients of the server's byte order and once for swapped ones, which also
// swaps the floats of the mapping.
INSTANTIATE_TEST_SUITE_P(BothByteOrders, GeometryElement, ::testing::Bool());

}  // namespace
}  // namespace xserver::xie::testing
