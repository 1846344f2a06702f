// Character conversion of text on its way between a local file and the host.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "terminal/common/charsets/charset_tables.h"
#include "terminal/common/charsets/double_byte.h"
#include "terminal/common/charsets/glyph_codes.h"

namespace terminal::filk {

constexpr ByteTable IdentityTable() {
  ByteTable table{};
  for (size_t byte = 0; byte < table.size(); ++byte) table[byte] = static_cast<uint8_t>(byte);
  return table;
}

enum class Direction : uint8_t { ToHost, ToLocal };

// Plain data, so that it can be handed to a DLL. The default changes nothing.
struct Conversion {
  Direction direction = Direction::ToHost;
  ByteTable table = IdentityTable();  // a byte that it turns into 0 is dropped
  // A second byte that follows the table's for a character that takes two; 0 for none.
  ByteTable secondBytes{};
  // When the host's set is a double-byte one, these decide instead of the table.
  CharsetCode local = CharsetCode::Ascii;
  CharsetCode host = CharsetCode::Ascii;
};

// Converts a stream, whose two-byte characters and shift sequences may be split anywhere.
class Converter {
 public:
  explicit Converter(const Conversion& conversion = {});

  // For the host set that has downloaded glyphs: a pair found in the table goes as the host's code for the glyph.
  void SetGlyphCodes(const GlyphCodeTable* glyphs) { glyphs_ = glyphs; }

  void Convert(std::string_view text, std::string& out);
  // Gives up what is held back, and returns the host to single-byte characters.
  void Finish(std::string& out);

  // Whether the host has been told to expect other than single-byte characters.
  bool Shifted() const { return shift_ != Shift::SingleByte; }
  void ShiftBack(std::string& out) { ShiftTo(Shift::SingleByte, out); }

 private:
  enum class Shift { SingleByte, Katakana, TwoByte, Supplementary };

  std::string_view Sequence(Shift shift) const;
  void ShiftTo(Shift shift, std::string& out);
  void ToHost(uint8_t byte, std::string& out);
  std::optional<BytePair> DownloadedGlyph(BytePair pair) const;
  void ToLocal(uint8_t byte, std::string& out);
  bool TakeShiftSequence(uint8_t byte, std::string& out);

  Conversion conversion_;
  ShiftSequences sequences_;
  Shift shift_ = Shift::SingleByte;
  std::string sequence_;  // what has been seen of a shift sequence
  uint8_t lead_ = 0;
  const GlyphCodeTable* glyphs_ = nullptr;
};

std::string ConvertText(const Conversion& conversion, std::string_view text);

}  // namespace terminal::filk
