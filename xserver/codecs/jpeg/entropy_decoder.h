// Decodes the Huffman-coded MCUs of a scan into samples. Corrupt data decode to something: a bad code is symbol 0, and
// a marker supplies 0 bits until a restart gets past it.
#pragma once

#include "xserver/codecs/jpeg/header_reader.h"

namespace xserver::codecs::jpeg {

class EntropyDecoder {
 public:
  // NeedsMore: the input ran out within the MCU, which is to be decoded again with more; InputEnded: it ran out at the
  // end of the stream. Skipped: no restart marker was found in a whole window, which has been passed over.
  enum class Result { Decoded, NeedsMore, InputEnded, Skipped };

  explicit EntropyDecoder(const Headers& headers);

  // Decodes the MCU of that column into the rows of each component, and advances the input past what it used. When
  // the input runs out, the decoder's state and the input are as they were before the MCU. A whole window is all
  // there is to read at once: the MCU is decoded from it even when it runs past the end.
  Result DecodeMcu(base::ByteSpan& input, size_t column, std::span<SampleRows> rows, bool wholeWindow, bool endOfInput);

 private:
  static constexpr unsigned kLookupBits = 9;

  struct Symbol {
    uint8_t value = 0;
    uint8_t length = 0;
  };

  // The decoding tables of T.81 F.2.2.3, by code length 1..16: the largest code (-1 for a length
  // without codes; 0xFFFFF for length 17, where every search ends), the smallest code and the index
  // of its first symbol. The codes of up to 9 bits are also looked up at once.
  struct Table {
    explicit Table(const HuffmanTable& table);
    // Bit by bit, from the 16 bits that follow; a code longer than 16 bits is symbol 0.
    Symbol DecodeBitByBit(uint32_t sixteenBits) const;

    HuffmanTable codes;
    std::array<int32_t, kLongestCode + 2> largestCode{};
    std::array<int32_t, kLongestCode + 1> smallestCode{};
    std::array<int32_t, kLongestCode + 1> firstSymbol{};
    std::array<Symbol, 1 << kLookupBits> shortCodes;  // length 0 where the code is longer
  };

  struct Coder {
    size_t index;
    Component component;
    QuantTable quant;
    Table dc;
    Table ac;
    int16_t lastDc = 0;
  };

  struct Bits {
    void Refill();
    bool AtMarker() const;
    unsigned Decode(const Table& table);
    int TakeValue(unsigned size);

    base::ByteSpan input;
    uint64_t buffer = 0;  // in its high bits
    int count = 0;        // below 0 once bits were taken that the input did not have
  };

  // What an MCU changes, noted before it.
  struct Mark {
    uint64_t buffer;
    int count;
    unsigned mcusToRestart;
    unsigned nextRestart;
    std::array<int16_t, kMaxComponents> lastDc;
  };
  Mark Note() const;
  void Restore(const Mark& mark);

  bool Restart(base::ByteSpan& input);
  static void DecodeBlock(Bits& bits, Coder& coder, uint8_t* samples, size_t pitch);

  std::vector<Coder> coders_;
  // A scan that is not interleaved has one block an MCU, block row by block row of its component.
  bool interleaved_ = true;
  size_t blocksPerRow_ = 0;
  Bits bits_;
  unsigned restartInterval_;
  unsigned mcusToRestart_;
  unsigned nextRestart_ = 0;
};

}  // namespace xserver::codecs::jpeg
