// Point: client pixels through a client lookup table.
#include "xserver/xie/tests/fake_core.h"

namespace xserver::xie::testing {
namespace {

constexpr uint16_t kImportClientLUT = 1;
constexpr uint16_t kImportClientPhoto = 2;
constexpr uint16_t kPoint = 27;
constexpr uint16_t kExportClientPhoto = 31;
constexpr uint16_t kUncompressedSingle = 2;
constexpr uint32_t kFlo = 7;

using PointElement = XieTest;

TEST_P(PointElement, MapsEveryPixelThroughTheTable) {
  const uint32_t space = IdOf(a_, 60);
  ASSERT_EQ(Send(a_, Request(a_, Minor::CreatePhotospace).U32(space)), XStatus::Success);
  base::ByteWriter request = Request(a_, Minor::ExecuteImmediate);
  request.U32(space).U32(kFlo).U16(4).U8(1).U8(0);
  // 1: eight byte pixels; 2: a table of 256 entries; 3: Point; 4: out, one byte a pixel.
  request.U16(kImportClientPhoto).U16(14).U8(0).U8(1).U16(0);
  request.U32(8).U32(0).U32(0).U32(1).U32(0).U32(0).U32(256).U32(0).U32(0);
  request.U16(kUncompressedSingle).U16(2).U8(2).U8(2).U8(8).U8(0).U8(0).Zeros(3);
  request.U16(kImportClientLUT).U16(8).U8(1).U8(1).U16(0).U32(256).U32(0).U32(0).U32(256).U32(0).U32(0);
  request.U16(kPoint).U16(5).U16(1).U16(2).U32(0).U32(0).U16(0).U8(1).U8(0);
  request.U16(kExportClientPhoto).U16(4).U16(3).U8(1).U8(0).U16(kUncompressedSingle).U16(1).U8(2).U8(2).U8(8).U8(0);
  ASSERT_EQ(Send(a_, std::move(request)), XStatus::Success);
  ASSERT_TRUE(a_.output.empty());

  const auto put = [&](uint16_t tag, std::span<const uint8_t> bytes) {
    base::ByteWriter data = Request(a_, Minor::PutClientData);
    data.U32(space).U32(kFlo).U16(tag).U8(1).U8(0).U32(static_cast<uint32_t>(bytes.size())).Bytes(bytes);
    ASSERT_EQ(Send(a_, std::move(data)), XStatus::Success);
    ASSERT_TRUE(a_.output.empty());
  };
  std::vector<uint8_t> table(256);
  for (int v = 0; v < 256; ++v) table[v] = static_cast<uint8_t>(255 - v);
  const uint8_t pixels[] = {0, 1, 2, 3, 4, 5, 6, 7};
  put(1, pixels);
  put(2, table);

  base::ByteWriter get = Request(a_, Minor::GetClientData);
  ASSERT_EQ(Send(a_, std::move(get.U32(space).U32(kFlo).U32(64).U16(4).U8(0).U8(0))), XStatus::Success);
  base::ByteReader in = Output(a_);
  in.Skip(1);
  EXPECT_EQ(in.U8(), 1) << "done";
  in.Skip(6);
  ASSERT_EQ(in.U32(), 8u);
  in.Skip(20);
  for (uint8_t expected : {0xFF, 0xFE, 0xFD, 0xFC, 0xFB, 0xFA, 0xF9, 0xF8}) EXPECT_EQ(in.U8(), expected);
}

TEST_P(PointElement, ATableShorterThanTheLevelsIsRefused) {
  const uint32_t space = IdOf(a_, 61);
  ASSERT_EQ(Send(a_, Request(a_, Minor::CreatePhotospace).U32(space)), XStatus::Success);
  base::ByteWriter request = Request(a_, Minor::ExecuteImmediate);
  request.U32(space).U32(kFlo).U16(4).U8(0).U8(0);
  request.U16(kImportClientPhoto).U16(14).U8(0).U8(1).U16(0);
  request.U32(8).U32(0).U32(0).U32(1).U32(0).U32(0).U32(256).U32(0).U32(0);
  request.U16(kUncompressedSingle).U16(2).U8(2).U8(2).U8(8).U8(0).U8(0).Zeros(3);
  request.U16(kImportClientLUT).U16(8).U8(1).U8(1).U16(0).U32(255).U32(0).U32(0).U32(256).U32(0).U32(0);
  request.U16(kPoint).U16(5).U16(1).U16(2).U32(0).U32(0).U16(0).U8(1).U8(0);
  request.U16(kExportClientPhoto).U16(4).U16(3).U8(1).U8(0).U16(kUncompressedSingle).U16(1).U8(2).U8(2).U8(8).U8(0);
  ASSERT_EQ(Send(a_, std::move(request)), XStatus::Success);
  ASSERT_EQ(a_.output.size(), 32u);
  EXPECT_EQ(a_.output[11], 12) << "FloMatch";
}

INSTANTIATE_TEST_SUITE_P(BothByteOrders, PointElement, ::testing::Bool());

}  // namespace
}  // namespace xserver::xie::testing
