/*
 * Sends requests and compares the bytes the terminal transmits back, then tests the device
 * functions: programmable keys, printer and host commands. Send returns the answer and clears it,
 * so each expectation covers one exchange. Where a function reaches the outside through a hook,
 * the test's hook appends to the same buffer or returns text to be sent.
 */
#include <gtest/gtest.h>

#include "terminal/engine/tests/test_terminal.h"

namespace terminal {
namespace {

// Each request runs on a fresh terminal, so it must set up the state it asks about. In the fifth
// case the position is reported relative to the scrolling region, because origin mode is on.
TEST(VtReports, Answer) {
  const std::pair<std::string, std::string> kCases[] = {
      {"\033[c", "\033[?64;1;2;6;7;8;9;15;18;21c"},
      {"\033[>c", "\033[>41;10;0c"},
      {"\033[5n", "\033[0n"},
      {"\033 G\033[5n", "\2330n"},
      {"\033[5;10r\033[?6h\033[2;3H\033[6n", "\033[2;3R"},
      {"\033[2;3H\033[?6n", "\033[?2;3;1R"},
      {"\033[4h\033[4$p\033[1$p\033[99$p", "\033[4;1$y\033[1;4$y\033[99;0$y"},
      {"\033[?25l\033[?25$p\033[!p\033[?25$p", "\033[?25;2$y\033[?25;1$y"},
      {"\033[1;7m\033P$qm\033\\", "\033P1$r0;1;7m\033\\"},
      {"\033[3;9r\033P$qr\033\\\033P$qz\033\\", "\033P1$r3;9r\033\\\033P0$r\033\\"},
      {"\033P2$t5/12\033\\\033[2$w", "\033P2$u5/12\033\\"},
      {"\033[2;3H\033[4m\033)0\016\033[1$w", "\033P1$u2;3;1;B;@;@;1;2;@;B0%5<\033\\"},
      {"\033P1$t4;5;1;A;A;@;0;1;B;0ABB\033\\\033[1$w", "\033P1$u4;5;1;A;A;@;0;1;B;0ABB\033\\"},
      {"A\033[1mB\033[7;1;1;1;1;9*y", "\033P7!~FEFD\033\\"},  // -(0x41 + 0x42 + 0x80)
      {"\033[36t\033[132$|\033[\"v", "\033[36;132;1;1;1\"w"},
      {"\033[61\"p\033[4$p\033[64;1\"p\033P$q\"p\033\\", "\033P1$r64;1\"p\033\\"},
      {"\033[?2l\033Z", "\033/Z"},
  };
  for (const auto& [request, answer] : kCases) EXPECT_EQ(TestTerminal{}.Send(request), answer) << request;
}

// G2 and G3 both hold the host's set at first, but only G3 holds it as the user-preferred set: a new preference
// reaches G3 alone.
TEST(VtReports, OnlyG3FollowsTheUserPreferredSet) {
  TestTerminal terminal;
  EXPECT_EQ(terminal.Send("\033[1$w"), "\033P1$u1;1;1;@;@;@;0;2;@;BB%5<\033\\");
  SetSettingInternal(SettingId::HostCharacterSet, HostCharacterSet::IsoLatin1);
  // The flag field is 0x40 plus one bit per slot, with 8 for G3: Latin-1 has 96 characters, so "@"
  // becomes "H". G2 keeps its "%5".
  EXPECT_EQ(terminal.Send("\033[1$w"), "\033P1$u1;1;1;@;@;@;0;2;H;BB%5<\033\\");
}

// Whatever slot holds the preferred set as such follows it to a new host set, and reports it by "<"; 96-character
// sets are flagged in the field before the designations. A mark reads back as it was given.
TEST(VtReports, MarkedSlotsFollowTheUserPreferredSet) {
  TestTerminal terminal;
  EXPECT_EQ(terminal->CharsetSlotState(SettingId::G3, Emulator::kReadSlotMark), 1);
  EXPECT_EQ(terminal->CharsetSlotState(SettingId::G2, Emulator::kReadSlotMark), 0);
  EXPECT_EQ(terminal->CharsetSlotState(SettingId::G2, 1), 1);
  // GL isn't a slot that holds a set, so it can't be marked and gives 0.
  EXPECT_EQ(terminal->CharsetSlotState(SettingId::GL, 1), 0);
  SetSettingInternal(SettingId::HostCharacterSet, HostCharacterSet::IsoLatin1);
  // G2 and G3 now both hold a 96-character set: 0x40 + 4 + 8 is "L".
  EXPECT_EQ(terminal.Send("\033[1$w"), "\033P1$u1;1;1;@;@;@;0;2;L;BB<<\033\\");
  EXPECT_EQ(GetSetting(SettingId::G2), GetSetting(SettingId::G3));
  terminal->CharsetSlotState(SettingId::G2, 0);
  SetSettingInternal(SettingId::HostCharacterSet, HostCharacterSet::DecSupplemental);
  // Without its mark, G2 keeps Latin-1 as an ordinary set, "A", with flag 4. G3 follows to a set
  // of 94 characters and loses its flag, which leaves "D".
  EXPECT_EQ(terminal.Send("\033[1$w"), "\033P1$u1;1;1;@;@;@;0;2;D;BBA<\033\\");
}

TEST(VtReports, TerminalStateRestoresModes) {
  TestTerminal terminal;
  // The report is made before insert mode is switched off, so it records the mode as on.
  std::string state = terminal.Send("\033[4h\033[1$u\033[4l");
  // A report ends its introducer in "$s" and a restore in "$p"; otherwise the data goes back
  // unchanged.
  terminal.Send(state.replace(state.find("$s"), 2, "$p"));
  EXPECT_TRUE(IsSettingOn(SettingId::InsertMode));
}

TEST(VtDevices, UserKeysLockThemselves) {
  TestTerminal terminal;
  // The first string leaves the keys unlocked, the second defines one more and locks them, so the
  // third can't change key 17 to "x".
  terminal.Send("\033P1;1|17/6162;34/63\033\\\033P1;0|18/64\033\\\033P0;1|17/78\033\\");
  EXPECT_EQ(terminal->userKeys[0], "ab");
  EXPECT_EQ(terminal->userKeys[1], "d");
  // The key codes skip 22, 27 and 30, so code 34 has index 34 - 17 - 3 = 14.
  EXPECT_EQ(terminal->userKeys[14], "c");
  EXPECT_EQ(terminal.Send("\033[?25n"), "\033[?21n");
}

TEST(VtDevices, PrinterControllerPassesAllButItsEnd) {
  TestTerminal terminal;
  terminal.Send("a\033[5ihello\033[4m\033\033[4ib");
  // The lone ESC before the ending sequence isn't part of it and must still be printed.
  EXPECT_EQ(TestTerminal::printed, "hello\033[4m\033");
  EXPECT_EQ(terminal.Page(), "ab");
}

TEST(VtDevices, HostRequestsReachTheirHandlers) {
  TestTerminal terminal;
  SetSettingInternal(SettingId::ZmodemAutoDownload, true);
  terminal->hooks.ZmodemAutoStart = [] { TestTerminal::sent += "<zmodem>"; };
  terminal->hooks.YclHostCommand = [](std::string_view text, HostCommandKind kind, bool) {
    TestTerminal::sent += std::string{text} + std::to_string(static_cast<int>(kind));
  };
  terminal->hooks.NbRunHostScript = [](const HostScript& script) {
    return script.text + std::to_string(script.replyTag);
  };

  // The header with B01 is ordinary text and stays on the page; the one with B00 calls the hook,
  // and its "B00" isn't shown.
  EXPECT_EQ(terminal.Send("**\030B01**\030B00"), "<zmodem>");
  EXPECT_EQ(terminal.Page(), "**B01**");
  EXPECT_EQ(terminal.Send("\033P2001{Fbeep\033\\"), "beep2");
  // A text of 257 characters isn't passed to the hook at all, not even cut short.
  EXPECT_EQ(terminal.Send("\033P2001{A" + std::string(257, 'x') + "\033\\"), "");
  // The carriage return reaches the hook as a line feed, and the text the hook returns is sent to
  // the host.
  EXPECT_EQ(terminal.Send("\033P2000;1;7{a\rb\033\\"), "a\nb7");
}

}  // namespace
}  // namespace terminal
