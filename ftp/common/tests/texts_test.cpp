#include <gtest/gtest.h>

#include "base/com/variant.h"
#include "ftp/common/file_time.h"
#include "ftp/common/string_list.h"

namespace ftp {
namespace {

TEST(FtpString, Tokens) {
  const std::pair<const char*, const char*> cases[] = {
      {",,a, b,", "a|b|"},
      {"one \"two three\" four", "one|two three|four|"},
      {"x\"a\"b c\" d", "a\"b c|d|"},
      {"\"never closed", "\"never closed|"},
  };
  for (const auto& [text, expected] : cases) {
    const CFtpString source{text};
    CFtpString token;
    std::string tokens;
    for (int i = 0; i < source.CountTokens(", ", '"'); ++i) tokens.append(source.NextToken(i, ", ", token, '"')) += '|';
    EXPECT_EQ(tokens, expected);
    EXPECT_STREQ(source.NextToken(9, ", ", token), "");
  }
}

TEST(FtpString, PathsNumbersAndParts) {
  for (const auto& [path, name] :
       {std::pair{"C:\\dir\\f.txt", "f.txt"}, {"C:\\dir\\", "dir\\"}, {"C:", "C:"}, {"C:f", "f"}})
    EXPECT_STREQ(FtpFindFileNamePart(path), name);
  CFtpString text;
  text.AddTrailingBackslash();
  text.AddTrailingBackslash();
  EXPECT_EQ(text.View(), "\\");
  EXPECT_STREQ(text.FormatInt64(-5001234567), "-5,001,234,567");
  EXPECT_EQ(text.Mid(1, 5).View(), "5,001");
  EXPECT_TRUE(text.Mid(14).IsEmpty());
  EXPECT_STREQ(text.Append(text.Text(), 2), "-5,001,234,567-5");
  EXPECT_STREQ(com::Bstr{CFtpString{"\x80"}.ToBSTR()}, L"\u20AC");
}

// Texts that are cut to a number of bytes keep whole characters: in code page 932, 82 A0 is one.
TEST(FtpString, CutsBetweenCharacters) {
  const struct {
    const char* text;
    size_t limit;
    UINT codePage;
    size_t length;
  } cases[] = {
      {"ab\x82\xA0", 3, 932, 2},  {"ab\x82\xA0", 4, 932, 4}, {"\x82\xA0", 1, 932, 0},
      {"ab\x82\xA0", 3, 1252, 3}, {"abc", 9, 932, 3},
  };
  for (const auto& [text, limit, codePage, length] : cases)
    EXPECT_EQ(FtpWholeCharacters(text, limit, codePage), length) << text << ' ' << limit << ' ' << codePage;
}

// In code page 932 the second byte of 95 5C is the code of a backslash; the character is no separator. The test runs
// where the ANSI code page is 932.
TEST(DoubleByteTexts, TheSecondByteOfACharacterIsNoTrailingBackslash) {
  if (GetACP() != 932) GTEST_SKIP() << "the ANSI code page is " << GetACP();
  CFtpString folder{"C:\\\x95\x5C"};
  folder.RemoveTrailingBackslash();
  EXPECT_EQ(folder.View(), "C:\\\x95\x5C");
  folder.AddTrailingBackslash();
  EXPECT_EQ(folder.View(), "C:\\\x95\x5C\\");
  folder.RemoveTrailingBackslash();
  EXPECT_EQ(folder.View(), "C:\\\x95\x5C");
}

TEST(FtpString, ReadsAnUnterminatedTextWithinItsBuffer) {
  uint8_t bytes[] = {'a', 0, 'b', 'c', 'd'};
  CBufferCursor cursor{bytes, sizeof bytes, CBufferCursor::Mode::Read};
  CFtpString text;
  EXPECT_TRUE(text.Serialize(cursor) && text.View() == "a");
  EXPECT_TRUE(text.Serialize(cursor) && text.View() == "bc");
  EXPECT_FALSE(text.Serialize(cursor));
}

TEST(StringList, JoinsAndSplits) {
  CStringList list;
  for (int i = 0; i < 40; ++i) list.AddText("ab");
  size_t size = 0;
  char* block = list.Join(&size);
  EXPECT_EQ(size, 40 * 3 + 1);
  list.SetFromMultiString(block);
  CStringList::FreeBlock(block);
  EXPECT_EQ(list.Count(), 40);
  EXPECT_STREQ(list.TextAt(39), "ab");
}

TEST(FileTimes, ShiftAndFormat) {
  const auto shifted = [](SYSTEMTIME time, int minutes) {
    return ShiftSystemTimeMinutes(time, minutes)
               ? std::vector<int>{time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute}
               : std::vector<int>{};
  };
  EXPECT_EQ(shifted({1999, 12, 0, 31, 23, 30}, 60), (std::vector{2000, 1, 1, 0, 30}));
  EXPECT_EQ(shifted({2000, 3, 0, 1, 0, 10}, -20), (std::vector{2000, 2, 29, 23, 50}));
  EXPECT_TRUE(shifted({2000, 3, 0, 1, 0, 10}, 721).empty());
  EXPECT_TRUE(shifted({1900, 2, 0, 29, 0, 0}, 1).empty());

  const SYSTEMTIME time{2001, 2, 0, 3, 16, 5};
  FILETIME fileTime;
  SystemTimeToFileTime(&time, &fileTime);
  char text[32] = "x";
  EXPECT_EQ(FormatFileTime(fileTime, text, 18, true), -1);
  EXPECT_EQ(FormatFileTime(fileTime, text, 19, true), 18);
  EXPECT_STREQ(text, "2/3/2001 4:05 PM");
  // Fourteen hours ahead, as in the easternmost zone: more than one shift may move.
  EXPECT_EQ(FormatFileTimeShifted(fileTime, 14 * 60, text, sizeof text, true), 18);
  EXPECT_STREQ(text, "2/4/2001 6:05 AM");
  EXPECT_EQ(FormatFileTimeShifted(fileTime, -13 * 60, text, sizeof text, true), 18);
  EXPECT_STREQ(text, "2/3/2001 3:05 AM");
  EXPECT_EQ(FormatFileTime({}, text, 19, true), 0);
  EXPECT_STREQ(text, "");
}

}  // namespace
}  // namespace ftp
