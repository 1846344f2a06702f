// A session without windows, as a script that runs unattended would find it.
#pragma once

#include <gtest/gtest.h>

#include "base/bytes.h"
#include "terminal/common/app_state.h"
#include "terminal/common/session_state.h"
#include "terminal/common/settings/settings.h"
#include "terminal/common/shell_hooks.h"
#include "terminal/companions/filk6x/names.h"
#include "terminal/connect/channels/channels.h"
#include "terminal/connect/connection/connect_commands.h"
#include "terminal/connect/connection/host_line.h"
#include "terminal/connect/connection/session_connection.h"
#include "testing/peers.h"
#include "testing/tcp.h"

namespace terminal {

class SessionTest : public testing::Test {
 protected:
  // The settings, the application state and the connection are shared by the whole process, so
  // each test starts by resetting them. The setting table is loaded before the settings are reset,
  // and the connection is created before its channel is opened.
  SessionTest() {
    LoadSettingTable();
    ResetSettings(CurrentSettings(), DefaultSet::BuiltIn);
    App() = {};
    Scripts().IsUnattended = [] { return true; };
    Scripts().IsScriptRunning = [] { return true; };
    Shell().IdlePoll = [](IdleMode) { RunConnectionIdleStep(); };
    CurrentConnection() = {};
    CreateSessionConnection();
    OpenHostChannel();
    filk::ChangeFolder(local_.WindowsPath());
  }

  // The members are destroyed after this body has run. Leaving the temporary folder first matters
  // because Windows does not remove a folder that is a process's current one.
  ~SessionTest() override {
    for (int channel = 0; channel < kChannelCount; ++channel) CloseChannel(channel);
    filk::ChangeFolder("C:\\");
  }

  static vcom::Error ConnectTo(int port) {
    SetSettingText(SettingId::ConnectionType, "TELNET");
    SetSettingText(SettingId::ConnectionSettings, "Host 127.0.0.1 TelnetPort " + std::to_string(port));
    return CheckConnectAllowed();
  }

  // What the host sends, up to and with that text.
  static std::string ReadUntil(std::string_view ending) {
    std::string text;
    // Bytes are taken one at a time and only up to the ending, so whatever follows stays queued
    // for the next call.
    const auto arrived = [&] {
      RunConnectionIdleStep();
      while (!text.ends_with(ending) && ReadHostData()) text += static_cast<char>(Session().receive.Take());
      return text.ends_with(ending);
    };
    if (!testing::Eventually(arrived))
      throw std::runtime_error{"the host did not send '" + std::string{ending} + "' but: " + text};
    return text;
  }

  static void Type(const std::string& line) { ChannelWriteFlush(kHostChannel, line + '\r'); }

  testing::TempFolder local_;
};

// The same, logged in to a shell.
class ShellTest : public SessionTest {
 protected:
  ShellTest() {
    // A constructor cannot use ASSERT_EQ, which returns a value-less result, so a refused
    // connection shows up here and again when no prompt arrives.
    EXPECT_EQ(ConnectTo(server_.Port()), vcom::Error::None);
    ReadUntil("$ ");
  }

  // Runs a command once what runs now has ended, and gives its output.
  static std::string Ask(const std::string& command) {
    // The shell joins '<''<' into <<, while the echo of the typed line keeps the quotes, so the
    // marks match output only. For "ok>>$ " the last four characters are cut and "ok" remains.
    Type("echo -n '<''<'; " + command + "; echo -n '>''>'");
    ReadUntil("<<");
    const std::string output = ReadUntil(">>$ ");
    return output.substr(0, output.size() - 4);
  }

  const testing::TempFolder& Host() const { return server_.Home(); }

  testing::TelnetServer server_;
};

}  // namespace terminal
