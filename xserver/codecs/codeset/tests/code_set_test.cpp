/*
 * Checks the conversion and guessing of Japanese code sets against fixed byte strings and against
 * the C library's iconv. Convert hands kHostCodePages to ConvertCodeSet, so the code page lookups
 * behind these conversions are answered by iconv as well. The expected strings therefore hold only
 * where the host's iconv has the same vendor characters.
 */
#include <gtest/gtest.h>

#include "xserver/codecs/codeset/shift_jis.h"
#include "xserver/codecs/codeset/tests/host_code_pages.h"

namespace testing {
namespace {

using namespace xserver;
using enum CodeSet;

std::string Convert(std::string_view text, CodeSet from, CodeSet to) {
  return ConvertCodeSet(text, from, to, kHostCodePages);
}

// Tries each code of rows 0xA1..0xF4 and cells 0xA1..0xFE and keeps those that iconv can turn into
// SHIFT_JIS. Unassigned cells come back empty and drop out; a single one left in would make the
// conversion of the whole string fail.
std::string EveryKanjiInEuc() {
  std::string text;
  for (unsigned row = 0xA1; row <= 0xF4; ++row) {
    for (unsigned cell = 0xA1; cell <= 0xFE; ++cell) {
      if (!Iconv(TwoBytes(row << 8 | cell), "EUC-JP", "SHIFT_JIS").empty()) text += TwoBytes(row << 8 | cell);
    }
  }
  return text;
}

TEST(CodeSets, EveryKanjiConvertsAsTheCLibraryHasIt) {
  // ASCII on both sides of the kanji makes the ISO-2022-JP form switch into the kanji set and back
  // again.
  const std::string euc = "a" + EveryKanjiInEuc() + "z\n";
  // Guards against a thin sample: if iconv knew few kanji, the comparisons below would pass and
  // prove little.
  ASSERT_GT(euc.size(), 2 * 6800);
  const std::string shiftJis = Iconv(euc, "EUC-JP", "SHIFT_JIS");
  // Compared within EXPECT_TRUE, so that a mismatch does not print two strings of over 13600
  // bytes.
  EXPECT_TRUE(Convert(euc, EucJp, ShiftJis) == shiftJis);
  EXPECT_TRUE(Convert(shiftJis, ShiftJis, EucJp) == euc);
  EXPECT_TRUE(Convert(Iconv(euc, "EUC-JP", "ISO-2022-JP"), Jis1983, ShiftJis) == shiftJis);
}

TEST(CodeSets, TextSurvivesEveryCodeSetThatCanBeWritten) {
  const std::string text = "Tokyo \x93\x8C\x8B\x9E\r\n\xB1\xB2 \x82\xA0\x88\xB1.";
  for (const CodeSet other : {EucJp, CompoundText, Jis1978, Jis1983, Jis1990, DecKanji, DecKanji1978, DecKanji1983})
    EXPECT_EQ(Convert(Convert(text, ShiftJis, other), other, ShiftJis), text) << std::hex << static_cast<int>(other);
}

TEST(CodeSets, DesignationsAndVendorCharacters) {
  // The character 0x82A0 is 0x2422 in JIS, the bytes $ and ", and 0xA4A2 in EUC, where both have
  // bit 7 set.
  const struct {
    std::string text;
    CodeSet from;
    CodeSet to;
    // Literals are split where a hex escape would otherwise take in the next character, as a, E
    // and 1 are hex digits too.
    std::string expected;
  } cases[] = {
      {"", ShiftJis, Jis1983, ""},
      {"\x82\xA0", ShiftJis, Jis1983, "\x1B$B$\"\x1B(J"},
      {"a", ShiftJis, Jis1983, "\x1B(Ja"},
      {"\x82\xA0\r\n", ShiftJis, Jis1983, "\x1B$B$\"\x1B(J\r\n"},
      {"\xB1", ShiftJis, EucJp, "\x8E\xB1"},
      {"\x1B$)B\xA4\xA2", CompoundText, ShiftJis, "\x82\xA0"},
      {"\x1B$@\x30\x33", Jis1978, EucJp, "\xF2\xCD"},  // exchanged in 1983
      {"\x1BK$\"\x1BHa", NecJis, ShiftJis,
       "\x82\xA0"
       "a"},
      {"\xFA\x5C", ShiftJis, EucJp, "\x8F\xD4\xE3"},
      {"\x8F\xD4\xE3", EucJp, ShiftJis, "\xFA\x5C"},
      {"\x1B[1;31ma", ShiftJis, EucJp, "\x1B[1;31ma"},
      {std::string("a\0b", 3), ShiftJis, EucJp, "a"},
      {"a\x1B*", ShiftJis, EucJp, "a\x1B[2J\x1B[H"},  // the screen clear of old hosts
      {"\x1B[?59h\xB0\xA1", CompoundText, ShiftJis, "\x1B[?59h\x88\x9F"},
      {std::string("\x1B[") + std::string(600, '1') + "m", ShiftJis, EucJp,
       std::string("\x1B[") + std::string(600, '1') + "m"},
      {"\x85", EucJp, ShiftJis,
       "\x1B"
       "E"},
      {"\x82\xA0", ShiftJis, CompoundText, "\x1B$)B\xA4\xA2"},
      {"\x82\xA0", ShiftJis, Jis1990, "\x1B&@\x1B$B$\"\x1B(J"},
      {"\x82\xA0", ShiftJis, Jis1978, "\x1B$@$\"\x1B(H"},
      {"\xB1", ShiftJis, Jis1983,
       "\x1B)I\x0E"
       "1\x0F"},
      {"\x0E"
       "1",
       Jis7, ShiftJis, "\xB1"},
      {"\x1B$B$", Jis1983, ShiftJis, "$"},
  };
  for (const auto& [text, from, to, expected] : cases)
    EXPECT_EQ(Convert(text, from, to), expected) << PrintToString(text);
}

TEST(CodeSets, RowAndCellArithmeticIsReversible) {
  // Only the low 16 bits are converted; the upper 0x1234 is carried through.
  EXPECT_EQ(JisToSjis(0x12342422), 0x123482A0);
  // Several of these sit at seams of Shift JIS: 0x215F and 0x2160 lie on either side of the unused
  // second byte 0x7F, 0x5E7E and 0x5F21 on either side of the jump from first byte 0x9F to 0xE0.
  for (const uint32_t jis : {0x2121, 0x215F, 0x2160, 0x227E, 0x5E7E, 0x5F21, 0x7426, 0xA121})
    EXPECT_EQ(SjisToJis(JisToSjis(jis)), jis);
  // The four are a, the pair 0x82A0, the one-byte katakana 0xB1 and a first byte cut off at the
  // end.
  EXPECT_EQ(CountDbcsChars("a\x82\xA0\xB1\x82"), 4);
}

TEST(CodeSets, Guessing) {
  // 0xA4A2 is one EUC character or two one-byte katakana, so the configured set decides. 0xFE
  // cannot be a second byte in Shift JIS, which settles on EUC, and a lone 0xB1 cannot be EUC.
  const struct {
    std::string text;
    CodeSet configured;
    CodeSet expected;
  } cases[] = {
      {"\x82\xA0", Unset, Unset},       {"", EucJp, NotJapanese},          {"plain", EucJp, NotJapanese},
      {"\x82\xA0", EucJp, ShiftJis},    {"\x1B$B$\"\x82", EucJp, Jis1983}, {"\x1B$)B\xA4\xA2", ShiftJis, CompoundText},
      {"\xA4\xA2", ShiftJis, ShiftJis}, {"\xA4\xA2", DecKanji, DecKanji},  {"\xA4\xA2", Jis1983, EucOrShiftJis},
      {"\xE0\xFE", ShiftJis, EucJp},    {"a\xB1", EucJp, ShiftJis},
  };
  for (const auto& [text, configured, expected] : cases)
    EXPECT_EQ(GuessJapaneseCodeSet(text, configured), expected) << PrintToString(text);
}

// A vendor character goes out in the kanji column like any other, both bytes with bit 7 set.
TEST(CodeSets, DecKanjiWritesVendorCharactersAsKanji) {
  EXPECT_EQ(Convert("\xFA\x5C", ShiftJis, DecKanji1983), "\xC0\xBD");
  EXPECT_EQ(Convert("\xFA\x5C", ShiftJis, DecKanji1978), "\xC0\xBD");
}

}  // namespace
}  // namespace testing
