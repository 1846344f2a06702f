// How strips are held while a photoflo streams: a client-to-client photoflo keeps no more data
// for a tall image than for a short one, and an element writes over its source's strips only
// where nobody else reads them.
#include <algorithm>

#include "xserver/xie/tests/fake_core.h"

namespace xserver::xie::testing {
namespace {

constexpr uint16_t kImportClientPhoto = 2, kImportClientLUT = 1, kPoint = 27, kExportClientPhoto = 31;
constexpr uint16_t kUncompressedSingle = 2;
constexpr uint32_t kWidth = 1024;  // eight lines a standard strip
constexpr uint32_t kLinesAPut = 16;

class StripHandling : public XieTest {
 protected:
  void SetUp() override {
    XieTest::SetUp();
    ASSERT_EQ(Send(a_, Request(a_, Minor::CreatePhotospace).U32(space_)), XStatus::Success);
  }

  // 1 the photo, 2 the LUT 255 - v, 3 Point, 4 its export, and with `direct` 5 an export of the
  // photo itself.
  void Execute(uint32_t height, bool direct) {
    base::ByteWriter request = Request(a_, Minor::ExecuteImmediate);
    request.U32(space_).U32(++flo_).U16(direct ? 5 : 4).U8(0).U8(0);
    request.U16(kImportClientPhoto).U16(14).U8(0).U8(1).U16(0);
    request.U32(kWidth).U32(0).U32(0).U32(height).U32(0).U32(0).U32(256).U32(0).U32(0);
    request.U16(kUncompressedSingle).U16(2).U8(2).U8(2).U8(8).U8(0).U8(0).Zeros(3);
    request.U16(kImportClientLUT).U16(8).U8(1).U8(1).U16(0).U32(256).U32(0).U32(0).U32(256).U32(0).U32(0);
    request.U16(kPoint).U16(5).U16(1).U16(2).U32(0).U32(0).U16(0).U8(1).U8(0);
    for (const uint16_t source : {uint16_t{3}, uint16_t{1}}) {
      if (source == 1 && !direct) break;
      request.U16(kExportClientPhoto).U16(4).U16(source).U8(1).U8(0).U16(kUncompressedSingle).U16(1);
      request.U8(2).U8(2).U8(8).U8(0);
    }
    ASSERT_EQ(Send(a_, std::move(request)), XStatus::Success);
    ASSERT_TRUE(a_.output.empty());
    std::vector<uint8_t> table(256);
    for (int v = 0; v < 256; ++v) table[v] = static_cast<uint8_t>(255 - v);
    Put(2, table, true);
  }
  void Put(uint16_t tag, std::span<const uint8_t> bytes, bool final) {
    base::ByteWriter request = Request(a_, Minor::PutClientData);
    request.U32(space_).U32(flo_).U16(tag).U8(final).U8(0).U32(static_cast<uint32_t>(bytes.size())).Bytes(bytes);
    ASSERT_EQ(Send(a_, std::move(request)), XStatus::Success);
    ASSERT_TRUE(a_.output.empty()) << "no error";
  }
  // All that the export holds now.
  std::vector<uint8_t> GetAll(uint16_t tag) {
    std::vector<uint8_t> all;
    for (std::vector<uint8_t> taken = Get(tag); !taken.empty(); taken = Get(tag))
      all.insert(all.end(), taken.begin(), taken.end());
    return all;
  }
  std::vector<uint8_t> Get(uint16_t tag) {
    base::ByteWriter request = Request(a_, Minor::GetClientData);
    EXPECT_EQ(Send(a_, std::move(request.U32(space_).U32(flo_).U32(1 << 20).U16(tag).U8(0).U8(0))), XStatus::Success);
    base::ByteReader in = Output(a_);
    in.Skip(8);
    const uint32_t count = in.U32();
    in.Skip(20);
    const base::ByteSpan bytes = in.Bytes(count);
    return {bytes.begin(), bytes.end()};
  }
  static uint8_t Pixel(uint32_t x, uint32_t y) { return static_cast<uint8_t>(x * 7 + y * 13); }

  // Streams an image through Point, taking what is ready after every PutClientData; gives the
  // most strip bytes that the extension held at any time.
  int32_t PeakWhileStreaming(uint32_t height) {
    Execute(height, false);
    int32_t peak = 0;
    std::vector<uint8_t> image, mapped;
    for (uint32_t y = 0; y < height; y += kLinesAPut) {
      std::vector<uint8_t> lines;
      for (uint32_t k = 0; k < kLinesAPut; ++k)
        for (uint32_t x = 0; x < kWidth; ++x) lines.push_back(Pixel(x, y + k));
      image.insert(image.end(), lines.begin(), lines.end());
      Put(1, lines, y + kLinesAPut >= height);
      peak = std::max(peak, xieStripBytes);
      const std::vector<uint8_t> taken = GetAll(4);
      mapped.insert(mapped.end(), taken.begin(), taken.end());
    }
    EXPECT_EQ(mapped.size(), image.size());
    for (size_t i = 0; i < std::min(mapped.size(), image.size()); ++i)
      if (mapped[i] != 255 - image[i]) {
        ADD_FAILURE() << "line " << i / kWidth << " pixel " << i % kWidth;
        break;
      }
    return peak;
  }

  const uint32_t space_ = IdOf(a_, 60);
  uint32_t flo_ = 0;
};

TEST_P(StripHandling, AStreamingPhotofloHoldsNoMoreForATallerImage) {
  const int32_t shortPeak = PeakWhileStreaming(64);
  const int32_t tallPeak = PeakWhileStreaming(1024);
  EXPECT_EQ(tallPeak, shortPeak);
  // The lines of one PutClientData, the LUT, and little more.
  EXPECT_LE(tallPeak, static_cast<int32_t>(4 * kWidth * kLinesAPut));
  EXPECT_EQ(xieStripBytes, 0) << "nothing is left once the photoflos are done";
}

TEST_P(StripHandling, ASourceThatTwoElementsReadIsNotWrittenOver) {
  constexpr uint32_t kHeight = 40;
  Execute(kHeight, true);
  std::vector<uint8_t> image(size_t{kWidth} * kHeight);
  for (uint32_t y = 0; y < kHeight; ++y)
    for (uint32_t x = 0; x < kWidth; ++x) image[size_t{y} * kWidth + x] = Pixel(x, y);
  Put(1, image, true);
  const std::vector<uint8_t> mapped = GetAll(4);
  const std::vector<uint8_t> direct = GetAll(5);
  ASSERT_EQ(mapped.size(), image.size());
  EXPECT_EQ(direct, image) << "the photo's own export";
  for (size_t i = 0; i < image.size(); ++i) ASSERT_EQ(mapped[i], 255 - image[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(BothByteOrders, StripHandling, ::testing::Bool());

}  // namespace
}  // namespace xserver::xie::testing
