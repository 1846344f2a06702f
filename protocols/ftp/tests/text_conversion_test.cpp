#include "protocols/ftp/text_conversion.h"

#include <gtest/gtest.h>

#include <numeric>

namespace ftp {
namespace {

using Server = ServerCharacterSet;

// Byte by byte, which is the hardest way to cut a text.
std::string Convert(TextConverter converter, std::string_view text) {
  std::string out;
  for (const char c : text) out += converter.Convert({&c, 1}, false);
  return out.append(converter.Convert({}, true));
}

std::optional<CharacterTable> Latin1(unsigned) {
  CharacterTable table;
  std::iota(table.begin(), table.end(), u'\0');
  return table;
}

TEST(TextConversion, FormattingCharacters) {
  const struct {
    Direction direction;
    TextOptions options;
    const char* text;
    const char* expected;
  } cases[] = {
      {Direction::ToServer, {}, "a\nb\r\n\t\032x", "a\r\nb\r\n\t\032x"},
      {Direction::ToServer,
       {.spacesPerTab = 4, .tabsToSpaces = true, .readCtrlZ = true},
       "ab\tc\n\td\032e",
       "ab  c\r\n    d"},
      {Direction::FromServer, {.spacesPerTab = 4, .spacesToTabs = true}, "ab  cde f  ", "ab\tcde f  "},
      {Direction::FromServer, {.deleteTrailingSpaces = true, .writeCtrlZ = true}, "a b  \r\nc ", "a b\r\nc\032"},
  };
  for (const auto& row : cases) EXPECT_EQ(Convert({row.direction, row.options}, row.text), row.expected);
}

TEST(TextConversion, CharacterSetsGoBothWays) {
  const char* shiftJis = "\212\277\216\232a\266\336";
  const struct {
    CharacterSetOptions options;
    const char* here;
    const char* there;
  } cases[] = {
      {{.server = Server::HpRoman8}, "a\344\337", "a\314\336"},
      {{.server = Server::DecSupplemental}, "\377", "\375"},
      {{.server = Server::IsoLatin1, .national = NationalSet::German, .decNational = true}, "\304\337", "[~"},
      {{.server = Server::Euc}, shiftJis, "\264\301\273\372a\216\266\216\336"},
      {{.server = Server::Euc, .changeKatakana = true}, shiftJis, "\264\301\273\372a\245\254"},
      {{.server = Server::Jis1983, .changeKatakana = true}, shiftJis, "\033$B4A;z\033(Ba\033$B%,\033(B"},
  };
  for (const auto& row : cases) {
    const auto run = [&](Direction direction, const char* text) {
      return Convert({direction, {}, MakeCharacterSetFilter(direction, row.options, Latin1)}, text);
    };
    EXPECT_EQ(run(Direction::ToServer, row.here), row.there);
    EXPECT_EQ(run(Direction::FromServer, row.there), row.here);
  }
  for (const char* text : {shiftJis, cases[3].there}) {
    const CharacterSetOptions detecting{.server = Server::Jis1983, .detectKanji = true};
    EXPECT_EQ(Filtered(MakeCharacterSetFilter(Direction::FromServer, detecting, Latin1), text), shiftJis);
  }
}

}  // namespace
}  // namespace ftp
