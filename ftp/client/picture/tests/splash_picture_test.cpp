#include "ftp/client/picture/splash_picture.h"

#include <gtest/gtest.h>

namespace ftp {
namespace {

struct Layout {
  int width = 4;
  int height = 2;
  uint16_t bits = 8;
  uint32_t used = 0;
  size_t table = 256;     // colour entries written
  size_t pixels = 8;      // pixel bytes written
  int64_t sizeDelta = 0;  // added to the size in the file header
};

void Put(std::vector<uint8_t>& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

std::vector<uint8_t> Bitmap(const Layout& layout) {
  const size_t size = 14 + 40 + layout.table * 4 + layout.pixels;
  std::vector<uint8_t> file{'B', 'M'};
  Put(file, size + layout.sizeDelta, 4);
  Put(file, 0, 4);
  Put(file, 14 + 40 + layout.table * 4, 4);
  for (const auto [value, bytes] : std::initializer_list<std::pair<int64_t, int>>{{40, 4},
                                                                                  {layout.width, 4},
                                                                                  {layout.height, 4},
                                                                                  {1, 2},
                                                                                  {layout.bits, 2},
                                                                                  {0, 4},
                                                                                  {0, 4},
                                                                                  {0, 4},
                                                                                  {0, 4},
                                                                                  {layout.used, 4},
                                                                                  {0, 4}})
    Put(file, static_cast<uint64_t>(value), bytes);
  file.resize(size, 0x55);
  return file;
}

TEST(SplashPictureTest, ReadsWhatLiesWithinTheFile) {
  const auto picture = ReadSplashPicture(Bitmap({}));
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 4);
  EXPECT_EQ(picture->height, 2);
  EXPECT_EQ(picture->colours, 256);
  EXPECT_EQ(picture->bitsOffset, 40u + 256 * 4);
  // Sixteen colours of four bits; rows of three pixels are padded to four bytes.
  EXPECT_EQ(ReadSplashPicture(Bitmap({.width = 3, .bits = 4, .used = 16, .table = 16, .pixels = 8}))->colours, 16);
  // A true-colour picture has no table.
  EXPECT_EQ(ReadSplashPicture(Bitmap({.bits = 24, .table = 0, .pixels = 24}))->colours, 0);
  // A picture stored top row first has a negative height.
  const auto topDown = ReadSplashPicture(Bitmap({.height = -2}));
  ASSERT_TRUE(topDown);
  EXPECT_EQ(topDown->height, 2);
}

TEST(SplashPictureTest, RefusesDamagedFiles) {
  const Layout damaged[] = {
      {.pixels = 7},                          // the last row is cut short
      {.height = 300},                        // more rows than the file holds
      {.width = 0x40000000, .height = 0x40},  // rows whose size overflows 32 bits
      {.table = 255, .pixels = 11},           // the table runs into the pixels' room
      {.used = 0x40000000},                   // a table larger than the file
      {.sizeDelta = 1},                       // the header names more bytes than there are
      {.width = -4},
      {.bits = 0},
  };
  for (const Layout& layout : damaged)
    EXPECT_FALSE(ReadSplashPicture(Bitmap(layout))) << layout.width << "x" << layout.height;
  auto notBitmap = Bitmap({});
  notBitmap[0] = 'X';
  EXPECT_FALSE(ReadSplashPicture(notBitmap));
  EXPECT_FALSE(ReadSplashPicture(base::ByteSpan{Bitmap({}).data(), 13}));
}

}  // namespace
}  // namespace ftp
