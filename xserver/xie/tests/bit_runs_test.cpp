// The bit and run operations on canonical lines, checked against lines written bit by bit.
#include "xserver/xie/flo/bit_runs.h"

#include <gtest/gtest.h>

#include <vector>

namespace xserver::xie {
namespace {

// A bit line of whole words from a string of '0' and '1', pixel 0 first.
std::vector<uint8_t> Bits(const std::string& pixels) {
  // Rounds up to whole 32-bit words, as the operations work on words: 5 pixels take 4 bytes and 35
  // would take 8. The bits past the last pixel stay 0.
  std::vector<uint8_t> line((pixels.size() + 31) / 32 * 4);
  for (size_t i = 0; i < pixels.size(); ++i)
    if (pixels[i] == '1') line[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
  return line;
}

std::string Pixels(const std::vector<uint8_t>& line, size_t count) {
  std::string pixels;
  // Reads the bits in the order in which Bits writes them, the high bit of a byte first. The count
  // may go past the image's width to look at the padding.
  for (size_t i = 0; i < count; ++i) pixels += (line[i / 8] >> (7 - i % 8) & 1) ? '1' : '0';
  return pixels;
}

TEST(BitRuns, ExpandBitsWritesWholeGroupsOfFour) {
  const std::vector<uint8_t> line = Bits("10110");
  // Five pixels write eight bytes. The three extra ones come from padding bits, which are 0, and
  // the 0xEE bytes after the second group must survive.
  std::vector<uint8_t> bytes(12, 0xEE);
  EXPECT_EQ(ExpandBits(line.data(), bytes.data(), 5, 0, 1), bytes.data());
  EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 0, 1, 1, 0, 0, 0, 0, 0xEE, 0xEE, 0xEE, 0xEE}));

  const std::vector<uint8_t> wide = Bits("0110100111110000101");
  // 19 pixels need room for 20 bytes because of the groups of four. The value pairs cover two
  // nonzero values and a 0 on either side.
  std::vector<uint8_t> values(20);
  for (const auto [zero, one] : {std::pair<uint8_t, uint8_t>{7, 200}, {0, 9}, {5, 0}}) {
    ExpandBits(wide.data(), values.data(), 19, zero, one);
    for (size_t i = 0; i < 19; ++i) EXPECT_EQ(values[i], Pixels(wide, 19)[i] == '1' ? one : zero) << i;
  }
}

TEST(BitRuns, PackBytesToBitsByThreshold) {
  const std::vector<uint8_t> bytes{0, 1, 255, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0,   0, 0,
                                   0, 0, 0,   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 128, 0};
  // The line starts full of ones, so the zeros after pixel 34 show that the rest of the last word
  // is cleared and not left as it was.
  std::vector<uint8_t> line(8, 0xFF);
  PackBytesToBits(bytes.data(), line.data(), 35, 1);
  EXPECT_EQ(Pixels(line, 64),
            "01101000100000000000000000000000"
            "11000000000000000000000000000000");
  // A byte equal to the threshold counts as set: with 128, pixel 2 (255) and pixel 33 (128)
  // remain, while the 1, 2 and 3 drop out.
  PackBytesToBits(bytes.data(), line.data(), 35, 128);
  EXPECT_EQ(Pixels(line, 35),
            "00100000000000000000000000000000"
            "010");
}

TEST(BitRuns, RunsChangeOnlyTheirPixels) {
  struct Case {
    uint32_t start, count;
  };
  // Inside one word, across a word end, over whole words, ending exactly at a word end, empty.
  const Case cases[] = {{3, 5}, {30, 5}, {1, 90}, {0, 32}, {40, 24}, {7, 0}, {95, 1}};
  const std::string pattern =
      "110100100011101001011010011100010110101111000101101001110010111011001011010010110010101110100011";
  const std::string other =
      "011011100101000111010110101011100110010101110010100101011100101000111010101101010110001101011100";
  for (const Case& c : cases) {
    // Builds the expected line from the pattern, replacing just the pixels of the run, so a change
    // on either side of it fails the comparison.
    const auto expect = [&](auto pixel) {
      std::string result = pattern;
      for (uint32_t i = c.start; i < c.start + c.count; ++i) result[i] = pixel(i);
      return result;
    };
    std::vector<uint8_t> line = Bits(pattern);
    // The operations take the count before the start, the reverse of the order in Case.
    ClearBitRun(line.data(), c.count, c.start);
    EXPECT_EQ(Pixels(line, 96), expect([](uint32_t) { return '0'; })) << c.start << "+" << c.count;
    line = Bits(pattern);
    SetBitRun(line.data(), c.count, c.start);
    EXPECT_EQ(Pixels(line, 96), expect([](uint32_t) { return '1'; })) << c.start << "+" << c.count;
    line = Bits(pattern);
    InvertBitRun(line.data(), c.count, c.start);
    EXPECT_EQ(Pixels(line, 96), expect([&](uint32_t i) { return pattern[i] == '1' ? '0' : '1'; }))
        << c.start << "+" << c.count;
    line = Bits(pattern);
    const std::vector<uint8_t> source = Bits(other);
    // The source is read at the same position as the target: pixel 30 of the line comes from pixel
    // 30 of the source.
    CopyBitRun(line.data(), source.data(), c.count, c.start);
    EXPECT_EQ(Pixels(line, 96), expect([&](uint32_t i) { return other[i]; })) << c.start << "+" << c.count;
  }
}

TEST(BitRuns, CopyRunByClass) {
  std::vector<uint8_t> source(64), line(64, 0xAA);
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i);
  struct Case {
    DataClass dataClass;
    uint32_t bytes;
  };
  for (const Case c :
       {Case{DataClass::Byte, 1}, {DataClass::Pair, 2}, {DataClass::Quad, 4}, {DataClass::Unconstrained, 4}}) {
    std::fill(line.begin(), line.end(), 0xAA);
    // Copies 3 pixels from pixel 2 on, with count and start in pixels whatever the class. For Quad
    // these are bytes 8 to 19. The source values 0 to 63 never equal the filler 0xAA, so an
    // uncopied byte cannot pass for a copied one.
    CopyRunFor(c.dataClass)(line.data(), source.data(), 3, 2);
    for (uint32_t i = 0; i < 64; ++i)
      EXPECT_EQ(line[i], i >= 2 * c.bytes && i < 5 * c.bytes ? source[i] : 0xAA) << int(c.dataClass) << " " << i;
  }
  // Bits get the run copy tested above, and ROIData, which has no pixels to copy, gets a null
  // pointer.
  EXPECT_EQ(CopyRunFor(DataClass::Bit), &CopyBitRun);
  EXPECT_EQ(CopyRunFor(DataClass::ROIData), nullptr);
}

}  // namespace
}  // namespace xserver::xie
