/*
 * Pins down the parsing of time texts and escape sequences and the byte-by-byte search for a
 * string in host output. The tables mix accepted and refused texts, and a refused one gives an
 * empty optional.
 */
#include "terminal/automation/object/argument_text.h"

#include <gtest/gtest.h>

#include "terminal/automation/object/host_matcher.h"

namespace terminal::automation {
namespace {

TEST(TimeText, FieldsCountFromTheRight) {
  // Results are in milliseconds: 12:34:56.78 is 43200 + 2040 + 56 seconds and 780 more
  // milliseconds.
  const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
      {"30", 30000}, {"1:30", 90000},           {"1:00:00", 3600000}, {"2.5", 2500}, {"0.25", 250},     {"", 0},
      {"100", {}},   {"1:2:3:4", {}},           {"1.5:00", {}},       {"1.2.3", {}}, {"1:30.5", 90500}, {"a", {}},
      {".5", 500},   {"12:34:56.78", 45296780}, {":1:02:03", 3723000}};
  for (const auto& [text, expected] : cases) EXPECT_EQ(ParseTimeText(text), expected) << text;
}

TEST(Escapes, AreDecodedOrRefused) {
  EXPECT_EQ(DecodeEscapes("A\\x01BZ"), std::string("A\x1B"
                                                   "Z"));
  EXPECT_EQ(DecodeEscapes("a\\tb\\r\\n\\\\\\'"), "a\tb\r\n\\'");
  EXPECT_EQ(DecodeEscapes("x\\0y"), std::string("x\0y", 3));
  for (const char* bad : {"\\x1B", "\\x01b", "end\\", "\\q", "\\x0"}) EXPECT_FALSE(DecodeEscapes(bad)) << bad;
}

TEST(Escapes, LeaveTheSecondByteOfADoubleByteCharacter) {
  const auto lead = [](unsigned char byte) { return byte == 0x81; };
  // The backslash after 0x81 is the second half of a character, so it starts no escape. A lead
  // byte with nothing after it is refused.
  EXPECT_EQ(DecodeEscapes("\x81\\n", lead), "\x81\\n");
  EXPECT_FALSE(DecodeEscapes("ab\x81", lead));
}

TEST(HostMatcher, FindsAStringAfterAFalseStart) {
  HostMatcher matcher("ab");
  EXPECT_EQ(matcher.Feed('a'), HostMatcher::Step::FirstByte);
  EXPECT_EQ(matcher.Feed('a'), HostMatcher::Step::FirstByte);
  EXPECT_EQ(matcher.Feed('b'), HostMatcher::Step::Complete);

  HostMatcher overlapping("aab");
  std::string fed;
  for (const char c : std::string("aaab")) {
    fed += c;
    if (overlapping.Feed(c) == HostMatcher::Step::Complete) break;
  }
  EXPECT_EQ(fed, "aaab");
  // The sixth byte breaks the match after "abcab", whose last "ab" has to count as a new
  // beginning. A matcher that started over from nothing would miss the end at byte nine.
  HostMatcher longer("abcabd");
  int steps = 0;
  for (const char c : std::string("abcabcabd")) {
    ++steps;
    if (longer.Feed(c) == HostMatcher::Step::Complete) break;
  }
  EXPECT_EQ(steps, 9);
  HostMatcher none("xyz");
  EXPECT_EQ(none.Feed('q'), HostMatcher::Step::NoProgress);
}

}  // namespace
}  // namespace terminal::automation
