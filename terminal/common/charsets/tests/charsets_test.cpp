#include <gtest/gtest.h>

#include "terminal/common/charsets/charset_tables.h"
#include "terminal/common/charsets/code_page.h"
#include "terminal/common/charsets/double_byte.h"
#include "terminal/common/charsets/national_sets.h"

namespace terminal {
namespace {

using enum CharsetCode;

TEST(NationalTables, ReplaceTheirPositionsInBothDirections) {
  const NationalTables german{NationalSetOfCode(German)};
  EXPECT_EQ(german.incoming['['], 0xC4);
  EXPECT_EQ(german.outgoing[0xC4], '[');
  EXPECT_EQ(german.outgoing['['], '[');
  EXPECT_EQ(german.outgoing[0xF9], 0);

  const NationalTables dutch{1};
  EXPECT_EQ(dutch.incoming['|'], 'f');
  EXPECT_EQ(dutch.outgoing['f'], 0);
  EXPECT_EQ(dutch.outgoing['|'], ']');
}

TEST(ByteTables, MapCharactersAndFallBackOnLookAlikes) {
  const struct {
    CharsetCode from, to;
    uint8_t byte, expected;
  } kCases[] = {
      {Pc437, WindowsLatin1, 0x84, 0xE4},           {Pc437, WindowsLatin1, 0xC4, '-'},
      {DecSupplemental, WindowsLatin1, 0xD7, 0x8C}, {WindowsLatin1, DecSupplemental, 0xFF, 0xFD},
      {HpRoman8, WindowsLatin1, 0xDE, 0xDF},        {DecCyrillic, WindowsCyrillic, 0xC1, 0xE0},
      {IsoLatin2, WindowsEastEurope, 0xA9, 0x8A},   {YuAscii, WindowsEastEurope, '{', 0x9A},
      {DecGreek, WindowsGreek, 0xF9, 0xF9},         {DgInternational, WindowsLatin1, 0xFC, 0xDF},
  };
  for (const auto& c : kCases) EXPECT_EQ(MakeByteTable(c.from, c.to)[c.byte], c.expected) << int{c.byte};
}

TEST(DoubleByte, EveryJisCodeMakesTheRoundTripThroughShiftJis) {
  const BytePair hiraganaA = *HostPairToLocal(EucKanji, {0xA4, 0xA2});
  const char bytes[] = {static_cast<char>(hiraganaA.lead), static_cast<char>(hiraganaA.trail)};
  EXPECT_EQ(DecodeCodePage(932, {bytes, 2}), u'あ');

  for (uint8_t lead = 0x21; lead <= 0x7E; ++lead) {
    for (uint8_t trail = 0x21; trail <= 0x7E; ++trail) {
      const BytePair host{lead, trail};
      ASSERT_EQ(LocalPairToHost(Jis1983, *HostPairToLocal(Jis1983, host)), host);
    }
  }
  EXPECT_FALSE(HostPairToLocal(EucKanji, {0xA4, '\r'}));
}

}  // namespace
}  // namespace terminal
