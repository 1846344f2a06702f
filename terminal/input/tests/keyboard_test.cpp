/*
 * Presses real keys on the desktop while a terminal runs in its own process, and compares the
 * bytes that reach a TCP host played by the test. StartAs connects and clears the line, Set puts
 * the emulator into a mode, and ExpectSent presses a chord and reads its bytes. Every change to
 * the terminal must have taken effect before the next key, so the helpers wait for an answer from
 * it.
 */
#include "terminal/testing/terminal_test.h"

namespace terminal {
namespace {

class KeyboardTest : public TerminalTest {
 protected:
  // The keys go to the terminal, and its Telnet offers are out of the way.
  HostSession StartAs(TerminalType type) const {
    HostSession session = StartWithHost(WithSettings({{SettingId::TerminalType, type}}));
    session.terminal.Type(".");
    // Whatever arrived before the dot is read and dropped here, so the next Receive starts with
    // the first key's own bytes.
    session.host.ReceiveUntil(".");
    return session;
  }

  // ESC[5n asks for the device status. The terminal takes host data in order, so its answer ESC[0n
  // shows that the sequence before it is in force.
  static void Set(testing::TcpConnection& host, const std::string& sequence) {
    host.Send(sequence + "\033[5n");
    host.ReceiveUntil("0n");
  }

  static void ExpectSent(testing::TcpConnection& host, const std::vector<Key>& chord, const std::string& bytes) {
    Desktop::Press(chord);
    EXPECT_EQ(host.Receive(bytes.size()), bytes);
  }
};

TEST_F(KeyboardTest, VtKeysFollowTheHostsModes) {
  auto [terminal, host] = StartAs(TerminalType::Vt400Seven);
  ExpectSent(host, {Key::Up}, "\033[A");
  ExpectSent(host, {Key::F6}, "\033[17~");
  ExpectSent(host, {Key::Numpad5}, "5");
  ExpectSent(host, {Key::Control, Key{'C'}}, "\003");
  ExpectSent(host, {Key::Escape}, "\033");

  // Application cursor keys, application keypad, and a user-defined key: 17 is the number F6 sent
  // above, and 6162 is "ab" in hex.
  Set(host, "\033[?1h\033=\033P1;1|17/6162\033\\");
  ExpectSent(host, {Key::Up}, "\033OA");
  ExpectSent(host, {Key::Numpad5}, "\033Ou");
  ExpectSent(host, {Key::Control, Key::F6}, "ab");

  // ESC[2h locks the keyboard. Had the x been sent, the last check would read it instead of the y.
  Set(host, "\033[2h");
  Desktop::Type("x");
  Desktop::Press({Key::Control, Key::F1});  // Clear Communications unlocks the keyboard
  ExpectSent(host, {Key{'Y'}}, "y");
}

TEST_F(KeyboardTest, EachFamilyHasItsOwnF1) {
  // An octal escape ends after three digits, so "\0021" is byte 2 followed by the character 1.
  const std::pair<TerminalType, std::string> kCases[] = {{TerminalType::ScoAnsi, "\033[M"},
                                                         {TerminalType::AddsVp2, "\0021\r"},
                                                         {TerminalType::Wyse60, "\001@\r"},
                                                         {TerminalType::Dg215, "\036q"}};
  for (const auto& [type, bytes] : kCases) {
    auto [terminal, host] = StartAs(type);
    ExpectSent(host, {Key::F1}, bytes);
    terminal.Process().Kill();
  }
}

TEST_F(KeyboardTest, ComposesACharacter) {
  auto [terminal, host] = StartAs(TerminalType::Vt400Eight);
  Desktop::Press({Key::Alt, Key::F8});
  Desktop::Type("a\"");
  EXPECT_EQ(host.Receive(1), "\xE4");
  // Octal 233 is 0x9B, the one-byte form of ESC [ in eight-bit mode.
  ExpectSent(host, {Key::Up}, "\233A");
}

// A composed character goes to the host in the host's own character set.
TEST_F(KeyboardTest, AComposedCharacterReachesTheHostInItsCharacterSet) {
  auto [terminal, host] = StartAs(TerminalType::Vt400Eight);
  terminal.RunCommandLine("SET HOST-CHARACTER-SET PC-Multilingual");
  terminal.Main().Activate();
  Desktop::Press({Key::Alt, Key::F8});
  Desktop::Type("a\"");
  EXPECT_EQ(host.Receive(1), "\x84");
}

TEST_F(KeyboardTest, AKeyGetsThroughAFlood) {
  auto [terminal, host] = StartAs(TerminalType::Vt400Seven);
  // Declared after the connection and so destroyed before it: the thread is stopped and joined
  // while the line still exists.
  const std::jthread flood{[&line = host](const std::stop_token& stop) {
    while (!stop.stop_requested() && line.Send(std::string(16000, 'x'))) {
    }
  }};
  ExpectSent(host, {Key::Control, Key{'C'}}, "\003");
}

TEST_F(KeyboardTest, OfflineKeysGoToTheDisplay) {
  const TerminalProgram terminal = Start(WithSettings({}));
  terminal.Run(CommandId::TerminalOnline);
  terminal.Type("abc");
  // The cursor moves back onto the c, and the d overwrites it.
  Desktop::Press(Key::Left);
  terminal.Type("d");
  terminal.WaitForText("abd");
}

// The toggle runs once: the connection goes and stays gone.
TEST_F(KeyboardTest, AKeyMappedToTheConnectionToggleRunsItOnce) {
  const testing::TcpListener listener;
  const TerminalProgram terminal = StartConnected(listener.Port());
  testing::TcpConnection host = listener.Accept();
  terminal.RunCommandLine("KEYMAP Ctrl+F12 TO #519");
  terminal.Main().Activate();
  Desktop::Press({Key::Control, Key::F12});
  EXPECT_NE(Desktop::AnswerMessageBox(testing::kIdOk).find("end your connection"), std::string::npos);
  EXPECT_TRUE(host.WaitForClose());
  EXPECT_FALSE(listener.TryAccept(testing::Duration{1500}).has_value());
}

}  // namespace
}  // namespace terminal
