// The character sets that the terminal knows, by the code that settings and documents keep, and
// their relation to the HostCharacterSet setting and to the character sets of Windows fonts.
#pragma once

#include <cstdint>

namespace terminal {

enum class CharsetCode : uint8_t {
  Ascii = 0,
  National = 1,  // the set that the NationalReplacementSet setting names
  SpecialGraphics = 2,
  Technical = 3,
  SoftFont = 4,
  DecSupplemental = 5,
  HpRoman8 = 6,
  Dutch = 7,
  Finnish = 8,
  French = 9,
  Canadian = 10,
  German = 11,
  Italian = 12,
  Norwegian = 13,
  Portuguese = 14,
  IsoLatin1 = 15,
  IsoLatin2 = 16,
  JisRoman = 17,
  IsoCyrillic = 19,
  IsoArabic = 20,
  IsoGreek = 21,
  IsoHebrew = 22,
  IsoTurkish = 23,
  WindowsEastEurope = 24,
  WindowsCyrillic = 25,
  WindowsLatin1 = 26,
  WindowsGreek = 27,
  WindowsTurkish = 28,
  WindowsHebrew = 29,
  WindowsArabic = 30,
  Pc437 = 31,
  Pc850 = 32,
  Pc852 = 33,
  Pc855 = 34,
  Pc857 = 35,
  Pc860 = 36,
  Pc861 = 37,
  Pc863 = 38,
  Pc864 = 39,
  Pc865 = 40,
  Pc869 = 41,
  Spanish = 42,
  Swedish = 43,
  Swiss = 44,
  British = 45,
  ShiftJis = 51,
  Jis1990 = 52,
  Jis1983 = 53,
  Jis1978 = 54,
  DecKanji1983 = 55,
  DecKanji1978 = 56,
  EucKanji = 57,
  JisKatakana = 58,
  Big5 = 59,
  Ccdc = 60,
  GbChinese = 61,
  Korean = 62,
  DecGreek = 63,
  HpGreek = 64,
  Pc437Greek = 65,
  YuAscii = 66,
  Pc866 = 67,
  Pc862 = 68,
  NecKanji = 73,
  Hebrew7Bit = 74,
  HpHebrew = 75,
  DecHebrew = 76,
  ShiftedBig5 = 77,
  Pc437Turkish = 78,
  HpTurkish = 79,
  DecTurkish = 80,
  DecCyrillic = 81,
  Pc220Spanish = 82,
  Thai988 = 85,
  ThaiTiso = 86,
  ThaiKu = 87,
  ThaiPrime = 88,
  WindowsThai = 89,
  DgInternational = 90,
  LatinGreek7 = 91,
};

inline constexpr int kCharsetCodeCount = 92;
inline constexpr int kHostCharsetCount = 55;

// The lfCharSet values of Windows fonts.
enum class WinCharset : uint8_t {
  Ansi = 0,
  ShiftJis = 128,
  Hangul = 129,
  Gb2312 = 134,
  Big5 = 136,
  Greek = 161,
  Turkish = 162,
  Hebrew = 177,
  Arabic = 178,
  Cyrillic = 204,
  Thai = 222,
  EastEurope = 238,
  Oem = 255,
};

// The code of a value of the HostCharacterSet setting; DEC Supplemental for a value out of range.
CharsetCode HostCharsetCode(int hostCharset);

WinCharset CharsetCodeToWinCharset(CharsetCode code);
CharsetCode WinCharsetToCharsetCode(WinCharset charset);

// The value of the HostCharacterSet setting that suits a system with this Windows character set.
int NationalSetKeyboard(WinCharset charset);

// The system code page that holds the set, or 0.
unsigned CodePageOf(CharsetCode code);

bool IsDoubleByte(WinCharset charset);
bool IsDoubleByte(CharsetCode code);

// Whether the set has graphic characters where ISO 2022 has the C1 controls.
bool UsesC1Area(CharsetCode code);

// Whether the set replaces ASCII instead of supplementing it.
bool IsSevenBit(CharsetCode code);

// Whether the positions 0x20 and 0x7F of the set are graphic characters too.
bool HasNinetySixCharacters(CharsetCode code);

}  // namespace terminal
