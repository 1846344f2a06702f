#include "xserver/frontend/picture/dib.h"

#include <gtest/gtest.h>

#include "base/byte_writer.h"

namespace testing {
namespace {

using namespace xserver;

struct Layout {
  int32_t width = 3;
  int32_t height = 2;
  uint16_t bitCount = 8;
  uint32_t colours = 0;    // as stored
  uint32_t imageSize = 0;  // as stored
  uint32_t tableEntries = 256;
  uint32_t bitsBytes = 8;  // 3 pixels of a byte, padded to 4, two rows
  uint32_t gap = 0;        // bytes between the colour table and the bits
  bool fileHeader = true;
};

base::ByteVector Bitmap(const Layout& layout) {
  base::ByteWriter out;
  const uint32_t bitsOffset = 14 + 40 + layout.tableEntries * 4 + layout.gap;
  if (layout.fileHeader) {
    out.U16(0x4D42);
    out.U32(bitsOffset + layout.bitsBytes);
    out.U32(0);
    out.U32(bitsOffset);
  }
  out.U32(40);
  out.I32(layout.width);
  out.I32(layout.height);
  out.U16(1);
  out.U16(layout.bitCount);
  out.U32(0);
  out.U32(layout.imageSize);
  out.U32(0);
  out.U32(0);
  out.U32(layout.colours);
  out.U32(0);
  for (uint32_t entry = 0; entry < layout.tableEntries; ++entry) out.U32(entry);
  for (uint32_t byte = 0; byte < layout.gap; ++byte) out.U8(0xEE);
  for (uint32_t byte = 0; byte < layout.bitsBytes; ++byte) out.U8(static_cast<uint8_t>(byte + 1));
  return out.Take();
}

TEST(Dib, FillsInTheColourCountAndImageSizeAndFollowsTheBitsOffset) {
  const auto dib = ReadDibFile(Bitmap({.gap = 6}));
  ASSERT_TRUE(dib);
  EXPECT_EQ(dib->colours, 256u);
  EXPECT_EQ(dib->imageSize, 8u);
  ASSERT_EQ(dib->block.size(), 40u + 1024 + 8);
  EXPECT_EQ(dib->block[20], 8);  // biSizeImage
  EXPECT_EQ(dib->block[33], 1);  // biClrUsed = 256
  EXPECT_EQ(dib->Bits()[0], 1);  // the gap is not part of the bits
  EXPECT_EQ(dib->ColourTable()[4], 1);
}

TEST(Dib, AResourceHasNoFileHeader) {
  const auto dib = ReadDibResource(Bitmap({.bitCount = 1, .tableEntries = 2, .fileHeader = false}));
  ASSERT_TRUE(dib);
  EXPECT_EQ(dib->colours, 2u);
  EXPECT_EQ(dib->imageSize, 8u);  // 3 bits a row pad to 4 bytes
}

TEST(Dib, RefusesWhatIsNotAWholeBitmap) {
  const Layout refused[] = {
      {.bitsBytes = 7},                  // bits cut short
      {.width = 0},                      // no pixels
      {.width = 1 << 20},                // absurd size
      {.height = INT32_MIN},             // a height that has no positive counterpart
      {.imageSize = 0xFFFFFFF0},         // more bits than the file holds
      {.imageSize = 4, .bitsBytes = 4},  // fewer bits than its rows need
      {.colours = 4096, .tableEntries = 4096},
      // rows of 4 GiB in all, a size that 32 bits cannot hold
      {.width = 1 << 15, .height = 1 << 15, .bitCount = 32, .tableEntries = 0, .bitsBytes = 0},
      {.width = 1 << 15, .height = 1 << 15, .bitCount = 32, .imageSize = 16, .tableEntries = 0, .bitsBytes = 16},
  };
  for (const Layout& layout : refused) EXPECT_FALSE(ReadDibFile(Bitmap(layout))) << layout.width;
  base::ByteVector notBm = Bitmap({});
  notBm[0] = 'X';
  EXPECT_FALSE(ReadDibFile(notBm));
  EXPECT_FALSE(ReadDibFile(base::ByteVector(10, 0)));
}

}  // namespace
}  // namespace testing
