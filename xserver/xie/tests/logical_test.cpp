// Logical on client images, in both byte orders.
#include "xserver/xie/flo/execution.h"
#include "xserver/xie/tests/process_flo.h"

namespace xserver::xie::testing {
namespace {

constexpr uint16_t kLogical = 23;
constexpr uint8_t kFloOperatorCode = 13;
constexpr uint8_t kAllBands = 7;

using LogicalElement = XieTest;

auto Logical(uint8_t op, float constant, uint16_t source2 = 0, uint16_t domain = 0) {
  return [=](base::ByteWriter& out, uint16_t) {
    out.U16(kLogical).U16(8).U16(1).U16(source2).I32(0).I32(0).U16(domain).U8(op).U8(kAllBands);
    out.U32(FloatBits(constant)).U32(0).U32(0);
  };
}

const ClientImage kPixels{8, 1, 256, {250, 9, 3, 128, 0, 1, 100, 255}};

TEST_P(LogicalElement, EachFunctionCombinesTheBitsWithTheConstant) {
  struct Row {
    const char* name;
    uint8_t op;
    float constant;
    std::vector<uint8_t> expected;
  };
  const Row kRows[] = {
      {"clear", 0, 7, {0, 0, 0, 0, 0, 0, 0, 0}},
      {"and", 1, 15, {10, 9, 3, 0, 0, 1, 4, 15}},
      {"and, the constant rounded", 1, 15.5f, {16, 0, 0, 0, 0, 0, 0, 16}},
      {"and, the constant at most the top level", 1, 300, {250, 9, 3, 128, 0, 1, 100, 255}},
      {"andReverse", 2, 15, {5, 6, 12, 15, 15, 14, 11, 0}},
      {"copy", 3, 42, {42, 42, 42, 42, 42, 42, 42, 42}},
      {"noop", 5, 42, {250, 9, 3, 128, 0, 1, 100, 255}},
      {"xor", 6, 1, {251, 8, 2, 129, 1, 0, 101, 254}},
      {"or", 7, 1, {251, 9, 3, 129, 1, 1, 101, 255}},
      {"invert ignores the constant", 10, 9, {5, 246, 252, 127, 255, 254, 155, 0}},
      {"copyInverted", 12, 15, {240, 240, 240, 240, 240, 240, 240, 240}},
      {"set", 15, 0, {255, 255, 255, 255, 255, 255, 255, 255}},
  };
  uint32_t n = 0;
  for (const Row& row : kRows) {
    const ProcessResult result = RunProcess(a_, IdOf(a_, 100 + n++), {kPixels}, {}, Logical(row.op, row.constant));
    EXPECT_EQ(result.floError, 0) << row.name;
    EXPECT_EQ(result.pixels, row.expected) << row.name;
  }
}

TEST_P(LogicalElement, ResultsMayLieAboveTheLevels) {
  constexpr uint16_t kUnconstrain = 28;
  constexpr uint16_t kConstrain = 15;
  constexpr uint16_t kHardClip = 4;
  const ClientImage shallow{2, 1, 128, {2, 4}};  // 1 and 2, in the high bits
  // Set on 128 levels, seen through floats at 256 levels: every bit of the byte is set.
  const auto setThenWiden = [](base::ByteWriter& out, uint16_t) {
    Logical(15, 0)(out, 0);
    out.U16(kUnconstrain).U16(2).U16(2).U16(0);
    out.U16(kConstrain).U16(6).U16(3).U16(0).U32(256).U32(256).U32(256).U16(kHardClip).U16(0);
  };
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 125), {shallow}, {}, setThenWiden, false, 3).pixels,
            (std::vector<uint8_t>{255, 255}));
}

TEST_P(LogicalElement, ASecondSourceActsWhereItHasPixels) {
  const ClientImage first{8, 2, 256, {250, 1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 13, 14, 15, 16, 17}};
  const ClientImage second{6, 1, 256, {10, 20, 30, 40, 50, 60}};
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 130), {first, second}, {}, Logical(3, 0, 2)).pixels,
            (std::vector<uint8_t>{10, 20, 30, 40, 50, 60, 6, 7, 10, 11, 12, 13, 14, 15, 16, 17}));
}

TEST_P(LogicalElement, BitsInsideTheDomainAreSet) {
  const ClientImage bits{8, 1, 2, std::vector<uint8_t>(8)};
  // Exported one bit a pixel, the first in the most significant bit.
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 140), {bits}, {{2, 0, 3, 1}}, Logical(15, 0, 0, 2), true).pixels,
            (std::vector<uint8_t>{0x38}));
  const ClientImage bytes{4, 1, 256, {1, 2, 3, 4}};
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 141), {bytes}, {{1, 0, 2, 1}}, Logical(10, 0, 0, 2)).pixels,
            (std::vector<uint8_t>{1, 253, 252, 4}));
}

// Packs one-byte pixels into bits, the first in the most significant bit, as the export gives them.
std::vector<uint8_t> PackedBits(const std::vector<uint8_t>& pixels) {
  std::vector<uint8_t> bytes((pixels.size() + 7) / 8);
  for (size_t i = 0; i < pixels.size(); ++i)
    if (pixels[i]) bytes[i / 8] |= static_cast<uint8_t>(0x80 >> i % 8);
  return bytes;
}

