#include "terminal/script/recorder/script/recorded_waits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

namespace terminal::recording {

void PrintTo(const WaitLine& line, std::ostream* out) {
  static constexpr const char* kKinds[] = {"NotUnique", "Digits", "Commented", "Wait"};
  *out << kKinds[static_cast<int>(line.kind)] << "(";
  for (const char c : line.text) {
    if (static_cast<unsigned char>(c) < 32) {
      *out << "\\" << static_cast<int>(c);
    } else {
      *out << c;
    }
  }
  *out << ")";
}

namespace {

// A history written as text, with what the terminal echoed itself between tildes.
HostHistory History(std::string_view text) {
  HostHistory history;
  bool echo = false;
  for (const char c : text) {
    if (c == '~') {
      echo = !echo;
      continue;
    }
    history.Add(static_cast<uint8_t>(c), echo);
  }
  return history;
}

WaitLine Wait(std::string text) { return {WaitLineKind::Wait, std::move(text)}; }
WaitLine Commented(std::string text) { return {WaitLineKind::CommentedWait, std::move(text)}; }
const WaitLine kDigits{WaitLineKind::DigitsComment, {}};
const WaitLine kNotUnique{WaitLineKind::NotUniqueComment, {}};

struct Row {
  const char* what;
  std::string_view history;
  std::vector<WaitLine> lines;
};

TEST(RecordedWaits, WaitForTheShortestEndThatPinsThePlaceAndNeverForDigits) {
  const Row rows[] = {
      // The space of the prompt came only once, so that it alone marks the moment.
      {"a prompt", "\r\nlogin: ", {Wait(" ")}},
      {"a line without a line end before it", "Password:", {Wait(":")}},
      {"the host's last line ends", "done\r\n", {}},
      // The text before the first digit group is pinned, and the rest follows it in turn.
      {"a prompt with a clock",
       "\r\n[12:30] $ ",
       {Wait("["), kDigits, Commented("12"), Wait(":"), kDigits, Commented("30"), Wait("] $ ")}},
      // The words of a date vary with its digits, and a single blank joins them into one group.
      {"a prompt with a date",
       "\r\nlast: Tue Dec 29 12:36 $ ",
       {Wait(": "), kDigits, Commented("Tue Dec 29 12"), Wait(":"), kDigits, Commented("36"), Wait(" $ ")}},
      {"a known word with no digits beside it", "\r\nMay I? ", {Wait("? ")}},
      // Seen twice, the prompt needs what came before the second one as well.
      {"a prompt seen twice", "\r\n$ \r\n$ ", {kNotUnique, Commented("\n$ "), Wait(" \r\n$ ")}},
      // Growing back, the text meets digits: what came before them pins the place, from the history's start.
      {"a prompt seen twice with a number between",
       "\r\n$ 42\r\n$ ",
       {kNotUnique, Commented("\n$ "), kNotUnique, Commented("\r\n$ "), Wait("\r\n$ "), kDigits, Commented("42"),
        Wait("\r\n$ ")}},
      // The host never sends what the terminal echoed itself.
      {"echoed digits of a typed number",
       "\r\nCopies: ~12~ of 40> ",
       {Wait(": "), kDigits, Commented("12"), Wait(" of "), kDigits, Commented("40"), Wait("> ")}},
      {"an echoed number at the end", "\r\nAmount: ~42~", {Wait(" "), kDigits, Commented("42")}},
      {"separators between digit groups",
       "\r\nTotal 1,024.50 bytes> ",
       {Wait("l "), kDigits, Commented("1,024.50"), Wait(" bytes> ")}},
      {"two separators between digit groups",
       "\r\nsizes 1, 2> ",
       {Wait("s "), kDigits, Commented("1"), Wait(", "), kDigits, Commented("2"), Wait("> ")}},
      // An escape sequence's start is no text of the line.
      {"a line drawn by an escape sequence", "\r\n\x1b[Kready ", {Wait(" ")}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(WaitsFromHistory(History(row.history)).lines, row.lines) << row.what;
  }
}

// The echo of the line that the user typed is no text to wait for, but a wait sees it go by before the host's answer.
TEST(RecordedWaits, TakeTheLineFromAfterTheEchoOfTheTypedLine) {
  HostHistory history = History("ab");
  history.StartLinesAt(history.size());
  for (const char c : std::string_view{"ab"}) history.Add(static_cast<uint8_t>(c), false);
  const std::vector<WaitLine> expected = {kNotUnique, Commented("ab"), Wait("bab")};
  EXPECT_EQ(WaitsFromHistory(history).lines, expected);
  // The place where the lines begin moves with the characters when the oldest go.
  for (size_t i = 0; i < HostHistory::kPlaces; ++i) history.Add('c', false);
  EXPECT_EQ(history.LineStart(), 0u);
}

TEST(RecordedWaits, TakeNoMoreThanTheLastCharactersOfALongLine) {
  const std::string line = "\r\n" + std::string(200, '=') + "x";
  const HistoryWaits waits = WaitsFromHistory(History(line));
  // The line is cut to its last 133 characters, of which the last came once.
  const std::vector<WaitLine> expected = {Wait("x")};
  EXPECT_EQ(waits.lines, expected);
  // Equal signs alone are never unique, and the text grows no longer than 133 characters.
  const HistoryWaits repeated = WaitsFromHistory(History("\r\n" + std::string(200, '=')));
  ASSERT_EQ(repeated.lines.size(), 3u);
  EXPECT_EQ(repeated.lines[1], Commented(std::string(133, '=')));
  EXPECT_EQ(repeated.lines[2], Wait(std::string(133, '=')));
}

// Each level looks for a unique text one digit group further back; a host that repeats itself all the way stops the
// search after eight groups, with the text it has.
TEST(RecordedWaits, GiveUpPinningARepeatedTextAfterEightGroups) {
  std::string repeated;
  for (int i = 0; i < 2000; ++i) repeated += "a1";
  const HistoryWaits waits = WaitsFromHistory(History(repeated + "a"));
  const auto notUnique = std::ranges::count(waits.lines, kNotUnique);
  EXPECT_EQ(notUnique, 9);
  ASSERT_FALSE(waits.lines.empty());
  EXPECT_EQ(waits.lines.back(), Wait("a"));
}

TEST(RecordedWaits, NoteAModemsConnectLine) {
  const HistoryWaits waits = WaitsFromHistory(History("ATDT5551234\r\r\nCONNECT 9600"));
  EXPECT_TRUE(waits.connectSeen);
  const std::vector<WaitLine> expected = {Wait(" "), kDigits, Commented("9600")};
  EXPECT_EQ(waits.lines, expected);
  EXPECT_FALSE(WaitsFromHistory(History("CONNECT 9600")).connectSeen);
  EXPECT_FALSE(WaitsFromHistory(History("\r\nNO CARRIER")).connectSeen);
}

TEST(RecordedWaits, TheHistoryKeepsItsNewestPlaces) {
  HostHistory history;
  for (size_t i = 0; i < HostHistory::kPlaces; ++i) history.Add('a', false);
  EXPECT_EQ(history.Places(), HostHistory::kPlaces);
  // An 8-bit byte takes two places, so that two of the oldest go.
  history.Add(0xE9, false);
  EXPECT_EQ(history.Places(), HostHistory::kPlaces);
  EXPECT_EQ(history.size(), HostHistory::kPlaces - 1);
  EXPECT_EQ(history[history.size() - 1].byte, 0xE9);
  history.Add('b', true);
  EXPECT_EQ(history.HostText().back(), '\xE9');
}

}  // namespace
}  // namespace terminal::recording
