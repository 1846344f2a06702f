// Constrain and Unconstrain on client images, in both byte orders.
#include "xserver/xie/tests/process_flo.h"

namespace xserver::xie::testing {
namespace {

constexpr uint16_t kConstrain = 15;
constexpr uint16_t kUnconstrain = 28;
constexpr uint16_t kArithmetic = 9;
constexpr uint16_t kMath = 25;
constexpr uint16_t kClipScale = 2;
constexpr uint16_t kHardClip = 4;
constexpr uint8_t kFloValueCode = 18;

using ConstrainElement = XieTest;

struct Clip {
  float inLow, inHigh;
  uint32_t outLow, outHigh;
};

void WriteConstrain(base::ByteWriter& out, uint16_t source, uint32_t levels, std::optional<Clip> clip) {
  out.U16(kConstrain).U16(clip ? 18 : 6).U16(source).U16(0).U32(levels).U32(levels).U32(levels);
  out.U16(clip ? kClipScale : kHardClip).U16(clip ? 12 : 0);
  if (!clip) return;
  for (float v : {clip->inLow, clip->inLow, clip->inLow}) out.U32(FloatBits(v));
  for (float v : {clip->inHigh, clip->inHigh, clip->inHigh}) out.U32(FloatBits(v));
  for (int i = 0; i < 3; ++i) out.U32(clip->outLow);
  for (int i = 0; i < 3; ++i) out.U32(clip->outHigh);
}

auto Constrain(uint32_t levels, std::optional<Clip> clip = std::nullopt) {
  return [=](base::ByteWriter& out, uint16_t) { WriteConstrain(out, 1, levels, clip); };
}

// Unconstrain, a float operation, and back to 256 levels: the RunProcess element is the last one.
auto ThroughFloats(std::function<void(base::ByteWriter&)> operation, std::optional<Clip> clip = std::nullopt) {
  return [=](base::ByteWriter& out, uint16_t first) {
    out.U16(kUnconstrain).U16(2).U16(1).U16(0);
    operation(out);
    WriteConstrain(out, static_cast<uint16_t>(first + 1), 256, clip);
  };
}

// The export reads the last of several elements; this runs them with RunProcess's numbering.
ProcessResult RunChain(CoreClient& client, uint32_t space, const ClientImage& image, int elements, auto write) {
  const uint32_t flo = 9;
  ProcessResult result;
  EXPECT_EQ(Send(client, Request(client, Minor::CreatePhotospace).U32(space)), XStatus::Success);
  base::ByteWriter request = Request(client, Minor::ExecuteImmediate);
  const auto count = static_cast<uint16_t>(elements + 2);
  request.U32(space).U32(flo).U16(count).U8(1).U8(0);
  request.U16(kImportClientPhotoElement).U16(14).U8(0).U8(1).U16(0);
  request.U32(image.width).U32(0).U32(0).U32(image.height).U32(0).U32(0).U32(image.levels).U32(0).U32(0);
  request.U16(kUncompressedSingleTechnique).U16(2).U8(2).U8(2).U8(8).U8(0).U8(0).Zeros(3);
  write(request, 2);
  request.U16(kExportClientPhotoElement).U16(4).U16(static_cast<uint16_t>(count - 1)).U8(1).U8(0);
  request.U16(kUncompressedSingleTechnique).U16(1).U8(2).U8(2).U8(8).U8(0);
  EXPECT_EQ(Send(client, std::move(request)), XStatus::Success);
  if (client.output.size() >= 32 && client.output[0] == 0) {
    result.floError = client.output[11];
    return result;
  }
  base::ByteWriter data = Request(client, Minor::PutClientData);
  data.U32(space).U32(flo).U16(1).U8(1).U8(0).U32(static_cast<uint32_t>(image.pixels.size())).Bytes(image.pixels);
  EXPECT_EQ(Send(client, std::move(data)), XStatus::Success);
  base::ByteWriter get = Request(client, Minor::GetClientData);
  EXPECT_EQ(Send(client, std::move(get.U32(space).U32(flo).U32(4096).U16(count).U8(0).U8(0))), XStatus::Success);
  if (client.output.size() >= 32 && client.output[0] == 0) {
    result.floError = client.output[11];
    return result;
  }
  base::ByteReader in = Output(client);
  in.Skip(8);
  const uint32_t bytes = in.U32();
  in.Skip(20);
  for (uint32_t i = 0; i < bytes && in; ++i) result.pixels.push_back(in.U8());
  return result;
}

const ClientImage kPixels{8, 1, 256, {250, 9, 3, 128, 0, 1, 100, 255}};

TEST_P(ConstrainElement, HardClipKeepsWhatFitsTheLevels) {
  // Four bits on 8-bit strides are whole bytes: the values sit in the low half of each byte.
  const ClientImage shallow{4, 1, 16, {0, 5, 10, 15}};
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 100), {shallow}, {}, Constrain(256)).pixels, (std::vector<uint8_t>{0, 5, 10, 15}));
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 101), {kPixels}, {}, Constrain(16)).pixels,
            (std::vector<uint8_t>{15, 9, 3, 15, 0, 1, 15, 15}))
      << "above 15, 15";
}

