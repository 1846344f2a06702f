/*
 * Checks the text helpers and the password scrambler against fixed inputs and results. Several
 * cases sit right at a boundary, such as a lead byte at the end of a text or a path with exactly
 * three backslashes, where a small change in the code would show first.
 */
#include "terminal/common/text.h"

#include <gtest/gtest.h>

#include "terminal/common/scrambler.h"

namespace terminal {
namespace {

// The lead bytes of the Japanese code page.
bool IsShiftJisLead(unsigned char byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

// In the fourth case 0x95 is a lead byte, so the backslash after it belongs to the same character
// and the cut falls at the second backslash.
TEST(TerminalText, TruncatesAtTheFirstWholeCharacter) {
  const struct {
    std::string_view text;
    char character;
    std::string_view expected;
  } cases[] = {
      {"name;1", ';', "name"},       {"none", ';', "none"},   {"", ';', ""},
      {"\x95\\\\x", '\\', "\x95\\"},                           // the trail byte is the character itself
      {"\x82{{a", '{', "\x82{"},     {"a\x82", ';', "a\x82"},  // a lead byte without its trail byte at the end
  };
  for (const auto& [text, character, expected] : cases) {
    EXPECT_EQ(TruncateAtChar(text, character, IsShiftJisLead), expected) << text;
  }
  // Without a predicate each byte stands for itself, so the cut falls at the first brace.
  EXPECT_EQ(TruncateAtChar("\x82{{a", '{'), "\x82");
}

TEST(TerminalText, EscapesBytesForTheCommandLanguage) {
  // The raw string needs its own delimiter because the expected text contains a closing
  // parenthesis followed by a quote. Only the dollar sign before a digit is doubled; the one
  // before x stays single.
  EXPECT_EQ(EscapeControlChars("a\r\x7F\xC8\"$1$x^\\", '\\'), R"-(a^M^(127)^(200)""$$1$x\^\\)-");
}

TEST(TerminalText, EscapesCharactersForBasic) {
  EXPECT_EQ(EscapeCharC('\n', false), "\\n");
  EXPECT_EQ(EscapeCharC('\x1B', false), "\\033");
  EXPECT_EQ(EscapeCharC('"', false), "\\\"");
  EXPECT_EQ(EscapeCharC('"', true), "\\x022");
  EXPECT_EQ(EscapeCharC('\x1B', true), "\\x01B");
}

TEST(TerminalText, FormatsTimesAndPaths) {
  EXPECT_EQ(FormatElapsed(65), "01:05");
  EXPECT_EQ(FormatElapsed(3725), "1:02:05");
  // Three backslashes are still left alone; the fourth in the next path causes the shortening.
  EXPECT_EQ(AbbreviatePath(R"(C:\a\b\c.txt)"), R"(C:\a\b\c.txt)");
  EXPECT_EQ(AbbreviatePath(R"(C:\a\b\c\d.txt)"), R"(C:\...\d.txt)");
}

// An empty optional marks a pattern that cannot be used, as distinct from a name that does not
// match: here an unclosed bracket and a pattern of 33 characters.
TEST(TerminalText, MatchesWildcards) {
  const struct {
    const char* pattern;
    const char* name;
    std::optional<bool> matches;
  } cases[] = {{"*-SIZE", "FONT-SIZE", true}, {"*-SIZE", "FONT-SIZES", false}, {"B?UD", "BAUD", true},
               {"[A-C]*", "BELL", true},      {"[!A-C]*", "BELL", false},      {"*", "", true},
               {"[AB", "A", std::nullopt}};
  for (const auto& [pattern, name, matches] : cases) EXPECT_EQ(MatchWildcardPattern(pattern, name), matches) << pattern;
  EXPECT_EQ(MatchWildcardPattern(std::string(33, '?'), "x"), std::nullopt);
}

TEST(Scrambler, HidesPasswordsAndGivesThemBack) {
  const std::string stored = ScrambleSessionPassword("open sesame");
  EXPECT_EQ(stored.find("sesame"), stored.npos);
  EXPECT_EQ(UnscrambleSessionPassword(stored), "open sesame");
  // A text that was not scrambled comes back unchanged.
  EXPECT_EQ(UnscrambleSessionPassword("plain"), "plain");
  EXPECT_EQ(DigestPassphrase("ab").size(), 10);
  // The same letters in another order must give another digest.
  EXPECT_NE(DigestPassphrase("ab"), DigestPassphrase("ba"));
}

}  // namespace
}  // namespace terminal