// Lines of many words: whole words four at a time, runs that begin and end inside words, and a
// narrower second source whose bits stop in the middle of a word.
TEST_P(LogicalElement, LongLinesAreCombinedWordByWordAndRunByRun) {
  // A one-bit pixel is the top bit of its byte.
  std::vector<uint8_t> bytes(40), bits(70), ones(40, 0x80);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  for (size_t i = 0; i < bits.size(); ++i) bits[i] = i % 3 == 0 ? 0x80 : 0;
  std::vector<uint8_t> xored(bytes.size()), inside(bits), crossed(bits), nanded(bytes);
  for (size_t i = 0; i < bytes.size(); ++i) xored[i] = bytes[i] ^ 0x0F;
  for (size_t i = 3; i < 63; ++i) inside[i] = 1;
  for (size_t i = 0; i < 40; ++i) crossed[i] = !bits[i];
  for (size_t i = 5; i < 37; ++i) nanded[i] = static_cast<uint8_t>(~(bytes[i] & 0x3C));
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 170), {{40, 1, 256, bytes}}, {}, Logical(6, 15)).pixels, xored);
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 171), {{70, 1, 2, bits}}, {{3, 0, 60, 1}}, Logical(15, 0, 0, 2), true).pixels,
            PackedBits(inside));
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 172), {{70, 1, 2, bits}, {40, 1, 2, ones}}, {}, Logical(6, 0, 2), true).pixels,
            PackedBits(crossed));
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 173), {{40, 1, 256, bytes}}, {{5, 0, 32, 1}}, Logical(14, 0x3C, 0, 2)).pixels,
            nanded);
  // An image of several strips, inside a domain that the element holds while they come.
  ClientImage tall{100, 200, 256, {}};
  for (uint32_t i = 0; i < 100 * 200; ++i) tall.pixels.push_back(static_cast<uint8_t>(i % 251));
  std::vector<uint8_t> inverted = tall.pixels;
  for (uint32_t y = 3; y < 103; ++y)
    for (uint32_t x = 5; x < 55; ++x) inverted[y * 100 + x] = static_cast<uint8_t>(~inverted[y * 100 + x]);
  EXPECT_TRUE(RunProcess(a_, IdOf(a_, 174), {tall}, {{5, 3, 50, 100}}, Logical(10, 0, 0, 2)).pixels == inverted);
}

// An image larger than a client export may hold: the element waits while the client takes the
// data, and runs on as room comes.
TEST_P(LogicalElement, AnOutputLargerThanTheExportHoldsIsTakenInPieces) {
  ClientImage large{1024, 600, 256, {}};
  for (uint32_t i = 0; i < 1024 * 600; ++i) large.pixels.push_back(static_cast<uint8_t>(i * 31 % 256));
  std::vector<uint8_t> inverted = large.pixels;
  for (uint8_t& v : inverted) v = static_cast<uint8_t>(~v);
  const ProcessResult result = RunProcess(a_, IdOf(a_, 175), {large}, {}, Logical(10, 0));
  EXPECT_EQ(result.floError, 0);
  EXPECT_TRUE(result.pixels == inverted);
}

TEST_P(LogicalElement, LevelsThatAreNoPowerOfTwoAndUnknownFunctionsAreRefused) {
  const ClientImage hundred{2, 1, 100, {1, 2}};
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 150), {hundred}, {}, Logical(1, 1)).floError, kFloMatchCode);
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 151), {kPixels}, {}, Logical(16, 1)).floError, kFloOperatorCode);
}

// Without a domain every pixel of a line is written from whole words of source 1, so the output
// keeps strips of its own; inside a domain only the runs change, over source 1's strips.
TEST_P(LogicalElement, OnlyADomainLetsTheOutputWriteOverSource1) {
  for (const bool domain : {false, true}) {
    const uint32_t id = IdOf(a_, domain ? 161 : 160);
    const auto logicalTag = static_cast<uint16_t>(domain ? 3 : 2);
    base::ByteWriter request = Request(a_, Minor::CreatePhotoflo);
    request.U32(id).U16(static_cast<uint16_t>(logicalTag + 1)).U16(0);
    request.U16(kImportClientPhotoElement).U16(14).U8(0).U8(1).U16(0);
    request.U32(8).U32(0).U32(0).U32(1).U32(0).U32(0).U32(256).U32(0).U32(0);
    request.U16(kUncompressedSingleTechnique).U16(2).U8(2).U8(2).U8(8).U8(0).U8(0).Zeros(3);
    if (domain) request.U16(kImportClientRoiElement).U16(2).U32(1);
    Logical(6, 1, 0, domain ? 2 : 0)(request, 0);
    request.U16(kExportClientPhotoElement).U16(4).U16(logicalTag).U8(1).U8(0);
    request.U16(kUncompressedSingleTechnique).U16(1).U8(2).U8(2).U8(8).U8(0);
    ASSERT_EQ(Send(a_, std::move(request)), XStatus::Success);
    ASSERT_EQ(Send(a_, Request(a_, Minor::ExecutePhotoflo).U32(id).U8(0)), XStatus::Success);
    auto* flo = static_cast<FloDef*>(core_.LookupResource(id, ResourceKind::Photoflo));
    ASSERT_NE(flo, nullptr);
    ASSERT_NE(flo->tex, nullptr) << "waits for its client data";
    PETex& context = ContextOf(*flo->Element(logicalTag));
    EXPECT_EQ(context.emitter[0].inPlace != nullptr, domain);
    ASSERT_EQ(Send(a_, Request(a_, Minor::DestroyPhotoflo).U32(id)), XStatus::Success);
  }
}

INSTANTIATE_TEST_SUITE_P(BothByteOrders, LogicalElement, ::testing::Bool());

}  // namespace
}  // namespace xserver::xie::testing
