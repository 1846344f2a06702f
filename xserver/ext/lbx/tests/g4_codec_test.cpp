// The bitmap method "XC-FaxG42D".
#include "xserver/ext/lbx/g4_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "xserver/codecs/bit_order.h"

namespace testing {
namespace {

using namespace xserver::lbx;

base::ByteVector Pattern(size_t lines, size_t bytesPerLine) {
  base::ByteVector image(lines * bytesPerLine);
  for (size_t index = 0; index < image.size(); ++index) image[index] = static_cast<uint8_t>(index * 37 % 253);
  return image;
}

TEST(LbxG4, CodesFollowTheStandard) {
  // EOFB, 000000000001 twice, follows the codes at once, and only the last byte is padded.
  // A white line matches the white reference line: V0, a single 1 bit.
  EXPECT_EQ(LbxImageEncodeFaxG42D(base::ByteVector{0xFF, 0xFF, 0, 0}, {16, 4, false}, 64),
            (base::ByteVector{0x80, 0x08, 0x00, 0x80}));
  // A black line of 8: horizontal 001, white run 0 00110101, black run 8 000101.
  EXPECT_EQ(LbxImageEncodeFaxG42D(base::ByteVector{0, 0, 0, 0}, {8, 4, false}, 64),
            (base::ByteVector{0x26, 0xA2, 0x80, 0x08, 0x00, 0x80}));
}

TEST(LbxG4, ImagesComeBackAsTheyWere) {
  for (const uint32_t width : {1u, 31u, 64u, 2700u}) {
    const uint32_t bytesPerLine = (width + 31) / 32 * 4;
    for (const bool reverse : {false, true}) {
      base::ByteVector image = Pattern(9, bytesPerLine);
      if (width == 2700) std::fill(image.begin(), image.begin() + bytesPerLine, 0xFF);  // a run of 2700 white
      // Bits beyond the width do not come back.
      const size_t used = (width + 7) / 8;
      const auto last = static_cast<uint8_t>(reverse ? (1 << width % 8) - 1 : 0xFF << (8 - width % 8));
      for (size_t line = 0; line < 9; ++line) {
        std::fill(image.begin() + line * bytesPerLine + used, image.begin() + (line + 1) * bytesPerLine, 0);
        if (width % 8) image[line * bytesPerLine + used - 1] &= last;
      }
      const BitmapLayout layout{width, bytesPerLine, reverse};
      const auto coded = LbxImageEncodeFaxG42D(image, layout, image.size() * 4);
      ASSERT_TRUE(coded) << width;
      base::ByteVector decoded(image.size(), 0x55);
      EXPECT_EQ(LbxImageDecodeFaxG42D(*coded, decoded, layout), image.size());
      EXPECT_EQ(decoded, image) << width << (reverse ? " reversed" : "");
    }
  }
}

TEST(LbxG4, ReversedDecodingReversesEachByte) {
  const base::ByteVector image = Pattern(4, 4);
  const auto coded = LbxImageEncodeFaxG42D(image, {32, 4, false}, 256);
  ASSERT_TRUE(coded);
  base::ByteVector plain(image.size());
  base::ByteVector reversed(image.size());
  LbxImageDecodeFaxG42D(*coded, plain, {32, 4, false});
  LbxImageDecodeFaxG42D(*coded, reversed, {32, 4, true});
  xserver::codecs::ReverseBits(plain);
  EXPECT_EQ(reversed, plain);
}

// Bits written as 0s and 1s, spaces between codes, the last byte padded with 0s.
base::ByteVector Bits(std::string_view bits) {
  base::ByteVector bytes;
  int used = 0;
  for (const char bit : bits) {
    if (bit == ' ') continue;
    if (used % 8 == 0) bytes.push_back(0);
    if (bit == '1') bytes.back() |= static_cast<uint8_t>(0x80 >> used % 8);
    ++used;
  }
  return bytes;
}

constexpr std::string_view kEndOfBlock = " 000000000001 000000000001";

TEST(LbxG4, DecodesWhatOtherEncodersMayWrite) {
  struct Case {
    std::string_view codes;
    base::ByteVector image;
  };
  const Case cases[] = {
      // Horizontal, white 4 (1011), black 6 (0010): the black run is cut at the line's end; the next line is
      // V0 V0 against it.
      {"001 1011 0010  1 1", {0xF0, 0xF0}},
      // A white run of 10 past the line's end, then black 0, make a white line.
      {"001 00111 0000110111  1", {0xFF, 0xFF}},
      // Uncompressed mode (0000001111): W B, B, W W B, then the exit after one white (00000001) going on in
      // white (0); V0 ends the line. The next line matches it: V0 at each of its four changes and at its end.
      {"0000001111 01 1 001 00000001 0 1  1 1 1 1 1", {0x9B, 0x9B}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.codes);
    const base::ByteVector coded = Bits(std::string(test.codes) + std::string(kEndOfBlock));
    base::ByteVector decoded(2);
    EXPECT_EQ(LbxImageDecodeFaxG42D(coded, decoded, {8, 1, false}), 2u);
    EXPECT_EQ(decoded, test.image);
  }
}

TEST(LbxG4, OutputMustBeShorterThanItsRoom) {
  const base::ByteVector image = Pattern(4, 4);
  const auto coded = LbxImageEncodeFaxG42D(image, {32, 4, false}, 256);
  ASSERT_TRUE(coded);
  EXPECT_FALSE(LbxImageEncodeFaxG42D(image, {32, 4, false}, coded->size()));
  EXPECT_TRUE(LbxImageEncodeFaxG42D(image, {32, 4, false}, coded->size() + 1));
}

TEST(LbxG4, AStreamThatEndsInsideALineDecodesToNothing) {
  const base::ByteVector image = Pattern(4, 4);
  const auto coded = LbxImageEncodeFaxG42D(image, {32, 4, false}, 256);
  ASSERT_TRUE(coded);
  base::ByteVector decoded(image.size());
  EXPECT_EQ(LbxImageDecodeFaxG42D(base::ByteSpan(*coded).first(coded->size() / 2), decoded, {32, 4, false}), 0u);
  EXPECT_EQ(LbxImageDecodeFaxG42D(*coded, decoded, {0, 4, false}), 0u);
}

}  // namespace
}  // namespace testing
