#include "xserver/ext/glx/pixmap_pixels.h"

#include <gtest/gtest.h>

namespace xserver::glx {
namespace {

TEST(PixmapPixels, IndicesKeepTheBitsOfTheDepth) {
  const std::vector<uint8_t> indices{0x00, 0x0F, 0xFF, 0x35};
  EXPECT_EQ(PixelsOfIndices(indices, 4), (std::vector<uint32_t>{0, 15, 15, 5}));
  EXPECT_EQ(PixelsOfIndices(indices, 8), (std::vector<uint32_t>{0, 15, 255, 0x35}));
}

TEST(PixmapPixels, ColoursBecomeTheNearestAllocatedEntry) {
  std::vector<PaletteColor> colormap{{0, 0, 0, false}, {255, 0, 0, false}, {0, 255, 0, false}, {255, 255, 255, false}};
  // Red, near red, light grey, a green; the fourth byte of each is not a colour.
  const std::vector<uint8_t> rgbx{255, 0, 0, 9, 250, 10, 10, 0, 200, 200, 200, 0, 0, 200, 0, 77};
  EXPECT_EQ(PixelsOfColors(rgbx, colormap), (std::vector<uint32_t>{1, 1, 3, 2}));  // none allocated: any
  // Without the red entry, red is nearer black (65,025) than white (130,050) or green (130,050).
  for (const size_t allocated : {0, 2, 3}) colormap[allocated].allocated = true;
  EXPECT_EQ(PixelsOfColors(rgbx, colormap), (std::vector<uint32_t>{0, 0, 3, 2}));
}

TEST(PixmapPixels, ColoursKeepTheHighBitsOfEachComponent) {
  // Orange and a grey, in 5-6-5, in 3-3-2 and in components of 10 bits.
  const std::vector<uint8_t> rgbx{0xFF, 0x80, 0x00, 0, 0x12, 0x34, 0x56, 0};
  EXPECT_EQ(PixelsOfTrueColors(rgbx, {0xF800, 0x07E0, 0x001F}), (std::vector<uint32_t>{0xFC00, 0x11AA}));
  EXPECT_EQ(PixelsOfTrueColors(rgbx, {0xE0, 0x1C, 0x03}), (std::vector<uint32_t>{0xF0, 0x05}));
  EXPECT_EQ(PixelsOfTrueColors(rgbx, {0x3FF00000, 0x000FFC00, 0x000003FF}),
            (std::vector<uint32_t>{0x3FC80000, 0x04834158}));
}

TEST(PixmapPixels, PacksRowsAsTheLayoutSays) {
  struct Case {
    ZPixmapLayout layout;
    int width;
    std::vector<uint32_t> pixels;  // two rows
    std::vector<uint8_t> image;
  };
  const Case cases[] = {
      // One bit a pixel, the first in the high bit; rows padded to 32 bits.
      {{.depth = 1, .bitsPerPixel = 1}, 3, {1, 0, 1, 0, 1, 1}, {0xA0, 0, 0, 0, 0x60, 0, 0, 0}},
      {{.depth = 1, .bitsPerPixel = 1, .msbFirstBits = false}, 3, {1, 0, 1, 0, 1, 1}, {0x05, 0, 0, 0, 0x06, 0, 0, 0}},
      // Four bits a pixel, the first in the low half where the low byte comes first.
      {{.depth = 4, .bitsPerPixel = 4}, 3, {1, 2, 3, 4, 5, 6}, {0x21, 0x03, 0, 0, 0x54, 0x06, 0, 0}},
      {{.depth = 4, .bitsPerPixel = 4, .msbFirstBytes = true},
       3,
       {1, 2, 3, 4, 5, 6},
       {0x12, 0x30, 0, 0, 0x45, 0x60, 0, 0}},
      // A byte a pixel, the bits above the depth dropped; rows padded to 8 or 32 bits.
      {{.depth = 3, .bitsPerPixel = 8}, 2, {0xFF, 1, 2, 3}, {7, 1, 0, 0, 2, 3, 0, 0}},
      {{.depth = 8, .bitsPerPixel = 8, .scanlinePad = 8}, 2, {0xFF, 1, 2, 3}, {0xFF, 1, 2, 3}},
      // Two bytes a pixel in either byte order.
      {{.depth = 16, .bitsPerPixel = 16}, 1, {0x1234, 0xABCD}, {0x34, 0x12, 0, 0, 0xCD, 0xAB, 0, 0}},
      {{.depth = 16, .bitsPerPixel = 16, .msbFirstBytes = true},
       1,
       {0x1234, 0xABCD},
       {0x12, 0x34, 0, 0, 0xAB, 0xCD, 0, 0}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PackZPixmap(c.pixels, c.width, 2, c.layout), c.image) << c.layout.bitsPerPixel << " " << c.width;
}

TEST(PixmapPixels, PacksNothingThatDoesNotFit) {
  const std::vector<uint32_t> pixels{1, 2, 3};
  EXPECT_TRUE(PackZPixmap(pixels, 2, 2, {}).empty());
  EXPECT_TRUE(PackZPixmap(pixels, 3, 1, {.bitsPerPixel = 2}).empty());
  EXPECT_TRUE(PackZPixmap(pixels, 3, 1, {.scanlinePad = 0}).empty());
  EXPECT_EQ(PackZPixmap(pixels, 3, 1, {}).size(), 4);
}

}  // namespace
}  // namespace xserver::glx
