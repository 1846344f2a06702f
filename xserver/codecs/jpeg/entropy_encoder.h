// Quantises blocks of coefficients and writes them as Huffman codes.
#pragma once

#include "xserver/codecs/jpeg/frame.h"

namespace xserver::codecs::jpeg {

class EntropyEncoder {
 public:
  explicit EntropyEncoder(const Frame& frame);

  void EncodeBlock(size_t component, const Block& coefficients, base::ByteVector& out);
  // Fills the last byte with 1 bits.
  void Finish(base::ByteVector& out);

  bool LackedCode() const { return lackedCode_; }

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
  void PutValue(const Codes& codes, unsigned run, int value, base::ByteVector& out);
  void PutBytes(base::ByteVector& out);

  std::vector<Coder> coders_;
  uint64_t waiting_ = 0;  // in its low bits
  unsigned waitingCount_ = 0;
  bool lackedCode_ = false;
};

}  // namespace xserver::codecs::jpeg
