/*
 * Builds, on first request for a character set, a table of the Unicode character behind each byte,
 * and derives byte-to-byte conversion from such tables. BuildTable takes a starting table from
 * BaseTable, which draws on another set's finished table, a code page, a national set or plain
 * ASCII, and lays the patches over it. UnicodeTableOf keeps the result, and a derived set calls
 * back into it for its base. EncodeCharacter searches a table in reverse, and MakeByteTable does
 * so for each byte of a source set. The cache has no lock, so callers must share one thread.
 */
#include "terminal/common/charsets/charset_tables.h"

#include <algorithm>
#include <memory>
#include <numeric>
#include <string_view>

#include "terminal/common/charsets/code_page.h"
#include "terminal/common/charsets/national_sets.h"

namespace terminal {
namespace {

using enum CharsetCode;

constexpr int kUpperHalf = 0x80;
constexpr int kUpperGraphics = 0xA0;
// Marks an empty position in the patches only; BuildTable turns it into the 0 that the finished
// tables use.
constexpr char16_t kEmpty = u'\uFFFD';

// Characters laid over a set from a position on; U+FFFD empties a position.
struct Patch {
  CharsetCode code;
  // The byte that gets the first character; the others follow one by one. SpecialGraphics starts
  // at 0x5F, so 0x71 gets the character at index 18, the line ─. Start plus length must not exceed
  // 256, because the copy checks no bounds.
  uint8_t first;
  std::u16string_view characters;
};

// The set from which a set without a code page starts.
struct Derivation {
  CharsetCode code;
  CharsetCode base;
};

// Chains work: DecGreek starts from DecSupplemental, which starts from IsoLatin1, each with its
// own patches applied. A cycle would recurse without end.
constexpr Derivation kDerivations[] = {
    {DecSupplemental, IsoLatin1}, {DecGreek, DecSupplemental}, {DecTurkish, DecSupplemental},
    {DecHebrew, DecSupplemental}, {HpTurkish, HpRoman8},
};

constexpr std::u16string_view kHebrewLetters = u"אבגדהוזחטיךכלםמןנסעףפץצקרשת";

// Patches of one set apply in this order, so a later one wins where two overlap. Positions that no
// patch covers keep the base's character: DecTurkish needs just six letters, put where
// DecSupplemental has emptied the position.
constexpr Patch kPatches[] = {
    {SpecialGraphics, 0x5F, u" ◆▒␉␌␍␊°±␤␋┘┐┌└┼⎺⎻─⎼⎽├┤┴┬│≤≥π≠£·"},
    {Technical, 0x21, u"√┌─⌠⌡│⎡⎣⎤⎦⎛⎝⎞⎠⎨⎬⌜⌞╲╱⌝⌟›\uFFFD\uFFFD\uFFFD\uFFFD≤≠≥∫"},
    {Technical, 0x40, u"∴∝∞÷Δ∇ΦΓ∼≃Θ×Λ⇔⇒≡ΠΨ\uFFFDΣ\uFFFD\uFFFD√ΩΞΥ⊂⊃∩∪∧∨"},
    {Technical, 0x60, u"¬αβχδεφγηιθκλ\uFFFDν∂πψρστ\uFFFDƒωξυζ←↑→↓"},
    {DecSupplemental, 0xA4, u"\uFFFD¥\uFFFD§¤©ª«\uFFFD\uFFFD\uFFFD\uFFFD°±²³\uFFFDµ¶·\uFFFD¹º»¼½\uFFFD"},
    {DecSupplemental, 0xD0, u"\uFFFDÑÒÓÔÕÖŒØÙÚÛÜŸ\uFFFD"},
    {DecSupplemental, 0xF0, u"\uFFFDñòóôõöœøùúûüÿ\uFFFD\uFFFD"},
    {HpRoman8, 0xA0, u"\u00A0ÀÂÈÊËÎÏ´ˋˆ¨˜ÙÛ₤¯Ýý°ÇçÑñ¡¿¤£¥§ƒ¢"},
    {HpRoman8, 0xC0, u"âêôûáéóúàèòùäëöüÅîØÆåíøæÄìÖÜÉïßÔ"},
    {HpRoman8, 0xE0, u"ÁÃãÐðÍÌÓÒÕõŠšÚŸÿÞþ·µ¶¾—¼½ªº«■»±"},
    {HpTurkish, 0xA1, u"ÇĞ"},
    {HpTurkish, 0xDB, u"İÖŞÜ"},
    {HpTurkish, 0xE0, u"çğ"},
    {HpTurkish, 0xFB, u"ıöşü"},
    {DecTurkish, 0xAE, u"İ"},
    {DecTurkish, 0xBE, u"ı"},
    {DecTurkish, 0xD0, u"Ğ"},
    {DecTurkish, 0xDE, u"Ş"},
    {DecTurkish, 0xF0, u"ğ"},
    {DecTurkish, 0xFE, u"ş"},
    {Pc437Turkish, 0x8D, u"ı"},
    {Pc437Turkish, 0x98, u"İ"},
    {Pc437Turkish, 0x9E, u"Şş"},
    {Pc437Turkish, 0xA6, u"Ğğ"},
    {Pc220Spanish, 0x86, u"À"},
    {Pc220Spanish, 0x8F, u"ÈÉÍÓ"},
    {Pc220Spanish, 0x98, u"Á"},
    {Pc220Spanish, 0x9B, u"Ú£Ò₧Ï"},
    {DecGreek, 0xC0, u"ϊΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟ\uFFFDΠΡΣΤΥΦΧΨΩάέήί\uFFFDό"},
    {DecGreek, 0xE0, u"ϋαβγδεζηθικλμνξο\uFFFDπρστυφχψωςύώ΄"},
    {HpGreek, 0xBC, u"ϊ\uFFFDϋ\uFFFD\uFFFDΑΒΓΔΕΖΗΘΙ\uFFFDΚΛΜΝΞΟΠΡΣΤΥΦ\uFFFDΧΨΩάήό"},
    {HpGreek, 0xE0, u"ύαβγδεζηθι\uFFFDκλμνξοπρστυφςχψωέίώ´"},
    {LatinGreek7, 0x61, u"ΑΒΨΔΕΦΓΗΙΞΚΛΜΝΟΠ\uFFFDΡΣΤΘΩ·ΧΥΖ"},
    {YuAscii, 0x40, u"Ž"},
    {YuAscii, 0x5B, u"ŠĐĆČ_ž"},
    {YuAscii, 0x7B, u"šđćč"},
    {DecHebrew, 0xE0, kHebrewLetters},
    {HpHebrew, 0xE0, kHebrewLetters},
    {Hebrew7Bit, 0x60, kHebrewLetters},
    {DecCyrillic, 0xC0, u"юабцдефгхийклмнопярстужвьызшэщчъЮАБЦДЕФГХИЙКЛМНОПЯРСТУЖВЬЫЗШЭЩЧ"},
    {DgInternational, 0xA1, u"¬½µ²³¤¢£ªº¡¿©®‡»«¶™ƒ¥±≤≥·`§°¨´↑"},
    {DgInternational, 0xC0, u"ÁÀÂÄÃÅÆÇÉÈÊËÍÌÎÏÑÓÒÔÖÕØŒÚÙÛÜ\uFFFDŸ"},
    {DgInternational, 0xE0, u"áàâäãåæçéèêëíìîïñóòôöõøœúùûüßÿ"},
    {JisRoman, 0x5C, u"¥"},
    {JisRoman, 0x7E, u"¯"},
};

// Bytes 0xA1 to 0xDF become U+FF61 to U+FF9F, the half-width katakana in the same order.
void FillKatakana(UnicodeTable& table) {
  constexpr int kFirst = 0xA1;
  constexpr int kLast = 0xDF;
  std::iota(&table[kFirst], &table[kLast + 1], u'\uFF61');
}

void FillFromCodePage(UnicodeTable& table, unsigned codePage) {
  for (int byte = kUpperHalf; byte < 256; ++byte) {
    const char text = static_cast<char>(byte);
    const char16_t character = DecodeCodePage(codePage, {&text, 1});
    // A value below 0xA0 is no upper graphic: it is 0 for a byte that the page lacks, or a
    // control, as when an ISO 8859 page decodes 0x85 to U+0085. Both become empty positions.
    table[byte] = character < kUpperGraphics ? 0 : character;
  }
}

UnicodeTable BaseTable(CharsetCode code) {
  const auto derivation = std::ranges::find(kDerivations, code, &Derivation::code);
  if (derivation != std::end(kDerivations)) return UnicodeTableOf(derivation->base);

  UnicodeTable table{};
  std::iota(table.begin(), table.begin() + kUpperHalf, u'\0');
  // IsoLatin1 has no code page in its row, and needs none: from 0xA0 on its bytes equal their
  // Unicode values.
  if (code == IsoLatin1) {
    std::iota(table.begin() + kUpperGraphics, table.end(), char16_t{kUpperGraphics});
  } else if (CharsetCodeToWinCharset(code) == WinCharset::ShiftJis) {
    // Reached by each set with the Japanese font, JisRoman and the kanji sets included.
    FillKatakana(table);
  } else if (CodePageOf(code) != 0 && !IsDoubleByte(code)) {
    // Double-byte sets are kept out because their upper bytes are halves of characters; the
    // Chinese and Korean ones therefore list ASCII alone.
    FillFromCodePage(table, CodePageOf(code));
  } else if (const int set = NationalSetOfCode(code)) {
    std::ranges::copy(NationalTables{set}.incoming, table.begin());
  }
  return table;
}

UnicodeTable BuildTable(CharsetCode code) {
  UnicodeTable table = BaseTable(code);
  for (const Patch& patch : kPatches) {
    if (patch.code != code) continue;
    std::ranges::replace_copy(patch.characters, &table[patch.first], kEmpty, u'\0');
  }
  return table;
}

// The lines must be tested before the range from ─ to ╬, which contains them; otherwise ─ would
// become + instead of -. Junctions such as ┼ are left for the range.
uint8_t AsciiLookAlike(char16_t character) {
  constexpr std::u16string_view kHorizontal = u"─━═⎺⎻⎼⎽—";
  constexpr std::u16string_view kVertical = u"│┃║";
  if (kHorizontal.find(character) != kHorizontal.npos) return '-';
  if (kVertical.find(character) != kVertical.npos) return '|';
  if (character >= u'─' && character <= u'╬') return '+';
  if (character >= u'▀' && character <= u'◆') return '#';
  if (character == u'≤') return '<';
  return character == u'≥' ? '>' : 0;
}

}  // namespace

const UnicodeTable& UnicodeTableOf(CharsetCode code) {
  // Tables are held by pointer and are not replaced once built, so a returned reference stays
  // valid. Building a derived set re-enters this function and fills another slot of the fixed
  // array, which leaves the reference to this slot intact.
  static std::array<std::unique_ptr<UnicodeTable>, 256> tables;
  auto& table = tables[static_cast<size_t>(code)];
  if (!table) table = std::make_unique<UnicodeTable>(BuildTable(code));
  return *table;
}

uint8_t EncodeCharacter(CharsetCode code, char16_t character) {
  const UnicodeTable& table = UnicodeTableOf(code);
  // A character that sits at its own value is taken there, which settles plain ASCII without a
  // search.
  if (character < table.size() && table[character] == character) return static_cast<uint8_t>(character);
  // The first match wins: √ stands twice in Technical and gets 0x21, not 0x56.
  const auto found = std::ranges::find(table, character);
  return found == table.end() ? AsciiLookAlike(character) : static_cast<uint8_t>(found - table.begin());
}

// From Pc437 to DecSupplemental, 0x81 (ü) becomes 0xFC, and 0xC4 (─) becomes 0x2D, its look-alike.
ByteTable MakeByteTable(CharsetCode from, CharsetCode to) {
  ByteTable result;
  const UnicodeTable& source = UnicodeTableOf(from);
  for (size_t byte = 0; byte < result.size(); ++byte) {
    const uint8_t mapped = EncodeCharacter(to, source[byte]);
    result[byte] = mapped != 0 ? mapped : static_cast<uint8_t>(byte);
  }
  return result;
}

char16_t PcControlGlyph(uint8_t byte) {
  constexpr std::u16string_view kGlyphs = u" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼";
  // Byte 0x1B gives ←. Each byte from 32 up yields ⌂, so callers must sort out ordinary characters
  // first.
  return byte < kGlyphs.size() ? kGlyphs[byte] : u'⌂';
}

}  // namespace terminal
