/*
 * Works out for each received byte whether it is a control, the start of a double-byte character
 * or a cell to store. Update joins the lower half of the left slot's table to the upper half of
 * the right slot's, then derives from them the flags that DirectRun scans. Tables are built per
 * set on first use and kept until the environment changes. Before the first Update every byte
 * counts as a control.
 */
#include "terminal/engine/state/glyph_map.h"

#include <algorithm>
#include <functional>

#include "terminal/common/charsets/charset_tables.h"
#include "terminal/common/charsets/double_byte.h"
#include "terminal/common/charsets/national_sets.h"
#include "terminal/engine/ascii.h"

namespace terminal {
namespace {

using enum CharsetCode;
using ascii::kHighBit;

constexpr Cell kErrorCharacter = MakeCell(ascii::kSub, CellClass::Control);

// Tries 7-bit codes first, then the upper half of Latin-1, and the host's set last. A character
// found in none of them becomes the error cell.
Cell CellOfCharacter(char16_t character, CharsetCode host) {
  if (character == 0) return kErrorCharacter;
  if (character < kHighBit) return MakeCell(character, CellClass::Host);
  if (const uint8_t byte = EncodeCharacter(WindowsLatin1, character); byte >= kHighBit) {
    return MakeCell(byte, CellClass::Latin1);
  }
  const uint8_t byte = EncodeCharacter(host, character);
  return byte != 0 ? MakeCell(byte, CellClass::Host) : kErrorCharacter;
}

// `position` is the 7-bit code within the set.
Cell CellOfPosition(CharsetCode set, int position, CharsetCode host) {
  const int byte = IsSevenBit(set) ? position : position | kHighBit;
  switch (set) {
    case Ascii:
      return MakeCell(position, CellClass::Host);
    case SpecialGraphics:
      if (position < kFirstSpecialGraphic) return MakeCell(position, CellClass::Host);
      // Three sets share the Graphics class and are told apart by value: these are shifted down to
      // start at 0, Technical keeps its 7-bit code and the soft font has the top bit set.
      // GraphicsGlyph in translation.cpp relies on this split.
      return MakeCell(position - kFirstSpecialGraphic, CellClass::Graphics);
    case Technical:
      return MakeCell(position, CellClass::Graphics);
    case SoftFont:
      return MakeCell(position | kHighBit, CellClass::Graphics);
    case JisKatakana:
    case ShiftJis:
      return MakeCell(byte, CellClass::Katakana);
    default:
      return set == host ? MakeCell(byte, CellClass::Host) : CellOfCharacter(UnicodeTableOf(set)[byte], host);
  }
}

Glyph MakeGlyph(CharsetCode set, uint8_t byte, const CharsetEnvironment& environment) {
  const int position = byte & ~kHighBit;
  const bool graphicC1 = ascii::IsC1(byte) && UsesC1Area(set) && !environment.forceC1Controls;
  // The position has lost its top bit, so one test catches C0 and C1 alike: 0x85 has position 0x05
  // and is a control unless the set shows graphics there.
  if ((ascii::IsC0(position) && !graphicC1) || byte == ascii::kDel) return {};

  if (environment.sevenBit && byte >= kHighBit) return {};

  const uint8_t inUpperHalf = byte | kHighBit;
  if (environment.doubleByte && IsLeadByte(set, inUpperHalf)) return {Glyph::Kind::Lead, Cell{inUpperHalf}};

  Cell cell{' '};
  // Only sets of 96 characters and the soft font own the first and last positions of the upper
  // half. In other sets 0xA0 becomes a blank and 0xFF a control.
  const bool allPositions = byte >= kHighBit && (HasNinetySixCharacters(set) || set == SoftFont);
  if (position == ascii::kDel && !allPositions) return {};
  if (position != ' ' || allPositions) cell = CellOfPosition(set, position, environment.host);
  return {cell == Cell{byte} ? Glyph::Kind::Direct : Glyph::Kind::Mapped, cell};
}

}  // namespace

const GlyphMap::Table& GlyphMap::TableOf(CharsetCode set) {
  // Resolved before the lookup, so that the table is stored under the actual national set.
  if (set == National) set = NationalSetCode(environment_.nationalSet);
  // References to map entries survive later insertions, so a table handed out stays valid until
  // Update clears the map.
  const auto [entry, isNew] = tables_.try_emplace(set);
  for (size_t byte = 0; isNew && byte < entry->second.size(); ++byte) {
    entry->second[byte] = MakeGlyph(set, static_cast<uint8_t>(byte), environment_);
  }
  return entry->second;
}

const Glyph& GlyphMap::InSet(CharsetCode set, uint8_t byte) { return TableOf(set)[byte]; }

void GlyphMap::Update(const Designations& designations, const CharsetEnvironment& environment) {
  // The comparison needs the old environment, and the tables fetched below must be built with the
  // new one.
  if (environment != environment_) tables_.clear();
  environment_ = environment;
  std::copy_n(TableOf(designations.slots[designations.left]).begin(), kHighBit, glyphs_.begin());
  std::copy_n(TableOf(designations.slots[designations.right]).begin() + kHighBit, kHighBit, glyphs_.begin() + kHighBit);
  std::ranges::transform(glyphs_, direct_.begin(),
                         [](const Glyph& glyph) { return glyph.kind == Glyph::Kind::Direct; });
  // The end is exclusive, so DEL is not tested. One remapped printable, as in a national set,
  // turns the eight-byte scan off.
  printablesDirect_ = std::all_of(direct_.begin() + ' ', direct_.begin() + '\x7f', std::identity{});
}

}  // namespace terminal
