#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "hostsession/companions/framework/misc/q7misc.h"
#include "hostsession/dialog/q7dialog.h"

namespace {

TEST(ParseNumberTest, Table) {
  struct Row {
    int width;
    int radix;
    int isSigned;
    const char* text;
    int answer;
    DWORD value;
  };
  const Row kRows[] = {
      {32, 0, 0, "0x1F", 0, 31},
      {32, 0, 0, "  42  ", 0, 42},
      {32, 0, 1, "-010", 1, 0},
      {8, 10, 0, "300", 2, 300},
      {32, 10, 0, "4294967295", 0, 4294967295u},
      {32, 10, 0, "4294967296", 2, 0},
      {8, 10, 1, "-128", 0, DWORD(-128)},
      {16, 10, 1, "-32768", 0, DWORD(-32768)},
      {32, 10, 1, "-2147483648", 0, 0x80000000u},
      {32, 10, 1, "2147483648", 2, 0x80000000u},
      {8, 10, 1, "-129", 2, DWORD(-129)},
      {32, 16, 1, "-1F", 1, 0},
      {32, 10, 0, "12a", 1, 0},
      {32, 0, 0, "017", 0, 15},
      {32, 0, 0, "", 0, 0},
  };
  for (const Row& row : kRows) {
    DWORD value = 7;
    EXPECT_EQ(parseNumber(row.width, row.radix, row.isSigned, row.text, &value), row.answer) << row.text;
    if (row.answer != 1) {
      EXPECT_EQ(value, row.value) << row.text;
    }
  }
}

TEST(SwitchValueTest, TakesTheFileNameAndRemovesTheSwitch) {
  char line[] = "q7win /PROFILE=C:\\Users\\Ann\\Work.Q7P /n";
  char value[256];
  ASSERT_TRUE(getSwitchValue(line, value, "/profile", " =", TRUE));
  EXPECT_STREQ(value, "work.q7p");
  EXPECT_STREQ(line, "q7win  /n");
  char quoted[] = "/password=\"two words\" rest";
  ASSERT_TRUE(getSwitchValue(quoted, value, "/password", " =", FALSE));
  EXPECT_STREQ(value, "two words");
  EXPECT_STREQ(quoted, " rest");
  char missing[] = "/n";
  EXPECT_FALSE(getSwitchValue(missing, value, "/profile", " =", TRUE));
}

TEST(ScrambleTest, RoundTripsAndKeepsTheLength) {
  for (std::string text : {"secret", "", "a", "\xff\x01 mixed 123"}) {
    std::string copy = text;
    scrambleString(0, copy.data());
    EXPECT_EQ(copy.size(), text.size());
    EXPECT_EQ(copy.find('\0'), std::string::npos);
    if (!text.empty()) {
      EXPECT_NE(copy, text);
    }
    scrambleString(1, copy.data());
    EXPECT_EQ(copy, text);
  }
}

TEST(CompareTest, NaturalAndMenuOrder) {
  EXPECT_LT(naturalCompare("a2", "a10", TRUE), 0);
  EXPECT_GT(naturalCompare("a2", "a10", FALSE), 0);
  EXPECT_EQ(menuTextCompare("&File", "File", FALSE), 0);
  EXPECT_NE(menuTextCompare("A&&B", "AB", FALSE), 0);
  EXPECT_STREQ(findLastChar("a\\b\\c", '\\'), "\\c");
  EXPECT_EQ(findLastChar("abc", '\\'), nullptr);
}

TEST(PlacementTest, WindowMovesWithTheNearestCorner) {
  const RECT reference{0, 0, 100, 100}, anchor{10, 20, 130, 150}, current{60, 60, 80, 80};
  RECT result;
  ASSERT_TRUE(placeWindowBesideRect(&reference, &anchor, &current, &result));
  EXPECT_EQ(result.left, 90) << "right half: moved by the right edge's change";
  EXPECT_EQ(result.top, 110) << "lower half: moved by the bottom's change";
  EXPECT_EQ(result.right - result.left, 20);
}

}  // namespace

namespace {

// Each module of the listing brings its line and its special-build text, a blank when it has none.
TEST(ModuleListingTest, ListsEveryModuleWithItsSecondText) {
  char* text = nullptr;
  EXPECT_FALSE(listModuleVersions(0, &text)) << "no module of this build is a special build";
  ASSERT_NE(text, nullptr);
  std::vector<std::pair<std::string, std::string>> entries;
  for (const char* at = text; *at;) {
    const std::string line = at;
    at += line.size() + 1;
    const std::string second = at;
    at += second.size() + 1;
    entries.emplace_back(line, second);
  }
  q7::MiscFree(text);
  const auto dialogs =
      std::ranges::find_if(entries, [](const auto& e) { return e.first.starts_with("Q7DIALOG.DLL\t"); });
  ASSERT_NE(dialogs, entries.end());
  EXPECT_EQ(dialogs->second, " ");
  char line[256] = "", special[256] = "x";
  ASSERT_TRUE(describeModule("q7dialog.dll", line, special));
  EXPECT_EQ(dialogs->first, line);
  EXPECT_STREQ(special, "");
  EXPECT_FALSE(listModuleVersions(0, nullptr));

  const char* const none[] = {nullptr};
  EXPECT_TRUE(checkModulesExistence(0, nullptr, FALSE, none));
  const char* const missing[] = {"kernel32.dll", "no-such-module.dll", nullptr};
  EXPECT_FALSE(checkModulesExistence(0, nullptr, FALSE, missing));
}

}  // namespace
