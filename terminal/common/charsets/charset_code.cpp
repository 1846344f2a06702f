/*
 * Answers questions about a character set from one constant table, whose rows give its layout, its
 * Windows font character set and its system code page. At compile time the rows are spread into an
 * array indexed by code, so the predicates are plain lookups that accept every CharsetCode value.
 * A row's position matters too: the first 55 rows stand at their value of the HostCharacterSet
 * setting, which HostCharsetCode reads forwards and NationalSetKeyboard backwards. A second table
 * leads from a Windows character set to a local set and a suitable host set, with the Ansi row as
 * fallback.
 */
#include "terminal/common/charsets/charset_code.h"

#include <algorithm>
#include <array>

namespace terminal {
namespace {

using enum CharsetCode;

// Where the characters lie: Upper94 fills 0xA1 to 0xFE, Upper96 0xA0 to 0xFF, and UpperHalf 0x80
// to 0xFF, over the C1 controls. SevenBit changes positions below 0x80. The two double-byte shapes
// differ in whether lead bytes also come from the C1 area.
enum class Shape : uint8_t { Upper94, Upper96, UpperHalf, SevenBit, DoubleByte, ShiftedDoubleByte };

struct CharsetRow {
  CharsetCode code;
  Shape shape;
  WinCharset font;
  // For Pc220Spanish and Pc437Turkish this is only the starting page, 437, over which the table
  // code lays a few other characters.
  uint16_t codePage;
};

// The host character sets in the order of their setting, then the sets that are no such choice.
constexpr CharsetRow kCharsets[] = {
    {DecSupplemental, Shape::Upper94, WinCharset::Ansi, 0},
    {IsoLatin1, Shape::Upper96, WinCharset::Ansi, 0},
    {Pc437, Shape::UpperHalf, WinCharset::Ansi, 437},
    {Pc850, Shape::UpperHalf, WinCharset::Ansi, 850},
    {HpRoman8, Shape::Upper94, WinCharset::Ansi, 0},
    {Pc852, Shape::UpperHalf, WinCharset::EastEurope, 852},
    {Pc855, Shape::UpperHalf, WinCharset::Cyrillic, 855},
    {Pc857, Shape::UpperHalf, WinCharset::Turkish, 857},
    {Pc860, Shape::UpperHalf, WinCharset::Ansi, 860},
    {Pc861, Shape::UpperHalf, WinCharset::Ansi, 861},
    {Pc863, Shape::UpperHalf, WinCharset::Ansi, 863},
    {Pc864, Shape::UpperHalf, WinCharset::Arabic, 864},
    {Pc865, Shape::UpperHalf, WinCharset::Ansi, 865},
    {Pc869, Shape::UpperHalf, WinCharset::Greek, 869},
    {IsoLatin2, Shape::Upper96, WinCharset::EastEurope, 28592},
    {IsoCyrillic, Shape::Upper96, WinCharset::Cyrillic, 28595},
    {IsoArabic, Shape::Upper96, WinCharset::Arabic, 28596},
    {IsoGreek, Shape::Upper96, WinCharset::Greek, 28597},
    {IsoHebrew, Shape::Upper96, WinCharset::Hebrew, 28598},
    {IsoTurkish, Shape::Upper96, WinCharset::Turkish, 28599},
    {ShiftJis, Shape::ShiftedDoubleByte, WinCharset::ShiftJis, 932},
    {Jis1990, Shape::DoubleByte, WinCharset::ShiftJis, 0},
    {Jis1983, Shape::DoubleByte, WinCharset::ShiftJis, 0},
    {Jis1978, Shape::DoubleByte, WinCharset::ShiftJis, 0},
    {DecKanji1983, Shape::DoubleByte, WinCharset::ShiftJis, 0},
    {DecKanji1978, Shape::DoubleByte, WinCharset::ShiftJis, 0},
    {EucKanji, Shape::DoubleByte, WinCharset::ShiftJis, 0},
    {Big5, Shape::ShiftedDoubleByte, WinCharset::Big5, 950},
    {Ccdc, Shape::ShiftedDoubleByte, WinCharset::Big5, 950},
    {GbChinese, Shape::DoubleByte, WinCharset::Gb2312, 936},
    {Korean, Shape::DoubleByte, WinCharset::Hangul, 949},
    {HpGreek, Shape::Upper94, WinCharset::Greek, 0},
    {DecGreek, Shape::Upper94, WinCharset::Greek, 0},
    {Pc437Greek, Shape::UpperHalf, WinCharset::Greek, 737},
    {YuAscii, Shape::SevenBit, WinCharset::EastEurope, 0},
    {Pc866, Shape::UpperHalf, WinCharset::Cyrillic, 866},
    {JisKatakana, Shape::Upper94, WinCharset::ShiftJis, 0},
    {NecKanji, Shape::DoubleByte, WinCharset::ShiftJis, 0},
    {Pc862, Shape::UpperHalf, WinCharset::Hebrew, 862},
    {HpHebrew, Shape::Upper94, WinCharset::Hebrew, 0},
    {DecHebrew, Shape::Upper94, WinCharset::Hebrew, 0},
    {Hebrew7Bit, Shape::SevenBit, WinCharset::Hebrew, 0},
    {DecCyrillic, Shape::Upper94, WinCharset::Cyrillic, 0},
    {HpTurkish, Shape::Upper94, WinCharset::Turkish, 0},
    {DecTurkish, Shape::Upper94, WinCharset::Turkish, 0},
    {Pc220Spanish, Shape::UpperHalf, WinCharset::Ansi, 437},
    {Pc437Turkish, Shape::UpperHalf, WinCharset::Turkish, 437},
    {ShiftedBig5, Shape::ShiftedDoubleByte, WinCharset::Big5, 950},
    {Thai988, Shape::Upper96, WinCharset::Thai, 874},
    {ThaiTiso, Shape::Upper96, WinCharset::Thai, 874},
    {ThaiKu, Shape::Upper96, WinCharset::Thai, 874},
    {ThaiPrime, Shape::Upper96, WinCharset::Thai, 874},
    {DgInternational, Shape::Upper94, WinCharset::Ansi, 0},
    {WindowsEastEurope, Shape::UpperHalf, WinCharset::EastEurope, 1250},
    {LatinGreek7, Shape::SevenBit, WinCharset::Greek, 0},

    {WindowsCyrillic, Shape::UpperHalf, WinCharset::Cyrillic, 1251},
    {WindowsLatin1, Shape::UpperHalf, WinCharset::Ansi, 1252},
    {WindowsGreek, Shape::UpperHalf, WinCharset::Greek, 1253},
    {WindowsTurkish, Shape::UpperHalf, WinCharset::Turkish, 1254},
    {WindowsHebrew, Shape::UpperHalf, WinCharset::Hebrew, 1255},
    {WindowsArabic, Shape::UpperHalf, WinCharset::Arabic, 1256},
    {WindowsThai, Shape::UpperHalf, WinCharset::Thai, 874},
    {JisRoman, Shape::SevenBit, WinCharset::ShiftJis, 0},
};

// Each of the 256 byte values gets a row, so RowOf needs no range check. A code that kCharsets
// does not list, such as Dutch or Technical, keeps the filler: seven-bit, Ansi font, no code page.
// Its code field then says Ascii, so that field does not identify the code that was looked up.
constexpr auto kRowOfCode = [] {
  std::array<CharsetRow, 256> rows{};
  rows.fill({Ascii, Shape::SevenBit, WinCharset::Ansi, 0});
  for (const CharsetRow& row : kCharsets) rows[static_cast<size_t>(row.code)] = row;
  return rows;
}();

const CharsetRow& RowOf(CharsetCode code) { return kRowOfCode[static_cast<size_t>(code)]; }

struct SystemRow {
  WinCharset font;
  CharsetCode local;
  CharsetCode host;
};

// The first row doubles as the fallback of SystemOf and so has to stay Ansi. Each host set must be
// among the first 55 rows of kCharsets, or NationalSetKeyboard would return a value outside the
// setting.
constexpr SystemRow kSystems[] = {
    {WinCharset::Ansi, WindowsLatin1, DecSupplemental},
    {WinCharset::ShiftJis, ShiftJis, DecKanji1983},
    {WinCharset::Hangul, Korean, Korean},
    {WinCharset::Gb2312, GbChinese, GbChinese},
    {WinCharset::Big5, Big5, Big5},
    {WinCharset::Greek, WindowsGreek, IsoGreek},
    {WinCharset::Turkish, WindowsTurkish, IsoTurkish},
    {WinCharset::Hebrew, WindowsHebrew, DecHebrew},
    {WinCharset::Cyrillic, WindowsCyrillic, IsoCyrillic},
    {WinCharset::Thai, WindowsThai, ThaiTiso},
    {WinCharset::EastEurope, WindowsEastEurope, IsoLatin2},
};

// Arabic and Oem have no row and get the Ansi one.
const SystemRow& SystemOf(WinCharset charset) {
  const auto row = std::ranges::find(kSystems, charset, &SystemRow::font);
  return row == std::end(kSystems) ? kSystems[0] : *row;
}

}  // namespace

CharsetCode HostCharsetCode(int hostCharset) {
  // The bound is the setting's count, not the table's size: 55 would be WindowsCyrillic, a row
  // that is no host choice, and is treated like -1.
  const bool known = hostCharset >= 0 && hostCharset < kHostCharsetCount;
  return kCharsets[known ? hostCharset : 0].code;
}

// Not reversible: IsoGreek and DecGreek both give Greek, which WinCharsetToCharsetCode turns into
// WindowsGreek.
WinCharset CharsetCodeToWinCharset(CharsetCode code) { return RowOf(code).font; }

CharsetCode WinCharsetToCharsetCode(WinCharset charset) {
  // Without this test Arabic, which kSystems lacks, would come out as WindowsLatin1.
  return charset == WinCharset::Arabic ? WindowsArabic : SystemOf(charset).local;
}

// The index of the proposed host set's row is the setting's value: ShiftJis leads to DecKanji1983,
// which is row 24. Arabic falls back to DecSupplemental and gives 0.
int NationalSetKeyboard(WinCharset charset) {
  const auto row = std::ranges::find(kCharsets, SystemOf(charset).host, &CharsetRow::code);
  return static_cast<int>(row - std::begin(kCharsets));
}

unsigned CodePageOf(CharsetCode code) { return RowOf(code).codePage; }

bool IsDoubleByte(WinCharset charset) {
  return charset == WinCharset::ShiftJis || charset == WinCharset::Hangul || charset == WinCharset::Gb2312 ||
         charset == WinCharset::Big5;
}

bool IsDoubleByte(CharsetCode code) {
  const Shape shape = RowOf(code).shape;
  return shape == Shape::DoubleByte || shape == Shape::ShiftedDoubleByte;
}

// Pc437 and ShiftJis answer yes; IsoLatin1 and EucKanji answer no, as 0x80 to 0x9F stay controls
// there.
bool UsesC1Area(CharsetCode code) {
  const Shape shape = RowOf(code).shape;
  return shape == Shape::UpperHalf || shape == Shape::ShiftedDoubleByte;
}

// Also true for codes with the filler row, SpecialGraphics for instance.
bool IsSevenBit(CharsetCode code) { return RowOf(code).shape == Shape::SevenBit; }

// Sets that reach into the C1 area count as well, so Pc437 answers yes although its shape is not
// Upper96.
bool HasNinetySixCharacters(CharsetCode code) { return RowOf(code).shape == Shape::Upper96 || UsesC1Area(code); }

}  // namespace terminal
