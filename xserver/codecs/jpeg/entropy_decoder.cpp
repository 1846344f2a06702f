/*
 * Decodes Huffman-coded MCUs and writes their samples through the inverse DCT. The constructor
 * prepares tables for each component of the scan; DecodeMcu then handles one MCU a call, first
 * passing a restart marker if one is due. Buffered bits, the last DC values and the restart
 * counters carry over from call to call, so MCUs must be decoded in order. When the input runs out
 * they are put back together with the caller's span, and the same MCU can be tried again.
 */
#include "xserver/codecs/jpeg/entropy_decoder.h"

#include "xserver/codecs/jpeg/dct.h"

namespace xserver::codecs::jpeg {
namespace {

constexpr int kBufferBits = 64;
constexpr unsigned kLargestSize = 15;
// 32 bits: a bad code uses up 17, one more than the longest good one, and a value at most 15.
constexpr int kBitsPerCoefficient = kLongestCode + 1 + kLargestSize;
constexpr unsigned kRestartNumbers = 8;
constexpr size_t kMarkerSize = 2;

}  // namespace

// Codes of a length are consecutive, and the next length goes on from the following code with a 0
// appended. Counts of 0, 1, 5 give the 2-bit code 00 and then the 3-bit codes 010 to 110, with
// first symbols 0 and 1.
EntropyDecoder::Table::Table(const HuffmanTable& table) : codes(table) {
  constexpr int32_t kNoCodes = -1, kPastLongest = 0xFFFFF;
  int32_t code = 0;
  int32_t symbol = 0;
  for (unsigned length = 1; length <= kLongestCode; ++length) {
    const unsigned count = codes.counts[length - 1];
    largestCode[length] = kNoCodes;
    if (count) {
      firstSymbol[length] = symbol;
      smallestCode[length] = code;
      code += static_cast<int32_t>(count);
      symbol += static_cast<int32_t>(count);
      largestCode[length] = code - 1;
    }
    code <<= 1;
  }
  // Must be set before the loop below, whose searches rely on it to end.
  largestCode[kLongestCode + 1] = kPastLongest;
  for (uint32_t prefix = 0; prefix < shortCodes.size(); ++prefix) {
    // The bits after the prefix are filled with 0. A match longer than the prefix would rest on
    // those made-up bits, so its entry keeps length 0.
    const Symbol decoded = DecodeBitByBit(prefix << (kLongestCode - kLookupBits));
    if (decoded.length <= kLookupBits) shortCodes[prefix] = decoded;
  }
}

// Each longer code begins past the largest code of the length before it, so that a code found is
// never below its length's smallest one.
EntropyDecoder::Symbol EntropyDecoder::Table::DecodeBitByBit(uint32_t sixteenBits) const {
  unsigned length = 1;
  auto code = static_cast<int32_t>(sixteenBits >> (kLongestCode - 1));
  // A length without codes has -1 here, which any code exceeds, so the search moves on.
  while (code > largestCode[length]) {
    ++length;
    code = length <= kLongestCode ? static_cast<int32_t>(sixteenBits >> (kLongestCode - length)) : code << 1;
  }
  // The length of 17 is returned as it is, so a bad code still uses up bits and decoding advances.
  if (length > kLongestCode) return {0, static_cast<uint8_t>(length)};
  return {codes.symbols[static_cast<size_t>(firstSymbol[length] + code - smallestCode[length])],
          static_cast<uint8_t>(length)};
}

void EntropyDecoder::Bits::Refill() {
  while (count <= kBufferBits - 8 && !input.empty()) {
    const uint8_t byte = input[0];
    const bool stuffed = byte == kMarkerPrefix;
    // 0xFF followed by 0 stands for a data byte 0xFF. Followed by anything else it is a marker,
    // and as the last byte it is undecided; both stay in the input.
    if (stuffed && (input.size() < kMarkerSize || input[1] != 0)) return;
    input = input.subspan(stuffed ? kMarkerSize : 1);
    // Count is not negative here: it falls below 0 only when the input is empty or stopped at a
    // marker, and DecodeMcu raises it to 0 before other input arrives.
    buffer |= uint64_t{byte} << (kBufferBits - 8 - count);
    count += 8;
  }
}

// Tells whether more input could help: bits missing in front of a marker will not come, so zeros
// take their place.
bool EntropyDecoder::Bits::AtMarker() const {
  return input.size() >= kMarkerSize && input[0] == kMarkerPrefix && input[1] != 0;
}

// Leaves enough bits for the value that follows.
unsigned EntropyDecoder::Bits::Decode(const Table& table) {
  if (count < kBitsPerCoefficient) Refill();
  Symbol symbol = table.shortCodes[static_cast<size_t>(buffer >> (kBufferBits - kLookupBits))];
  // Length 0 in the lookup means that 9 bits do not settle the code.
  if (symbol.length == 0) symbol = table.DecodeBitByBit(static_cast<uint32_t>(buffer >> (kBufferBits - kLongestCode)));
  buffer <<= symbol.length;
  count -= symbol.length;
  return symbol.value;
}

// Size must be 1 to 15, as 0 would shift by the full 64 bits. A leading 0 marks a negative value:
// of 3 bits, 101 is 5, and 010 is 2 - 7 = -5.
int EntropyDecoder::Bits::TakeValue(unsigned size) {
  const int value = static_cast<int>(buffer >> (kBufferBits - size));
  const int negative = static_cast<int>(buffer >> (kBufferBits - 1)) - 1;  // all ones after a leading 0
  buffer <<= size;
  count -= static_cast<int>(size);
  return value - (negative & ((1 << size) - 1));
}

EntropyDecoder::EntropyDecoder(const Headers& headers)
    : restartInterval_(headers.restartInterval), mcusToRestart_(headers.restartInterval) {
  const Frame& frame = headers.frame;
  // Coders follow the order of the scan, while index keeps the component's place in the frame, by
  // which the rows are chosen. The table slots that a component names must be filled, since they
  // are dereferenced unchecked.
  for (const size_t index : headers.scanOrder) {
    const Component& component = frame.components[index];
    coders_.push_back({index, component, *frame.quantTables[component.quantSlot],
                       Table{*frame.dcTables[component.dcSlot]}, Table{*frame.acTables[component.acSlot]}});
  }
  interleaved_ = frame.Interleaved(headers.scanOrder);
  if (!interleaved_) blocksPerRow_ = DivideUp(frame.ComponentWidth(coders_.front().component), kBlockSide);
}

EntropyDecoder::Mark EntropyDecoder::Note() const {
  // The input is not noted: between calls bits_ holds none, and the caller's span is kept by
  // DecodeMcu.
  Mark mark{bits_.buffer, bits_.count, mcusToRestart_, nextRestart_, {}};
  for (size_t at = 0; at < coders_.size(); ++at) mark.lastDc[at] = coders_[at].lastDc;
  return mark;
}

void EntropyDecoder::Restore(const Mark& mark) {
  bits_ = {{}, mark.buffer, mark.count};
  mcusToRestart_ = mark.mcusToRestart;
  nextRestart_ = mark.nextRestart;
  for (size_t at = 0; at < coders_.size(); ++at) coders_[at].lastDc = mark.lastDc[at];
}

[[gnu::flatten]] EntropyDecoder::Result EntropyDecoder::DecodeMcu(base::ByteSpan& input, size_t column,
                                                                  std::span<SampleRows> rows, bool wholeWindow,
                                                                  bool endOfInput) {
  // Taken before the restart, which itself changes the counters, the buffer and the DC values.
  const Mark mark = Note();
  const base::ByteSpan start = input;
  const auto ranOut = [&] {
    Restore(mark);
    input = start;
    return endOfInput ? Result::InputEnded : Result::NeedsMore;
  };
  if (restartInterval_) {
    if (mcusToRestart_ == 0 && !Restart(input)) {
      if (!wholeWindow) return ranOut();
      // No marker in a whole window: what it holds is passed over, all but a last byte that may begin one.
      input = input.last(std::min<size_t>(input.size(), 1));
      return Result::Skipped;
    }
    --mcusToRestart_;
  }
  Bits bits{input, bits_.buffer, bits_.count};  // a local copy stays in registers
  if (interleaved_) {
    for (Coder& coder : coders_) {
      SampleRows& target = rows[coder.index];
      // A component has h * v blocks in an MCU. With h = 2, column 3 covers its blocks 6 and 7
      // across.
      for (size_t y = 0; y < coder.component.v; ++y) {
        for (size_t x = 0; x < coder.component.h; ++x) {
          uint8_t* samples = target.Row(y * kBlockSide) + (column * coder.component.h + x) * kBlockSide;
          DecodeBlock(bits, coder, samples, target.pitch);
        }
      }
    }
  } else {
    Coder& coder = coders_.front();
    SampleRows& target = rows[coder.index];
    // The column runs on over the whole component here: with 3 blocks a row, column 4 is block 1
    // of row 1.
    const size_t blockRow = column / blocksPerRow_;
    DecodeBlock(bits, coder, target.Row(blockRow * kBlockSide) + column % blocksPerRow_ * kBlockSide, target.pitch);
  }
  // An MCU longer than a whole window is corrupt, and decodes with 0 bits past it.
  if (bits.count < 0 && !bits.AtMarker() && !wholeWindow) return ranOut();
  // Zero bits that were made up are forgotten, so the next MCU does not start in debt.
  bits_ = {{}, bits.buffer, std::max(bits.count, 0)};
  input = bits.input;
  return Result::Decoded;
}

void EntropyDecoder::DecodeBlock(Bits& bits, Coder& coder, uint8_t* samples, size_t pitch) {
  // Corrupt data decode to something: a category of more bits than a value can have adds nothing.
  const unsigned dcSize = bits.Decode(coder.dc);
  if (dcSize && dcSize <= kLargestSize) coder.lastDc = static_cast<int16_t>(coder.lastDc + bits.TakeValue(dcSize));

  // The DC value is coded as a difference from the component's block before it, so lastDc is
  // updated even when the block holds nothing else.
  Block block{coder.lastDc * coder.quant[0]};
  bool flat = true;
  for (unsigned index = 1; index < kBlockSize; ++index) {
    const auto symbol = static_cast<uint8_t>(bits.Decode(coder.ac));
    // Size 0 ends the block, except in kSixteenZeros, whose run of 15 and the loop's own step pass
    // over 16 coefficients.
    if (LowNibble(symbol) == 0 && symbol != kSixteenZeros) break;
    // Symbol 0x32 at index 1 skips three zeros and puts a 2-bit value at index 4.
    index += HighNibble(symbol);
    if (LowNibble(symbol) == 0) continue;
    const int value = bits.TakeValue(LowNibble(symbol));
    // A corrupt run can pass the end of the block. Its value bits have been taken by now, and
    // nothing is stored.
    if (index >= kBlockSize) break;
    // The quantisation table is in zigzag order and the block in row order, hence the two indices.
    block[kZigZag[index]] = value * coder.quant[index];
    flat = false;
  }
  if (flat)
    InverseDctOfDc(block[0], samples, pitch);
  else
    InverseDct(block, samples, pitch);
}

// A marker that is due within two intervals, or that is no restart at all, is left for later; a stale one is skipped.
bool EntropyDecoder::Restart(base::ByteSpan& input) {
  base::ByteReader in{input};
  for (bool found = false; !found;) {
    const Marker marker = NextMarker(in);
    // Nothing has been changed at this point, so the caller can try again with more input.
    if (!in) return false;
    // Restart codes start at a multiple of 8, so the remainder is the distance from the expected
    // number. With 2 expected, 4 is two ahead and stays in the input, while 1 gives 7 and is
    // skipped as stale.
    const unsigned ahead = (static_cast<unsigned>(marker) - nextRestart_) % kRestartNumbers;
    found = marker >= Marker::Sof0 && !(IsRestart(marker) && ahead >= kRestartNumbers - 2);
    if (found && (!IsRestart(marker) || ahead == 1 || ahead == 2)) in.Seek(in.Position() - kMarkerSize);
  }
  input = in.Rest();
  // Bits left before the marker are padding or damage, and the DC prediction starts again from 0
  // after each restart.
  bits_ = {};
  mcusToRestart_ = restartInterval_;
  nextRestart_ = (nextRestart_ + 1) % kRestartNumbers;
  for (Coder& coder : coders_) coder.lastDc = 0;
  return true;
}

}  // namespace xserver::codecs::jpeg
