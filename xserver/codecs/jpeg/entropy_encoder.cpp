/*
 * Quantises coefficient blocks and writes them as Huffman codes. The constructor derives the codes
 * and divisors for each component, EncodeBlock turns a block into runs and values, and PutValue
 * gathers their bits until PutBytes can pass on whole bytes. Finish has to come after the last
 * block, or its final bits stay behind. Note and Restore cover the waiting bits and the DC values
 * only; bytes already in the output buffer are the caller's to take back.
 */
#include "xserver/codecs/jpeg/entropy_encoder.h"

#include <cmath>
#include <utility>

namespace xserver::codecs::jpeg {
namespace {

constexpr unsigned kLongestRun = HighNibble(kSixteenZeros);
// A code and its value take under 32 bits, so one more always fits.
constexpr unsigned kFlushThreshold = 32;

}  // namespace

EntropyEncoder::EntropyEncoder(const Frame& frame) {
  for (const Component& component : frame.components) {
    Coder& coder = coders_.emplace_back();
    coder.dc = DeriveCodes(*frame.dcTables[component.dcSlot]);
    coder.ac = DeriveCodes(*frame.acTables[component.acSlot]);
    // The table is in zigzag order, while roundings and reciprocals are stored in row order like
    // the coefficients.
    for (size_t index = 0; index < kBlockSize; ++index) {
      const int divisor = (*frame.quantTables[component.quantSlot])[index];
      // The extra half keeps every quotient farther from a whole number than a float can err: the result is exact.
      coder.roundings[kZigZag[index]] = static_cast<float>(divisor / 2) + 0.5f;
      coder.reciprocals[kZigZag[index]] = 1.0f / static_cast<float>(divisor);
    }
  }
}

EntropyEncoder::Codes EntropyEncoder::DeriveCodes(const HuffmanTable& table) {
  Codes codes;
  auto symbol = table.symbols.begin();
  uint32_t code = 0;
  for (uint8_t length = 1; length <= kLongestCode; ++length, code <<= 1) {
    // A code too large for its length, which overfull counts produce, is not entered, though its
    // symbol is still counted off.
    for (unsigned count = table.counts[length - 1]; count > 0; --count, ++symbol, ++code)
      if (code >> length == 0) codes[*symbol] = {static_cast<uint16_t>(code), length};
  }
  return codes;
}

[[gnu::flatten]] void EntropyEncoder::EncodeBlock(size_t component, const Block& coefficients, OutputBuffer& out) {
  Coder& coder = coders_[component];
  Block values;
  for (size_t index = 0; index < kBlockSize; ++index) {
    const auto value = static_cast<float>(coefficients[index]);
    // Rounds to the nearest, away from 0 on a half: -13 with a divisor of 5 becomes (-13 - 2.5) /
    // 5 = -3.1, cut to -3.
    values[index] =
        static_cast<int32_t>((value + std::copysign(coder.roundings[index], value)) * coder.reciprocals[index]);
  }
  PutValue(coder.dc, 0, values[0] - std::exchange(coder.lastDc, values[0]), out);

  uint64_t present = 0;
#pragma GCC unroll 64
  // One bit for each nonzero coefficient in zigzag order, so the loop below visits only those. Bit
  // 0 stays clear, as the DC value has been written.
  for (size_t index = 1; index < kBlockSize; ++index) present |= uint64_t{values[kZigZag[index]] != 0} << index;
  unsigned last = 0;
  for (; present; present &= present - 1) {
    const unsigned index = std::countr_zero(present);
    // Nonzero values at 1 and 5 have a run of 5 - 1 - 1 = 3 between them.
    unsigned run = index - std::exchange(last, index) - 1;
    // A run of 20 goes out as one symbol for sixteen zeros and a run of 4.
    for (; run > kLongestRun; run -= kLongestRun + 1) PutValue(coder.ac, kLongestRun, 0, out);
    PutValue(coder.ac, run, values[kZigZag[index]], out);
  }
  // A block whose last coefficient is nonzero is full and gets no end symbol.
  if (last != kBlockSize - 1) PutValue(coder.ac, HighNibble(kEndOfBlock), 0, out);
}

void EntropyEncoder::PutValue(const Codes& codes, unsigned run, int value, OutputBuffer& out) {
  const unsigned size = std::bit_width(static_cast<unsigned>(std::abs(value)));
  // A negative value is sent less 1 in its low bits: -5 has size 3 and is sent as 010, which the
  // decoder reads back as 2 - 7.
  const unsigned valueBits = (value - (value < 0)) & ((1u << size) - 1);
  const Code code = codes[Nibbles(run, size)];
  // Stays set once a symbol had no code; encoding goes on, but the output then lacks that symbol.
  lackedCode_ |= code.length == 0;
  waiting_ = (waiting_ << code.length | code.bits) << size | valueBits;
  waitingCount_ += code.length + size;
  if (waitingCount_ >= kFlushThreshold) PutBytes(out);
}

void EntropyEncoder::PutBytes(OutputBuffer& out) {
  // Up to 7 bits remain waiting. Bits already sent are not cleared above them; the cast to a byte
  // cuts them off.
  while (waitingCount_ >= 8) {
    waitingCount_ -= 8;
    const auto byte = static_cast<uint8_t>(waiting_ >> waitingCount_);
    out.Put(byte);
    // The 0 keeps a data byte 0xFF from being read as the start of a marker.
    if (byte == kMarkerPrefix) out.Put(0);
  }
}

EntropyEncoder::Mark EntropyEncoder::Note() const {
  Mark mark{waiting_, waitingCount_, {}};
  for (size_t index = 0; index < coders_.size(); ++index) mark.lastDc[index] = coders_[index].lastDc;
  return mark;
}

void EntropyEncoder::Restore(const Mark& mark) {
  waiting_ = mark.waiting;
  waitingCount_ = mark.waitingCount;
  for (size_t index = 0; index < coders_.size(); ++index) coders_[index].lastDc = mark.lastDc[index];
}

void EntropyEncoder::Finish(OutputBuffer& out) {
  // Fills the last byte with 1 bits: 101 goes out as 10111111. Nothing is added when the bits
  // already end on a byte.
  for (; waitingCount_ % 8 != 0; ++waitingCount_) waiting_ = waiting_ << 1 | 1;
  PutBytes(out);
}

}  // namespace xserver::codecs::jpeg
