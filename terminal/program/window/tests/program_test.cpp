/*
 * Runs the whole program as a user would, with keys, menus and message boxes, against a telnet
 * server or a host that the test plays itself. The program works in its own process, so each step
 * waits for a visible effect, such as text, a status or a window frame, before the next one relies
 * on it. Checks without a wait are made where an earlier wait has already brought the program that
 * far.
 */
#include <algorithm>

#include "terminal/testing/terminal_test.h"

namespace terminal {
namespace {

using testing::TelnetServer;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(TerminalTest, LogsInByTelnetAndRunsCommands) {
  const TelnetServer server(TelnetServer::Login::Required);
  const TerminalProgram terminal = StartConnected(server.Port());
  terminal.WaitForText("login:");
  terminal.Type("tester\n");
  terminal.WaitForText("Password:");
  terminal.Type("pw\n");
  terminal.WaitForText("$");
  // The shell works out 6*7, so "42" can come only from its output and not from the echo of the
  // typed line.
  terminal.Type("echo $((6*7)) $TERM; stty size\n");
  // stty prints last, so once its answer is there the line with 42 is on the screen too and can be
  // checked without waiting.
  terminal.WaitForText("\r\n24 80");
  EXPECT_TRUE(Contains(terminal.Text(), "\r\n42 vt"));
  EXPECT_TRUE(Contains(terminal.Status(), "127.0.0.1")) << terminal.Status();
}

TEST_F(TerminalTest, PastesTheClipboardAndFollowsTheCursor) {
  auto [terminal, host] = StartWithHost();
  // The sequence puts the cursor at row 7, column 12, and the status line shows the pair in the
  // same order.
  host.Send("\x1B[7;12H");
  WaitFor([&] { return Contains(terminal.Status(), "7, 12"); });
  Desktop::SetClipboard("one\r\ntwo");
  terminal.Main().Choose("Edit/Paste");
  EXPECT_TRUE(Contains(host.ReceiveUntil("two"), "one\r"));
}

TEST_F(TerminalTest, AsksBeforeClosingAConnectedSession) {
  auto [terminal, host] = StartWithHost();
  host.Send("up");
  terminal.WaitForText("up");
  terminal.Main().Close();
  // Cancel must leave both the window and the connection alive; text sent by the host afterwards
  // proves both.
  Desktop::AnswerMessageBox(testing::kIdCancel);
  host.Send(" still");
  terminal.WaitForText("up still");
  // Exit asks first whether the connection may end, and then whether to exit.
  terminal.Main().Choose("File/Exit");
  EXPECT_TRUE(Contains(Desktop::AnswerMessageBox(testing::kIdCancel), "end your connection"));
  host.Send(" again");
  terminal.WaitForText("up still again");
  terminal.Main().Choose("File/Exit");
  EXPECT_TRUE(Contains(Desktop::AnswerMessageBox(testing::kIdOk), "end your connection"));
  EXPECT_TRUE(Contains(Desktop::AnswerMessageBox(testing::kIdOk), "still connected"));
  EXPECT_EQ(terminal.Process().WaitForExit(), 0);
  EXPECT_TRUE(host.WaitForClose());
}

TEST_F(TerminalTest, ListsTheOtherSessionsInTheWindowMenu) {
  const TerminalProgram first = Start();
  const TerminalProgram second = Start();
  const auto listed = [&] {
    return std::ranges::count_if(second.Main().Menu(), [](const auto& item) {
      return item.path.starts_with("Window/") && Contains(item.path, "Kesta");
    });
  };
  // A session's menu names itself too: two are listed while both programs run, and one is left
  // when the first is gone.
  EXPECT_EQ(listed(), 2);
  second.Main().Activate();
  second.Run(CommandId::WindowNext);
  WaitFor([&] { return Desktop::Focused() == first.Main(); });
  first.Process().Kill();
  WaitFor([&] { return listed() == 1; });
}

TEST_F(TerminalTest, KeepsItsRowsAndColumnsInASmallerWindow) {
  const TelnetServer server;
  const TerminalProgram terminal = StartAtPrompt(server);
  const testing::Rect before = terminal.Display().Frame();
  terminal.Main().Choose("Window/Smaller");
  // The size is asked for only after the display has changed, or the answer could still describe
  // the old window.
  WaitFor([&] { return terminal.Display().Frame() != before; });
  terminal.Type("stty size\n");
  terminal.WaitForText("\r\n24 80");
}

TEST_F(TerminalTest, PutsTheCommandWindowBesideTheTerminalOrOverIt) {
  const TerminalProgram terminal = Start();
  terminal.Main().Choose("Window/Tile");
  const Window commands = Desktop::WaitForWindow({"Vantorel.CmdWin"});
  // Tiled means touching: the command window starts where the main window's right edge ends, with
  // the same top and height.
  const auto beside = [&] {
    const testing::Rect main = terminal.Main().Frame();
    const testing::Rect other = commands.Frame();
    return other.x == main.x + main.width && other.y == main.y && other.height == main.height;
  };
  WaitFor(beside);
  terminal.Main().Choose("Window/Cascade");
  WaitFor([&] {
    const testing::Rect main = terminal.Main().Frame();
    const testing::Rect other = commands.Frame();
    // Cascaded means that the command window's upper left corner lies strictly inside the main
    // window.
    return other.x > main.x && other.x < main.x + main.width && other.y > main.y && other.y < main.y + main.height;
  });
}

TEST_F(TerminalTest, ReportsAnOptionThatItDoesNotKnow) {
  Start("/BOGUS");
  EXPECT_TRUE(Contains(Desktop::AnswerMessageBox(), "/BOGUS"));
}

}  // namespace
}  // namespace terminal
