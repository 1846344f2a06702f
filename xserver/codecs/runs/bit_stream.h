// Bits read from bytes, the most significant first.
#pragma once

#include <cstring>

#include "base/bytes.h"

namespace xserver::codecs {

// The 64 bits from the offset on; zeros stand for those past the end.
inline uint64_t LoadBits(base::ByteSpan bytes, size_t offset) {
  uint64_t word = 0;
  if (offset + sizeof word <= bytes.size()) [[likely]]
    std::memcpy(&word, bytes.data() + offset, sizeof word);
  else if (offset < bytes.size())
    std::memcpy(&word, bytes.data() + offset, bytes.size() - offset);
  return base::SwapBytes(word);
}

struct BitReader {
  base::ByteSpan bytes;
  uint64_t position = 0;

  uint64_t Size() const { return uint64_t{bytes.size()} * 8; }
  unsigned Peek(unsigned count) const {
    return static_cast<unsigned>(LoadBits(bytes, static_cast<size_t>(position / 8)) << position % 8 >> (64 - count));
  }
  void Skip(unsigned count) { position += count; }
  unsigned Take(unsigned count) {
    const unsigned bits = Peek(count);
    Skip(count);
    return bits;
  }
};

}  // namespace xserver::codecs
