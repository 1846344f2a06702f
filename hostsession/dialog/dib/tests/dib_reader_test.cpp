#include "hostsession/dialog/dib/dib_reader.h"

#include <gtest/gtest.h>

#include "base/byte_writer.h"

namespace q7dlg {
namespace {

struct Shape {
  int32_t width = 33;
  int32_t height = 2;
  uint16_t bitCount = 1;
  uint32_t clrUsed = 0;
  uint32_t tableEntries = 2;
  int64_t offsetShift = 0;
  uint32_t pixelBytes = 16;
  uint16_t type = 0x4D42;
  uint32_t headerSize = 40;
};

std::vector<uint8_t> File(const Shape& s) {
  base::ByteWriter out;
  const uint32_t offset = uint32_t(14 + s.headerSize + s.tableEntries * 4 + s.offsetShift);
  out.U16(s.type).U32(0).U32(0).U32(offset);
  out.U32(s.headerSize)
      .I32(s.width)
      .I32(s.height)
      .U16(1)
      .U16(s.bitCount)
      .U32(0)
      .U32(0)
      .I32(0)
      .I32(0)
      .U32(s.clrUsed)
      .U32(0);
  for (uint32_t i = 0; i < s.tableEntries; ++i) out.U32(0x00FF0000 * i);
  for (uint32_t i = 0; i < s.pixelBytes; ++i) out.U8(uint8_t(i + 1));
  return out.Take();
}

TEST(DibReaderTest, ReadsAOneBitFileWithRowsPaddedToWords) {
  const auto dib = ReadDibFile(File({}));
  ASSERT_TRUE(dib);
  EXPECT_EQ(RowBytes(33, 1), 8u);
  EXPECT_EQ(dib->colourCount, 2u);
  EXPECT_EQ(dib->packed.size(), 40u + 2 * 4 + 16);
  EXPECT_EQ(dib->packed[40 + 8], 1) << "pixels follow the table";
}

TEST(DibReaderTest, PixelsTheFileLacksStayZero) {
  Shape shape;
  shape.pixelBytes = 5;
  const auto dib = ReadDibFile(File(shape));
  ASSERT_TRUE(dib);
  EXPECT_EQ(dib->packed.size(), 40u + 8 + 16);
  EXPECT_EQ(dib->packed.back(), 0);
}

TEST(DibReaderTest, RefusesWhatTheBytesCannotHold) {
  const auto refused = [](auto change) {
    Shape shape;
    change(shape);
    return !ReadDibFile(File(shape));
  };
  EXPECT_TRUE(refused([](Shape& s) { s.type = 0x4142; }));
  EXPECT_TRUE(refused([](Shape& s) { s.clrUsed = 3; })) << "more colours than one bit has";
  EXPECT_TRUE(refused([](Shape& s) { s.bitCount = 4, s.tableEntries = 2; })) << "16 colours, 2 in the file";
  EXPECT_TRUE(refused([](Shape& s) { s.offsetShift = 1000; })) << "bits beyond the end";
  EXPECT_TRUE(refused([](Shape& s) { s.offsetShift = -4; })) << "bits inside the table";
  EXPECT_TRUE(refused([](Shape& s) { s.headerSize = 4000; }));
  EXPECT_TRUE(refused([](Shape& s) { s.width = 0; }));
  EXPECT_TRUE(refused([](Shape& s) { s.width = 1 << 20; }));
  EXPECT_TRUE(refused([](Shape& s) { s.bitCount = 3; }));
  EXPECT_FALSE(refused([](Shape& s) { s.height = -2; })) << "top-down";
}

TEST(DibReaderTest, PackedResourceMustHoldItsPixels) {
  std::vector<uint8_t> file = File({});
  const base::ByteSpan packed{file.data() + 14, file.size() - 14};
  EXPECT_TRUE(ReadPackedDib(packed));
  EXPECT_FALSE(ReadPackedDib(packed.first(packed.size() - 1)));
}

}  // namespace
}  // namespace q7dlg
