/*
 * Runs one curses script under nine TERM names and expects the same final screen each time, so
 * that inserting, deleting, scrolling and wrapping agree whichever sequences curses picks.
 */
#include "base/text.h"
#include "terminal/testing/terminal_test.h"

namespace terminal {
namespace {

// Each refresh makes curses find the cheapest way that the terminal's description offers.
constexpr char kProgram[] = R"(
import curses
s = curses.initscr()
s.scrollok(True)
s.idlok(True)
def step(*calls):
    for call, *arguments in calls:
        call(*arguments)
    s.refresh()
step(*[(s.addstr, i, i, "line %d" % i) for i in range(8)])
step((s.move, 3, 5), (s.insertln,))
step((s.move, 6, 0), (s.deleteln,))
step((s.insstr, 2, 4, "++"), (s.delch, 4, 4))
step((s.addstr, 5, 20, "standout", curses.A_STANDOUT), (s.addstr, 6, 76, "wrapping"))
step((s.scroll, 2))
step((s.move, 5, 9), (s.clrtobot,), (s.addstr, 7, 0, "finished"))
s.getch()
)";

const std::string kScreen = "  li++ne 2\r\n\r\n   lne 3\r\n    line 4          standout\r\n      line 6" +
                            std::string(64, ' ') + "wrap\r\nping   li\r\n\r\nfinished";

TEST_F(TerminalTest, CursesDrawsTheSameOnEveryTerminalType) {
  using enum TerminalType;
  constexpr std::pair<TerminalType, const char*> kTypes[] = {
      {Vt400Seven, "vt220"}, {Vt52, "vt52"},   {BbsAnsi, "ansi"},  {ScoAnsi, "scoansi"}, {AddsVp2, "viewpoint"},
      {Wyse50, "wy50"},      {Wyse60, "wy60"}, {Dg215, "d215-dg"}, {Dg215, "d215"}};
  const testing::TelnetServer server;
  server.Home().Write("draw.py", kProgram);
  for (const auto& [type, name] : kTypes) {
    SCOPED_TRACE(name);
    const TerminalProgram terminal = StartAtPrompt(server, WithSettings({{SettingId::TerminalType, type}}));
    terminal.Type(base::Format("TERM=%s python3 draw.py\n", name));
    // The script still waits in getch, so the screen stays as drawn until the terminal is killed.
    terminal.WaitForText(kScreen);
    terminal.Process().Kill();
  }
}

}  // namespace
}  // namespace terminal
