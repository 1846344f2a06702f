// Recordings made in the running program: what they wait for, and that they run again against the host they were made
// with, typing each line when the host is ready for it.

#include <sstream>

#include "terminal/testing/terminal_test.h"

namespace terminal {
namespace {

using testing::TelnetServer;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != text.npos; }

// What a script's literal Transmit statements send, in order, with CR as "\r". A host whose echo falls behind the
// keys has a typed line recorded in pieces, with waits between them.
std::string Transmitted(const std::string& script) {
  std::string sent;
  std::istringstream lines{script};
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t transmit = line.find(".Transmit ");
    if (transmit == line.npos) continue;
    std::string_view rest = std::string_view{line}.substr(transmit + 10);
    if (rest.starts_with("\"")) {
      rest.remove_prefix(1);
      sent += rest.substr(0, rest.find('"'));
      rest.remove_prefix(rest.find('"') + 1);
      if (rest.starts_with(" & ")) rest.remove_prefix(3);
    }
    if (rest == "CR") sent += '\r';
  }
  return sent;
}

// The waits that a script runs, as against those in its comments.
std::vector<std::string> ActiveWaits(const std::string& script) {
  std::vector<std::string> waits;
  std::istringstream lines{script};
  for (std::string line; std::getline(lines, line);) {
    const size_t text = line.find_first_not_of('\t');
    if (text != line.npos && line.compare(text, 15, ".WaitForString ") == 0) waits.push_back(line.substr(text));
  }
  return waits;
}

class RecorderPlaybackTest : public TerminalTest {
 protected:
  // Stops the recording into a script of the terminal's own engine, and gives its text.
  std::string StopInto(const TerminalProgram& terminal, const std::string& name) const {
    terminal.Run(CommandId::StopRecordingScript);
    const Window dialog = Desktop::WaitForDialog("Stop Recording");
    dialog.Child({.className = "Edit"}).SetText(name);
    dialog.Command(testing::kIdOk);
    dialog.WaitUntilGone();
    WaitFor([&] { return Contains(UserFolder().Read(name).value_or(""), "End Sub"); }, "the recording");
    return UserFolder().Read(name).value_or("");
  }
};

// A login and a command, recorded once with the password kept scrambled and once asked for when the script runs. The
// shell's prompt shows a clock, whose digits the script does not wait for.
TEST_F(RecorderPlaybackTest, ARecordedLoginAndCommandPlayBack) {
  for (const bool keepPasswords : {true, false}) {
    const std::string name = keepPasswords ? "kept" : "asked";
    SCOPED_TRACE(name);
    const TelnetServer server{TelnetServer::Login::Required};
    // The session knows its host, and connects when told to. Nothing follows an address on the command line.
    const std::string settings = WithSettings({{SettingId::SavePasswords, keepPasswords}});
    const std::string address = " /NOCONNECT telnet://127.0.0.1:" + std::to_string(server.Port());
    std::string script;
    {
      const TerminalProgram terminal = Start(settings + address);
      terminal.Run(CommandId::StartRecordingScript);
      WaitFor([&] { return Contains(terminal.Status(), "Recording"); }, "the recording indicator");
      terminal.Run(CommandId::ConnectionConnect);
      terminal.WaitForText("login:");
      terminal.Type(std::string{testing::kPeerUser} + "\n");
      terminal.WaitForText("Password:");
      terminal.Type(std::string{testing::kPeerPassword} + "\n");
      terminal.WaitForText("\r\n$");
      terminal.Type("PS1='[\\t] $ '\n");
      terminal.WaitForText("] $");
      terminal.Type("echo run >>runs.txt\n");
      // The screen's lines lose their trailing blanks.
      WaitFor(
          [&] {
            const std::string text = terminal.Text();
            const size_t command = text.find(">>runs.txt\r\n[");
            return command != text.npos && text.find("] $", command) != text.npos;
          },
          "the prompt after the command");
      script = StopInto(terminal, name + ".nbs");
      terminal.Process().Kill();
    }
    ASSERT_EQ(server.Home().Read("runs.txt"), "run\n");
    EXPECT_FALSE(Contains(script, "\"" + std::string{testing::kPeerPassword} + "\"")) << script;
    EXPECT_TRUE(Contains(script, ".Connect\r\n")) << script;
    EXPECT_TRUE(Contains(Transmitted(script), "echo run >>runs.txt\r")) << script;
    // The clock's digits are in comments only.
    EXPECT_TRUE(Contains(script, "' The host's text held digits")) << script;
    const std::vector<std::string> waits = ActiveWaits(script);
    EXPECT_GE(waits.size(), 4u) << script;
    for (const std::string& wait : waits) {
      EXPECT_EQ(wait.find_first_of("0123456789"), wait.npos) << wait;
    }

    const TerminalProgram terminal = Start(settings + " /NBS " + name + ".nbs" + address);
    if (!keepPasswords) {
      // The script's dialogs are titled by its name.
      const Window box = Desktop::WaitForDialog(name);
      box.Child({.className = "Edit"}).SetText(testing::kPeerPassword);
      box.Command(testing::kIdOk);
    }
    // The script copies the screen as the recording did, so that reading the screen through the clipboard here
    // would contend with it.
    WaitFor([&] { return server.Home().Read("runs.txt") == "run\nrun\n"; }, "the recorded command to run again");
    terminal.Process().Kill();
  }
}

