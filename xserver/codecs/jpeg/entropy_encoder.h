// Quantises blocks of coefficients and writes them as Huffman codes.
#pragma once

#include "xserver/codecs/jpeg/frame.h"

namespace xserver::codecs::jpeg {

inline constexpr size_t kOutputBufferSize = 4096;

// The encoder's output buffer, of a fixed size: a byte that does not fit is not written, and marks the buffer as
// overflowed, so that the unit being written can be taken back and written again once the buffer has been drained.
struct OutputBuffer {
  std::array<uint8_t, kOutputBufferSize> bytes{};
  size_t count = 0;
  bool overflowed = false;

  void Put(uint8_t byte) {
    if (count < bytes.size())
      bytes[count++] = byte;
    else
      overflowed = true;
  }
  base::ByteSpan Ready() const { return base::ByteSpan{bytes}.first(count); }
};

class EntropyEncoder {
 public:
  explicit EntropyEncoder(const Frame& frame);

  void EncodeBlock(size_t component, const Block& coefficients, OutputBuffer& out);
  // Fills the last byte with 1 bits.
  void Finish(OutputBuffer& out);

  bool LackedCode() const { return lackedCode_; }

  // What an MCU changes: the waiting bits and the last DC values, noted before it and put back when it did not fit.
  struct Mark {
    uint64_t waiting = 0;
    unsigned waitingCount = 0;
    std::array<int, kMaxComponents> lastDc{};
  };
  Mark Note() const;
  void Restore(const Mark& mark);

 private:
  struct Code {
    uint16_t bits = 0;
    uint8_t length = 0;  // 0: the symbol has no code
  };
  using Codes = std::array<Code, kSymbolCount>;

  struct Coder {
    Codes dc;
    Codes ac;
    // Row by row, in the form that turns a division into a product.
    std::array<float, kBlockSize> roundings;
    std::array<float, kBlockSize> reciprocals;
    int lastDc = 0;
  };

  static Codes DeriveCodes(const HuffmanTable& table);
  void PutValue(const Codes& codes, unsigned run, int value, OutputBuffer& out);
  void PutBytes(OutputBuffer& out);

  std::vector<Coder> coders_;
  uint64_t waiting_ = 0;  // in its low bits
  unsigned waitingCount_ = 0;
  bool lackedCode_ = false;
};

}  // namespace xserver::codecs::jpeg
