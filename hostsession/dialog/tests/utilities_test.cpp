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
      {8, 10, 0, "3000", 2, 3000},  // a narrow overflow still stores the whole value
      {16, 10, 0, "70000", 2, 70000},
      {8, 10, 1, "127", 0, 127},
      {8, 10, 1, "-127", 0, DWORD(-127)},
      {8, 10, 1, "-128", 2, DWORD(-128)},  // the lowest value of each width is an overflow
      {16, 10, 1, "-32768", 2, DWORD(-32768)},
      {16, 10, 1, "32767", 0, 32767},
      {32, 10, 1, "-2147483647", 0, DWORD(-2147483647)},
      {32, 10, 1, "-2147483648", 2, 0},  // the value turns negative: nothing stored
      {32, 10, 1, "2147483648", 2, 0},
      {8, 10, 0, "99999999999", 2, 0},  // past 32 bits
      {8, 10, 1, "-129", 2, DWORD(-129)},
      {32, 16, 1, "-1F", 1, 0},
      {32, 10, 0, "12a", 1, 0},
      {32, 0, 0, "017", 0, 15},
      {32, 0, 0, "", 0, 0},
      {8, 10, 2, "-127", 0, DWORD(-127)},  // any non-zero flag is signed
      {8, 10, 0, "-1", 1, 0},              // unsigned: no sign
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
  // A quoted value that starts with a separator runs to the quote after the next one.
  char spaced[] = "/title=\" a\"b\" /n";
  ASSERT_TRUE(getSwitchValue(spaced, value, "/title", " =", FALSE));
  EXPECT_STREQ(value, " a\"b");
  EXPECT_STREQ(spaced, " /n");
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
  // Numbers decide only where the texts go on alike after them.
  EXPECT_LT(naturalCompare("file2.txt", "file10.txt", TRUE), 0);
  EXPECT_GT(naturalCompare("a2y", "a10x", TRUE), 0);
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

TEST(PlacementTest, CentredWindowLargerThanTheScreenEndsAtItsRightEdge) {
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
  const HWND window =
      CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, screenWidth + 200, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  centreWindow(window, nullptr);
  RECT placed;
  GetWindowRect(window, &placed);
  EXPECT_EQ(placed.right, screenWidth) << "moved back to fit, and not then pushed right again";
  EXPECT_EQ(placed.top, (screenHeight - 100) / 2);
  DestroyWindow(window);
}

TEST(PlacementTest, EmptyComboFoundInItsDialogIsThreeFieldsHigh) {
  const HWND dialog = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 300, 300, nullptr, nullptr, nullptr, nullptr);
  const auto combo = [dialog](int id) {
    return CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | CBS_DROPDOWNLIST, 10, 10, 100, 200, dialog, HMENU(INT_PTR(id)),
                           nullptr, nullptr);
  };
  const HWND fitted = combo(77), byHand = combo(78);
  ASSERT_NE(fitted, nullptr);
  const int field = int(SendMessageA(fitted, CB_GETITEMHEIGHT, WPARAM(-1), 0));
  SetWindowPos(byHand, nullptr, 10, 10, 100, 3 * field, SWP_NOZORDER | SWP_NOACTIVATE);
  fitDialogComboDropHeight(dialog, 77);
  fitDialogComboDropHeight(dialog, 79);  // no such item: nothing happens
  RECT dropped, expected;
  SendMessageA(fitted, CB_GETDROPPEDCONTROLRECT, 0, LPARAM(&dropped));
  SendMessageA(byHand, CB_GETDROPPEDCONTROLRECT, 0, LPARAM(&expected));
  EXPECT_TRUE(EqualRect(&dropped, &expected)) << dropped.top << ", " << dropped.bottom;
  DestroyWindow(dialog);
}

TEST(ShortStringTest, GrowsWithoutCapacityAndRefusesToReachOne) {
  ShortString open;
  shortStringInit(&open);
  EXPECT_FALSE(shortStringHasText(&open));
  EXPECT_EQ(shortStringAppend(&open, "  path\\to"), 9u) << "an append to nothing assigns";
  EXPECT_EQ(shortStringAppend(&open, "\\file  "), 16u);
  EXPECT_EQ(shortStringTrimLeading(&open), 14u);
  EXPECT_EQ(shortStringTrimTrailing(&open), 12u);
  EXPECT_STREQ(shortStringText(&open), "path\\to\\file");
  EXPECT_STREQ(shortStringFindLast(&open, '\\'), "\\file");
  EXPECT_TRUE(shortStringCharIs(&open, 4, '\\'));
  EXPECT_FALSE(shortStringCharIs(&open, 12, 0)) << "past the end";
  char cut[5];
  EXPECT_EQ(shortStringCopyOut(&open, cut, sizeof cut), 4u);
  EXPECT_STREQ(cut, "path");
  EXPECT_EQ(shortStringTruncate(&open, 7), 7u);

  ShortString limited;
  shortStringInitCapacity(&limited, 8);
  EXPECT_EQ(shortStringCopyTo(&open, &limited), 7u) << "seven characters fit a capacity of eight";
  EXPECT_EQ(shortStringAppend(&limited, "x"), 7u) << "reaching the capacity is refused";
  EXPECT_EQ(shortStringAssign(&limited, "12345678"), 7u) << "a text as long as the capacity is refused";
  EXPECT_STREQ(shortStringText(&limited), "path\\to");
  EXPECT_EQ(shortStringReserve(&limited, 20), 0u);
  EXPECT_EQ(shortStringAssign(&limited, "12345678"), 8u) << "the reserved size is the new capacity";
  shortStringFree(&limited);
  shortStringFree(&open);
  EXPECT_EQ(shortStringLength(&open), 0u);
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
  // The product's font files are found where they are installed, the .FON before the .TTF.
  for (const auto& [font, file] : {std::pair{"v_greek", "v_greek.fon"}, std::pair{"v_symbol", "v_symbol.ttf"}}) {
    ASSERT_TRUE(describeModule(font, line, special)) << font;
    EXPECT_TRUE(std::string{line}.ends_with(std::string{"\\"} + file)) << line;
  }

  const char* const none[] = {nullptr};
  EXPECT_TRUE(checkModulesExistence(0, nullptr, FALSE, none));
  const char* const missing[] = {"kernel32.dll", "no-such-module.dll", nullptr};
  EXPECT_FALSE(checkModulesExistence(0, nullptr, FALSE, missing));
}

}  // namespace
