// Tests that run the terminal emulator. Link terminal_testing and name KESTA under RUNS.
//
//   TEST_F(TerminalTest, ShowsWhatTheHostSends) {
//     auto [terminal, host] = StartWithHost();
//     host.Send("hello\r\n");
//     terminal.WaitForText("hello");
//   }
#pragma once

#include <gtest/gtest.h>

#include "terminal/common/command_id.h"
#include "terminal/common/settings/settings.h"
#include "testing/desktop.h"
#include "testing/peers.h"
#include "testing/tcp.h"

namespace terminal {

using testing::Desktop;
using testing::Key;
using testing::WaitFor;
using testing::Window;

// One running session.
class TerminalProgram {
 public:
  // Returns once the main window is shown. The desktop's folder is the user's folder.
  TerminalProgram(const Desktop& desktop, const std::string& arguments);
  // One that another program started; the desktop sees its end only as the end of its windows.
  explicit TerminalProgram(const Window& main) : process_(main.ProcessId()), main_(main) {}

  const testing::Program& Process() const { return process_; }
  const Window& Main() const { return main_; }
  Window Display() const;

  // As if chosen from a menu, without waiting for what follows.
  void Run(CommandId command) const;
  // Types into the status line's command line.
  void RunCommandLine(const std::string& command) const;
  void Type(const std::string& text) const;

  // The screen page without the scrollback, lines ending in "\r\n". It goes through the clipboard and leaves the page
  // selected.
  std::string Text() const;
  void WaitForText(const std::string& part) const;
  // The panes of the status line, with "|" between them.
  std::string Status() const;

  // Through the dialogs of the File menu, by a name in the user's folder.
  void SaveAs(const std::string& name) const;
  void Open(const std::string& name) const;

 private:
  void AnswerFileDialog(CommandId command, const std::string& name) const;

  testing::Program process_;
  Window main_;
};

class TerminalTest : public testing::Test {
 protected:
  struct HostSession {
    TerminalProgram terminal;
    // The other end of the Telnet connection. The terminal's option offers arrive here too.
    testing::TcpConnection host;
  };

  // Not connected.
  TerminalProgram Start(const std::string& arguments = {}) const;
  // Connected by Telnet to a port of this machine.
  TerminalProgram StartConnected(int port, const std::string& arguments = {}) const;
  HostSession StartWithHost(const std::string& arguments = {}) const;
  // At the prompt of the server's shell.
  TerminalProgram StartAtPrompt(const testing::TelnetServer& server, const std::string& arguments = {}) const;

  // Writes a session document that differs from the defaults in these settings; gives it as an argument.
  std::string WithSettings(std::initializer_list<std::pair<SettingId, SettingValue>> settings) const;

  const testing::TempFolder& UserFolder() const { return desktop_.Folder(); }

  Desktop desktop_;
};

}  // namespace terminal
