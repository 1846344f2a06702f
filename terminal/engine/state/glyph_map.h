// What each received byte shows, given the character sets that are designated and invoked.
#pragma once

#include <array>
#include <bit>
#include <cstring>
#include <map>

#include "base/bytes.h"
#include "terminal/common/charsets/charset_code.h"
#include "terminal/engine/memory/cell.h"

namespace terminal {

inline constexpr int kCharsetSlots = 4;

struct Designations {
  std::array<CharsetCode, kCharsetSlots> slots{};  // G0 to G3
  int left = 0;                                    // the slots in GL and GR
  int right = 2;
  bool operator==(const Designations&) const = default;
};

struct CharsetEnvironment {
  CharsetCode host = CharsetCode::DecSupplemental;
  int nationalSet = 0;
  bool doubleByte = false;
  bool forceC1Controls = false;
  bool sevenBit = false;  // the top bit of received bytes means nothing
  bool operator==(const CharsetEnvironment&) const = default;
};

struct Glyph {
  enum class Kind : uint8_t {
    Control,  // for the parser
    Direct,   // stored as it is, in the host class
    Mapped,
    Lead,  // starts a double-byte character
  };

  Kind kind = Kind::Control;
  Cell cell;
};

class GlyphMap {
 public:
  void Update(const Designations& designations, const CharsetEnvironment& environment);

  const Glyph& operator[](uint8_t byte) const { return glyphs_[byte]; }
  // What a byte shows when it is taken from this set, as after a single shift.
  const Glyph& InSet(CharsetCode set, uint8_t byte);

  // The number of leading bytes that go into display memory as they are.
  size_t DirectRun(base::ByteSpan bytes) const {
    size_t count = printablesDirect_ ? PrintableRun(bytes) : 0;
    while (count < bytes.size() && direct_[bytes[count]]) ++count;
    return count;
  }

 private:
  using Table = std::array<Glyph, 256>;

  // The number of leading bytes from space to tilde, found eight at a time: a byte's top bit marks it below space
  // or above tilde, and the lowest byte marked is the first of any other kind.
  static size_t PrintableRun(base::ByteSpan bytes) {
    static_assert(std::endian::native == std::endian::little, "the first byte is the lowest");
    constexpr uint64_t kOnes = 0x0101010101010101, kTops = 0x8080808080808080;
    size_t count = 0;
    for (uint64_t word; count + sizeof word <= bytes.size(); count += sizeof word) {
      std::memcpy(&word, bytes.data() + count, sizeof word);
      const uint64_t other = (((word - ' ' * kOnes) & ~word) | ((word + ('\x7f' - '~') * kOnes) | word)) & kTops;
      if (other != 0) return count + std::countr_zero(other) / 8;
    }
    return count;
  }

  const Table& TableOf(CharsetCode set);

  CharsetEnvironment environment_;
  std::map<CharsetCode, Table> tables_;
  Table glyphs_{};
  std::array<bool, 256> direct_{};  // whether each glyph is Direct, on its own for the scan above
  bool printablesDirect_ = false;   // every byte from space to tilde is Direct
};

}  // namespace terminal
