/*
 * Holds the conversion tables for one choice of character sets and applies them to strings, single
 * bytes and cells. BuildCharsetTranslationTables fills all of them together and has to run again
 * when a set changes; the other methods only read. Cells are decoded by class, since the same byte
 * means different characters in different classes.
 */
#include "terminal/engine/state/translation.h"

#include <algorithm>
#include <numeric>

#include "terminal/common/charsets/code_page.h"
#include "terminal/common/charsets/double_byte.h"
#include "terminal/engine/ascii.h"

namespace terminal {
namespace {

constexpr char16_t kErrorGlyph = u'¿';

std::string Translate(std::string_view text, const ByteTable& table) {
  std::string result{text};
  for (char& c : result) c = static_cast<char>(table[static_cast<uint8_t>(c)]);
  return result;
}

char16_t ControlPicture(uint8_t control) {
  constexpr char16_t kFirstPicture = u'␀';
  if (control == ascii::kSub) return kErrorGlyph;
  // C1 codes share the pictures of the C0 codes 32 apart, as 0x85 does with 0x05. DEL is handled
  // apart because 0x7F % 32 would give the picture for 0x1F.
  return control == ascii::kDel ? u'␡' : static_cast<char16_t>(kFirstPicture + control % ' ');
}

char16_t GraphicsGlyph(uint8_t character) {
  // The soft font has no Unicode equivalent here, so its cells read as blanks.
  if (character >= ascii::kHighBit) return u' ';
  if (character < ' ') return UnicodeTableOf(CharsetCode::SpecialGraphics)[kFirstSpecialGraphic + character];
  return UnicodeTableOf(CharsetCode::Technical)[character];
}

}  // namespace

void Translation::BuildCharsetTranslationTables(const Sets& sets) {
  sets_ = sets;
  national_ = NationalTables{sets.nationalSet};
  // Converting byte by byte would break up double-byte characters, so both tables map each byte to
  // itself.
  if (sets.doubleByte) {
    std::iota(toHost_.begin(), toHost_.end(), uint8_t{0});
    toLocal_ = toHost_;
  } else {
    toHost_ = MakeByteTable(sets.local, sets.host);
    toLocal_ = MakeByteTable(sets.host, sets.local);
  }
  hostGlyphs_ = UnicodeTableOf(sets.host);
  // These entries replace what the host's table has for the control codes, so they must follow the
  // assignment above.
  for (uint8_t control = 0; control < ' '; ++control) hostGlyphs_[control] = PcControlGlyph(control);
  hostGlyphs_[ascii::kDel] = PcControlGlyph(ascii::kDel);
}

std::string Translation::TranslateLocalToHost(std::string_view text) const { return Translate(text, toHost_); }
std::string Translation::TranslateHostToLocal(std::string_view text) const { return Translate(text, toLocal_); }

uint8_t Translation::TranslateCharacter(uint8_t byte) const {
  const uint8_t code = TranslateOutgoingByte(byte);
  return code != 0 ? code : byte;
}

uint8_t Translation::TranslateIncomingByte(uint8_t byte) const {
  // National sets replace only 7-bit codes, so bytes from 0x80 up pass unchanged.
  return sets_.nationalActive && byte < ascii::kHighBit ? national_.incoming[byte] : byte;
}

bool Translation::IsDbcsLeadByte(uint8_t byte) const { return sets_.doubleByte && IsLeadByte(sets_.local, byte); }

char Translation::MapCellCharForText(Cell cell) const {
  uint8_t local = cell.character;
  switch (cell.Class()) {
    case CellClass::Host:
      // A control code in a host cell becomes 0 and so ends up as a space, which keeps control
      // characters out of copied text.
      local = ascii::IsC0(local) ? 0 : toLocal_[local];
      break;
    case CellClass::Katakana:
    case CellClass::LeadHalf:
    case CellClass::TrailHalf:
      break;
    default:
      // The remaining classes have no byte table to the local set, so they go by way of Unicode. A
      // character that the local set lacks encodes to 0 and becomes a space.
      local = EncodeCharacter(sets_.local, CellToUnicode(cell));
  }
  return local == 0 ? ' ' : static_cast<char>(local);
}

char16_t Translation::CellToUnicode(Cell cell) const {
  char16_t glyph = u' ';
  switch (cell.Class()) {
    case CellClass::Host:
      glyph = hostGlyphs_[cell.character];
      break;
    case CellClass::Latin1:
      glyph = UnicodeTableOf(CharsetCode::WindowsLatin1)[cell.character];
      break;
    case CellClass::Graphics:
      glyph = GraphicsGlyph(cell.character);
      break;
    case CellClass::Katakana:
      glyph = UnicodeTableOf(CharsetCode::JisKatakana)[cell.character];
      break;
    case CellClass::Control:
      glyph = ControlPicture(cell.character);
      break;
    default:
      break;
  }
  // A zero table entry means that the position has no character, which shows as the error glyph.
  // Classes without a case keep the blank.
  return glyph != 0 ? glyph : kErrorGlyph;
}

char16_t Translation::PairToUnicode(Cell lead, Cell trail) const {
  const char bytes[] = {static_cast<char>(lead.character), static_cast<char>(trail.character)};
  // The code page belongs to the set that the host's Windows charset maps back to, which need not
  // be the host's set itself.
  const CharsetCode local = WinCharsetToCharsetCode(CharsetCodeToWinCharset(sets_.host));
  const char16_t glyph = DecodeCodePage(CodePageOf(local), {bytes, sizeof bytes});
  return glyph != 0 ? glyph : u'□';
}

}  // namespace terminal
