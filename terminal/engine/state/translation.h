// Conversion of text between the host's character set, the local one and the national replacement set.
#pragma once

#include <string>

#include "terminal/common/charsets/charset_tables.h"
#include "terminal/common/charsets/national_sets.h"
#include "terminal/engine/memory/cell.h"

namespace terminal {

class Translation {
 public:
  struct Sets {
    CharsetCode host = CharsetCode::DecSupplemental;
    CharsetCode local = CharsetCode::WindowsLatin1;
    int nationalSet = 0;
    bool nationalActive = false;
    bool doubleByte = false;
    bool operator==(const Sets&) const = default;
  };

  Translation() { BuildCharsetTranslationTables({}); }
  void BuildCharsetTranslationTables(const Sets& sets);
  const Sets& GetSets() const { return sets_; }

  // All four are the identity while a double-byte set is in use.
  uint8_t TranslateLocalToHostChar(uint8_t byte) const { return toHost_[byte]; }
  uint8_t TranslateHostToLocalChar(uint8_t byte) const { return toLocal_[byte]; }
  std::string TranslateLocalToHost(std::string_view text) const;
  std::string TranslateHostToLocal(std::string_view text) const;

  // These three are the identity unless a national replacement set is active.
  // The 7-bit code of a character; 0 when it has none.
  uint8_t TranslateOutgoingByte(uint8_t byte) const { return sets_.nationalActive ? national_.outgoing[byte] : byte; }
  // The same, but a character without a code stays as it is.
  uint8_t TranslateCharacter(uint8_t byte) const;
  uint8_t TranslateIncomingByte(uint8_t byte) const;
  // The tables of the chosen national set, whether it is active or not.
  const NationalTables& National() const { return national_; }

  bool IsDbcsLeadByte(uint8_t byte) const;

  // The cell's character in local text; line drawing becomes ASCII art.
  char MapCellCharForText(Cell cell) const;
  // What a cell shows; a blank for the halves of a double-byte character and for the soft font.
  char16_t CellToUnicode(Cell cell) const;
  char16_t PairToUnicode(Cell lead, Cell trail) const;

 private:
  Sets sets_;
  ByteTable toHost_;
  ByteTable toLocal_;
  UnicodeTable hostGlyphs_;
  NationalTables national_;
};

}  // namespace terminal
