/*
 * Fills a frame with a luminance and a chrominance set of quantisation and Huffman tables. The
 * quantisation entries are scaled and put in zigzag order on the way. The Huffman tables are built
 * from counts of codes by length and from symbol lists, of which the AC ones are stored only in
 * part and completed by AcTable.
 */
#include "xserver/codecs/jpeg/default_tables.h"

namespace xserver::codecs::jpeg {
namespace {

// On the widely used quality scale the percentage is 200 - 2 * quality from 50 upwards, so 75
// halves the entries.
constexpr unsigned kQuality75Percent = 50;

// clang-format off
constexpr uint8_t kLuminanceQuantisation[kBlockSize] = {
    16, 11, 10, 16,  24,  40,  51,  61,
    12, 12, 14, 19,  26,  58,  60,  55,
    14, 13, 16, 24,  40,  57,  69,  56,
    14, 17, 22, 29,  51,  87,  80,  62,
    18, 22, 37, 56,  68, 109, 103,  77,
    24, 35, 55, 64,  81, 104, 113,  92,
    49, 64, 78, 87, 103, 121, 120, 101,
    72, 92, 95, 98, 112, 100, 103,  99};
constexpr uint8_t kChrominanceQuantisation[kBlockSize] = {
    17, 18, 24, 47, 99, 99, 99, 99,
    18, 21, 26, 66, 99, 99, 99, 99,
    24, 26, 56, 99, 99, 99, 99, 99,
    47, 66, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99};
// clang-format on

using Counts = std::array<uint8_t, kLongestCode>;

// Entry n - 1 is the number of codes of n bits. The sum must equal the number of symbols: 12 in
// both DC tables.
constexpr Counts kLuminanceDcCounts{0, 1, 5, 1, 1, 1, 1, 1, 1};
constexpr Counts kChrominanceDcCounts{0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1};
// Both AC tables add up to 162 codes. Here 37 of them are shorter than 16 bits, and in the
// chrominance table 43, which are the lengths of the two symbol lists below.
constexpr Counts kLuminanceAcCounts{0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 125};
constexpr Counts kChrominanceAcCounts{0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 119};

// The symbols with codes of under 16 bits. All the others follow them in rising order.
constexpr uint8_t kLuminanceAcSymbols[] = {0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13,
                                           0x51, 0x61, 0x07, 0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xA1, 0x08, 0x23, 0x42,
                                           0xB1, 0xC1, 0x15, 0x52, 0xD1, 0xF0, 0x24, 0x33, 0x62, 0x72, 0x82};
constexpr uint8_t kChrominanceAcSymbols[] = {0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12,
                                             0x41, 0x51, 0x07, 0x61, 0x71, 0x13, 0x22, 0x32, 0x81, 0x08, 0x14,
                                             0x42, 0x91, 0xA1, 0xB1, 0xC1, 0x09, 0x23, 0x33, 0x52, 0xF0, 0x15,
                                             0x62, 0x72, 0xD1, 0x0A, 0x16, 0x24, 0x34, 0xE1, 0x25, 0xF1};

// A DC symbol is the bit count of the difference that follows it, and both tables assign their
// codes in plain rising order.
HuffmanTable DcTable(const Counts& counts) { return {counts, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}; }

// A symbol holds the run of zeros in its high nibble and the value's bit count in its low one. The
// 16 * 10 pairs and the two symbols of size 0, 0x00 and 0xF0, make 162. Those two have to be in
// shortSymbols, because the loop starts at size 1.
HuffmanTable AcTable(const Counts& counts, base::ByteSpan shortSymbols) {
  constexpr unsigned kLongestRun = 15;
  constexpr unsigned kLargestSize = 10;
  HuffmanTable table{counts, {shortSymbols.begin(), shortSymbols.end()}};
  // With the run outside and the size inside, the symbols are added in rising order, on which the
  // assignment of the 16-bit codes depends.
  for (unsigned run = 0; run <= kLongestRun; ++run)
    for (unsigned size = 1; size <= kLargestSize; ++size)
      if (std::ranges::count(shortSymbols, Nibbles(run, size)) == 0) table.symbols.push_back(Nibbles(run, size));
  return table;
}

}  // namespace

// Other slots are left alone, and so are the slot numbers in the components, which have to refer
// to these slots for the tables to be used.
void SetDefaultTables(Frame& frame) {
  frame.quantTables[kLuminanceSlot] = ScaleQuantTable(kLuminanceQuantisation, kQuality75Percent);
  frame.quantTables[kChrominanceSlot] = ScaleQuantTable(kChrominanceQuantisation, kQuality75Percent);
  frame.dcTables[kLuminanceSlot] = DcTable(kLuminanceDcCounts);
  frame.dcTables[kChrominanceSlot] = DcTable(kChrominanceDcCounts);
  frame.acTables[kLuminanceSlot] = AcTable(kLuminanceAcCounts, kLuminanceAcSymbols);
  frame.acTables[kChrominanceSlot] = AcTable(kChrominanceAcCounts, kChrominanceAcSymbols);
}

QuantTable ScaleQuantTable(base::ByteSpan entries, unsigned percent) {
  QuantTable table;
  // Rounds to the nearest: at 50 percent, 11 becomes (550 + 50) / 100 = 6. The floor of 1 keeps a
  // small entry from becoming 0, by which the encoder would divide. The result is in zigzag order,
  // as both the encoder and the decoder index it.
  for (size_t index = 0; index < kBlockSize; ++index)
    table[index] = static_cast<uint16_t>(std::max((entries[kZigZag[index]] * percent + 50) / 100, 1u));
  return table;
}

}  // namespace xserver::codecs::jpeg