// A band whose levels rise within its class is handed on as it is: a value that Logical left above
// the source's levels stays, where a clip would have lowered it.
TEST_P(ConstrainElement, HardClipToMoreLevelsOfTheSameClassPassesTheStripsOn) {
  constexpr uint16_t kLogical = 23;
  constexpr uint8_t kSet = 15;
  const ClientImage shallow{2, 1, 128, {2, 4}};
  const auto setClipAndWiden = [](base::ByteWriter& out, uint16_t) {
    out.U16(kLogical).U16(8).U16(1).U16(0).I32(0).I32(0).U16(0).U8(kSet).U8(7).U32(0).U32(0).U32(0);
    WriteConstrain(out, 2, 200, std::nullopt);
    out.U16(kUnconstrain).U16(2).U16(3).U16(0);
    WriteConstrain(out, 4, 256, std::nullopt);
  };
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 102), {shallow}, {}, setClipAndWiden, false, 4).pixels,
            (std::vector<uint8_t>{255, 255}));
}

TEST_P(ConstrainElement, ClipScaleFollowsTheLineBetweenItsBounds) {
  struct Row {
    const char* name;
    Clip clip;
    std::vector<uint8_t> expected;
  };
  const Row kRows[] = {
      {"identity", {0, 255, 0, 255}, {250, 9, 3, 128, 0, 1, 100, 255}},
      {"halved, rounded", {0, 255, 0, 127}, {125, 4, 1, 64, 0, 0, 50, 127}},
      {"falling inputs", {255, 0, 0, 255}, {5, 246, 252, 127, 255, 254, 155, 0}},
      {"falling outputs", {0, 255, 255, 0}, {5, 246, 252, 127, 255, 254, 155, 0}},
      {"bounds beyond the data", {-10, 500, 0, 255}, {130, 10, 7, 69, 5, 6, 55, 133}},
      {"inputs 0 to 2", {0, 2, 0, 255}, {255, 255, 255, 255, 0, 128, 255, 255}},
  };
  uint32_t n = 0;
  for (const Row& row : kRows)
    EXPECT_EQ(RunProcess(a_, IdOf(a_, 110 + n++), {kPixels}, {}, Constrain(256, row.clip)).pixels, row.expected)
        << row.name;
  // To bits, 1 at or below the threshold 127; exported one bit a pixel.
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 130), {kPixels}, {}, Constrain(2, Clip{0, 255, 1, 0}), true).pixels,
            std::vector<uint8_t>{0x6E});
  // Floats, which have no levels, are thresholded to bits the same way.
  const auto floatsToBits = [](base::ByteWriter& out, uint16_t first) {
    out.U16(kUnconstrain).U16(2).U16(1).U16(0);
    WriteConstrain(out, first, 2, Clip{0, 255, 1, 0});
  };
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 131), {kPixels}, {}, floatsToBits, true, 2).pixels, std::vector<uint8_t>{0x6E});
}

std::vector<uint8_t> PackedBits(const std::vector<bool>& pixels) {
  std::vector<uint8_t> bytes((pixels.size() + 7) / 8);
  for (size_t i = 0; i < pixels.size(); ++i)
    if (pixels[i]) bytes[i / 8] |= static_cast<uint8_t>(0x80 >> i % 8);
  return bytes;
}

// Bit outputs of more than one word: thresholds and clips are assembled a word at a time, and bits
// through falling outputs are the whole line inverted.
TEST_P(ConstrainElement, BitLinesOfSeveralWords) {
  ClientImage ramp{70, 1, 256, {}};
  for (uint32_t x = 0; x < 70; ++x) ramp.pixels.push_back(static_cast<uint8_t>(x * 4 % 256));
  std::vector<bool> above(70), nonZero(70);
  for (uint32_t x = 0; x < 70; ++x) {
    above[x] = x * 4 % 256 > 127;
    nonZero[x] = x * 4 % 256 != 0;
  }
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 135), {ramp}, {}, Constrain(2, Clip{0, 255, 0, 1}), true).pixels,
            PackedBits(above));
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 136), {ramp}, {}, Constrain(2), true).pixels, PackedBits(nonZero));
  // A one-bit pixel is the top bit of its byte.
  ClientImage bits{70, 1, 2, {}};
  std::vector<bool> inverse(70);
  for (uint32_t x = 0; x < 70; ++x) {
    bits.pixels.push_back(x % 3 == 0 ? 0x80 : 0);
    inverse[x] = x % 3 != 0;
  }
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 137), {bits}, {}, Constrain(2, Clip{0, 1, 1, 0}), true).pixels,
            PackedBits(inverse));
}