// With local echo the terminal shows the typed digits itself; the host never sends them, and the script does not wait
// for them.
TEST_F(RecorderPlaybackTest, WaitsForNoDigitsThatTheTerminalEchoed) {
  auto [terminal, host] = StartWithHost(WithSettings({{SettingId::LocalEcho, true}}));
  terminal.Run(CommandId::StartRecordingScript);
  WaitFor([&] { return Contains(terminal.Status(), "Recording"); }, "the recording indicator");
  host.Send("\r\nCopies: ");
  terminal.WaitForText("Copies:");
  terminal.Type("12");
  EXPECT_TRUE(host.ReceiveUntil("2").ends_with("12"));
  terminal.WaitForText("Copies: 12");
  // A key of the terminal's keyboard sends the typed digits before it.
  terminal.Run(CommandId::VtPf1);
  EXPECT_EQ(host.ReceiveUntil("P"), "\x1BOP");
  host.Send(" of 40> ");
  terminal.WaitForText(" of 40>");
  terminal.Type("y");
  EXPECT_EQ(host.ReceiveUntil("y"), "y");
  const std::string script = StopInto(terminal, "echo.nbs");
  const size_t echoed = script.find("\t\t' WaitForString \"12\", NEVER_TIME_OUT, vcAllowKeystrokes\r\n");
  ASSERT_NE(echoed, script.npos) << script;
  EXPECT_NE(script.find("\t\t.WaitForString \" of \", NEVER_TIME_OUT, vcAllowKeystrokes\r\n", echoed), script.npos)
      << script;
  for (const std::string& wait : ActiveWaits(script)) {
    EXPECT_EQ(wait.find_first_of("0123456789"), wait.npos) << wait;
  }
}

// Offline, what the user types only shows; the script shows it again, and sends nothing.
TEST_F(RecorderPlaybackTest, TextTypedOfflineIsDisplayed) {
  const TerminalProgram terminal = Start();
  terminal.Run(CommandId::TerminalOnline);
  terminal.Run(CommandId::StartRecordingScript);
  WaitFor([&] { return Contains(terminal.Status(), "Recording"); }, "the recording indicator");
  terminal.Type("hi");
  terminal.WaitForText("hi");
  const std::string script = StopInto(terminal, "offline.nbs");
  // The test's own look at the screen is recorded too, and may come between the two characters.
  std::string shown;
  std::istringstream lines{script};
  for (std::string line; std::getline(lines, line);) {
    const size_t display = line.find("\t\t.Display \"");
    if (display != line.npos) shown += line.substr(display + 12, line.rfind('"') - display - 12);
  }
  EXPECT_EQ(shown, "hi") << script;
  EXPECT_FALSE(Contains(script, "Transmit")) << script;
}

// Paste sends what the clipboard holds when the script runs; the script says so before it.
TEST_F(RecorderPlaybackTest, APasteIsRecordedWithAWarning) {
  auto [terminal, host] = StartWithHost();
  terminal.Run(CommandId::StartRecordingScript);
  WaitFor([&] { return Contains(terminal.Status(), "Recording"); }, "the recording indicator");
  terminal.Run(CommandId::EditPaste);
  const std::string script = StopInto(terminal, "paste.nbs");
  const size_t paste = script.find("\t\t.Paste\r\n");
  ASSERT_NE(paste, script.npos) << script;
  const size_t warning = script.find("\t\t' The script pastes what the clipboard holds when it runs,\r\n");
  EXPECT_LT(warning, paste) << script;
}

}  // namespace
}  // namespace terminal