TEST_P(ConstrainElement, FloatsTruncateWhereTablesRound) {
  const auto half = [](base::ByteWriter& out) {
    out.U16(kArithmetic).U16(8).U16(2).U16(0).I32(0).I32(0).U16(0).U8(4).U8(7);
    out.U32(FloatBits(0.5f)).U32(0).U32(0);
  };
  EXPECT_EQ(RunChain(a_, IdOf(a_, 140), kPixels, 3, ThroughFloats(half)).pixels,
            (std::vector<uint8_t>{125, 4, 1, 64, 0, 0, 50, 127}));
  const auto exp = [](base::ByteWriter& out) { out.U16(kMath).U16(5).U16(2).U16(0).I32(0).I32(0).U16(0).U8(1).U8(7); };
  const ClientImage small{4, 1, 256, {0, 1, 2, 200}};
  EXPECT_EQ(RunChain(a_, IdOf(a_, 141), small, 3, ThroughFloats(exp)).pixels, (std::vector<uint8_t>{1, 2, 7, 255}))
      << "e^200 is the largest float, clipped to 255";
  const auto none = [](base::ByteWriter& out) {
    out.U16(kArithmetic).U16(8).U16(2).U16(0).I32(0).I32(0).U16(0).U8(1).U8(7).U32(0).U32(0).U32(0);
  };
  const ClientImage unit{4, 1, 256, {0, 1, 2, 255}};
  EXPECT_EQ(RunChain(a_, IdOf(a_, 142), unit, 3, ThroughFloats(none, Clip{0, 2, 0, 255})).pixels,
            (std::vector<uint8_t>{0, 127, 255, 255}))
      << "the float line truncates 127.5";
}

TEST_P(ConstrainElement, DeepDataKeepsItsSlope) {
  // 256 levels to 2^24 and back: a wide line each way.
  const auto there = [](base::ByteWriter& out, uint16_t) {
    WriteConstrain(out, 1, 16777216, Clip{0, 255, 0, 16777215});
    WriteConstrain(out, 2, 256, Clip{0, 16777215, 0, 255});
  };
  EXPECT_EQ(RunChain(a_, IdOf(a_, 150), kPixels, 2, there).pixels, kPixels.pixels);
  EXPECT_EQ(RunProcess(a_, IdOf(a_, 151), {kPixels}, {}, Constrain(16777217)).floError, kFloValueCode);
}

// Pairs to bytes take the line of 22 fraction bits in 32 bits, whose truncated slope rounds these
// two values (128.502 and 129.502 levels) down; a quad source keeps the wide line (above).
TEST_P(ConstrainElement, PairsBecomeBytesThroughTheNarrowLine) {
  const auto chain = [](base::ByteWriter& out, uint16_t) {
    WriteConstrain(out, 1, 65536, Clip{0, 1, 33025, 33282});  // 0 gives 33025, the others 33282
    WriteConstrain(out, 2, 256, Clip{0, 65535, 0, 255});
  };
  const ClientImage image{2, 1, 256, {0, 1}};
  EXPECT_EQ(RunChain(a_, IdOf(a_, 152), image, 2, chain).pixels, (std::vector<uint8_t>{128, 129}));
}

// Bits become 0.0 and 1.0, the 33rd from the top bit of the line's second word.
TEST_P(ConstrainElement, BitsUnconstrainToZeroAndOne) {
  const ClientImage bits{33, 1, 2, {0xAA, 0x55, 0xFF, 0x00, 0x80}, 1, 1};
  const auto back = [](base::ByteWriter& out, uint16_t) {
    out.U16(kUnconstrain).U16(2).U16(1).U16(0);
    WriteConstrain(out, 2, 256, std::nullopt);
  };
  std::vector<uint8_t> expected;
  for (uint8_t byte : {0xAA, 0x55, 0xFF, 0x00})
    for (int i = 7; i >= 0; --i) expected.push_back((byte >> i) & 1);
  expected.push_back(1);
  const ProcessResult result = RunProcess(a_, IdOf(a_, 160), {bits}, {}, back, false, 2);
  EXPECT_EQ(result.floError, 0);
  EXPECT_EQ(result.pixels, expected);
}

// A line of 2^27 floats takes 2^32 bits, more than a pitch can count: no memory for it.
TEST_P(ConstrainElement, FloatLinesBeyondThePitchRangeAreNoMemory) {
  constexpr uint8_t kFloAllocCode = 2;
  const ClientImage wide{1u << 27, 1, 256, {}};
  const auto unconstrain = [](base::ByteWriter& out, uint16_t) { out.U16(kUnconstrain).U16(2).U16(1).U16(0); };
  EXPECT_EQ(RunChain(a_, IdOf(a_, 170), wide, 1, unconstrain).floError, kFloAllocCode);
}

INSTANTIATE_TEST_SUITE_P(BothByteOrders, ConstrainElement, ::testing::Bool());

}  // namespace
}  // namespace xserver::xie::testing
