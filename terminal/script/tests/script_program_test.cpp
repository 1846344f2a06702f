// Scripts of the command language run by the program against real hosts.

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "terminal/resources/connection_ids.h"
#include "terminal/resources/script_ids.h"
#include "terminal/testing/terminal_test.h"

namespace terminal {
namespace {

using testing::TelnetServer;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != text.npos; }

class ScriptTest : public TerminalTest {
 protected:
  // Runs a script from the command line, as a user's shortcut would, and waits until the program has ended.
  int RunToTheEnd(const std::string& script) const {
    UserFolder().Write("t.ycl", script);
    const testing::Program program =
        desktop_.Start("KESTA.exe", "/N /U \"" + UserFolder().WindowsPath() + "\\.\" /YCLS t.ycl");
    return program.WaitForExit();
  }
};

TEST_F(ScriptTest, ConnectsWaitsSavesAndEnds) {
  const TelnetServer server{TelnetServer::Login::Required};
  RunToTheEnd("CONNECT 127.0.0.1 USING TELNET PORT " + std::to_string(server.Port()) +
              "\r\n"
              "WAIT 0:0:10 FOR \"login:\"\r\n"
              "MSAVE out.txt DELETE\r\n"
              "SHUTDOWN\r\n");
  const auto saved = UserFolder().Read("out.txt");
  ASSERT_TRUE(saved.has_value());
  EXPECT_TRUE(Contains(*saved, "login:")) << *saved;
}

TEST_F(ScriptTest, FindsWhatTheShellAnswersAndNotWhatItDoesNot) {
  const TelnetServer server;
  RunToTheEnd("CONNECT 127.0.0.1 USING TELNET PORT " + std::to_string(server.Port()) +
              "\r\n"
              "WAIT 0:0:10 FOR \"$ \"\r\n"
              "TRANSFER \"echo A$((6*7))B\"\r\n"
              "WAIT 0:0:5 FOR \"A42B\"\r\n"
              "OPEN found.txt AS 1 OUTPUT\r\n"
              "IF FOUND\r\n"
              "  WRITE 1 \"found\"\r\n"
              "ENDIF\r\n"
              "LET V1 = $SECONDS\r\n"
              "WAIT 0:0:2 FOR \"absent\"\r\n"
              "IF NOT FOUND\r\n"
              "  WRITE 1 \" missing after \" & V1 & \" \" & $SECONDS\r\n"
              "ENDIF\r\n"
              "CLOSE 1\r\n"
              "SHUTDOWN\r\n");
  const auto written = UserFolder().Read("found.txt");
  ASSERT_TRUE(written.has_value());
  ASSERT_TRUE(written->starts_with("found missing after ")) << *written;
  // The absent text is given up only when its time has passed.
  int before = 0;
  int after = 0;
  ASSERT_EQ(std::sscanf(written->c_str(), "found missing after %d %d", &before, &after), 2) << *written;
  EXPECT_GE(after - before, 1) << *written;
}

TEST_F(ScriptTest, SetsNumbersAndNamedValues) {
  const TelnetServer server;
  RunToTheEnd("CONNECT 127.0.0.1 USING TELNET PORT " + std::to_string(server.Port()) +
              "\r\n"
              "WAIT 0:0:10 FOR \"$ \"\r\n"
              "SET DISPLAY-COLUMNS 132\r\n"
              "TRANSFER \"stty size >size.txt\"\r\n"
              "WAIT 0:0:10 FOR \"$ \"\r\n"
              "CONTINUE\r\n"
              "SET TRANSFER-PROTOCOL CARRIER-PIGEON\r\n"
              "LET V1 = ERROR-CODE\r\n"
              "SET TRANSFER-PROTOCOL kermit\r\n"
              "LET V2 = ERROR-CODE\r\n"
              "OPEN codes.txt AS 1 OUTPUT\r\n"
              "WRITE 1 V1 & \" \" & V2\r\n"
              "CLOSE 1\r\n"
              "SHUTDOWN\r\n");
  EXPECT_EQ(server.Home().Read("size.txt"), "24 132\n");
  EXPECT_EQ(UserFolder().Read("codes.txt"), "161 0");
}

TEST_F(ScriptTest, SendsAndReceivesWithZmodem) {
  const TelnetServer server;
  const std::string sent = testing::RandomBytes(100 * 1024, 7);
  const std::string received = testing::RandomBytes(100 * 1024, 8);
  UserFolder().Write("up.bin", sent);
  server.Home().Write("down.bin", received);
  RunToTheEnd("CONNECT 127.0.0.1 USING TELNET PORT " + std::to_string(server.Port()) +
              "\r\n"
              "WAIT 0:0:10 FOR \"$ \"\r\n"
              "TRANSFER \"rz -b\"\r\n"
              "ZSEND up.bin BINARY\r\n"
              "WAIT 0:0:10 FOR \"$ \"\r\n"
              "TRANSFER \"sz -b down.bin\"\r\n"
              "ZRECEIVE got.bin BINARY\r\n"
              "WAIT 0:0:10 FOR \"$ \"\r\n"
              "SHUTDOWN\r\n");
  EXPECT_TRUE(server.Home().Read("up.bin") == sent);
  EXPECT_TRUE(UserFolder().Read("got.bin") == received);
}

// The server is the user's own, started before and ended after the request. Qualifiers may be shortened while they
// stay unique.
TEST_F(ScriptTest, AsksAKermitServerForAFileAndEndsIt) {
  const TelnetServer server;
  const std::string contents = testing::RandomBytes(20 * 1024, 9);
  server.Home().Write("down.bin", contents);
  RunToTheEnd("CONNECT 127.0.0.1 USING TELNET PORT " + std::to_string(server.Port()) +
              "\r\n"
              "WAIT 0:0:10 FOR \"$ \"\r\n"
              "SET KERMIT-START-REMOTE-SERVER \"\"\r\n"
              "TRANSFER \"kermit -x\"\r\n"
              "KGET got.bin fr down.bin BIN\r\n"
              "KFINISH\r\n"
              "WAIT 0:0:10 FOR \"$ \"\r\n"
              "TRANSFER \"echo back-$((2+3))\"\r\n"
              "WAIT 0:0:10 FOR \"back-5\"\r\n"
              "OPEN ended.txt AS 1 OUTPUT\r\n"
              "IF FOUND\r\n"
              "  WRITE 1 \"ended\"\r\n"
              "ENDIF\r\n"
              "CLOSE 1\r\n"
              "SHUTDOWN\r\n");
  EXPECT_TRUE(UserFolder().Read("got.bin") == contents);
  // The server has gone, and the shell answers again.
  EXPECT_EQ(UserFolder().Read("ended.txt"), "ended");
}

TEST_F(ScriptTest, TheHostRunsNothingUnlessItIsAllowedTo) {
  auto [terminal, host] = StartWithHost();
  // ENABLE passes the gate, but does nothing for a host that has not given the profile's password.
  host.Send("\x1BP2001{AENABLE YCL-HOST\x1B\\");
  host.Send("\x1BP2001{AOPEN evil.txt AS 1 OUTPUT\rCLOSE 1\x1B\\");
  host.Send("\x1BP2001{Aenable\rSHELL cmd.exe /c echo x > evil2.txt\x1B\\");
  host.Send("\x1BP2000;1;7{Sub Main\rEnd Sub\x1B\\");
  // Host-sent BASIC is refused too, and says so.
  EXPECT_TRUE(host.ReceiveUntil("\r").ends_with("!NB!010048;7\r"));
  EXPECT_FALSE(UserFolder().Has("evil.txt"));
  EXPECT_FALSE(UserFolder().Has("evil2.txt"));
}

// The kind letter B asks for a completion reply even while completion codes are off, as they are by default.
TEST_F(ScriptTest, AnAllowedHostCommandRunsAndAnswers) {
  auto [terminal, host] = StartWithHost(WithSettings({{SettingId::HostInitiatedCommands, true}}));
  host.Send("\x1BP2001{BOPEN made.txt AS 1 OUTPUT\rWRITE 1 \"by host\"\rCLOSE 1\x1B\\");
  EXPECT_TRUE(host.ReceiveUntil("S\r").ends_with("S\r"));
  EXPECT_EQ(UserFolder().Read("made.txt"), "by host");
  host.Send("\x1BP2001{BLDIR\x1B\\");
  EXPECT_TRUE(host.ReceiveUntil("F\r").ends_with("F\r"));
}

TEST_F(ScriptTest, TheCommandWindowRunsWhatIsTypedInIt) {
  const TerminalProgram terminal = Start();
  terminal.Run(CommandId::CommandWindow);
  const Window window = Desktop::WaitForWindow({"Vantorel.CmdWin"});
  const Window edit = window.Child({"Edit", {}, 9463});
  edit.SetText("OPEN cw.txt AS 1 OUTPUT\r\n  WRITE 1 \"from the window\"\r\nCLOSE 1");
  window.Choose("Run/Run");
  WaitFor([&] { return UserFolder().Read("cw.txt") == "from the window"; });
  edit.SetText("OPEN cw2.txt AS 2 OUTPUT\r\nWRITE 2 \"second\"\r\nCLOSE 2");
  window.Choose("Run/Run");
  WaitFor([&] { return UserFolder().Read("cw2.txt") == "second"; });
}

TEST_F(ScriptTest, TheCommandWindowKeepsItsOptions) {
  const TerminalProgram terminal = Start();
  terminal.Run(CommandId::CommandWindow);
  const Window window = Desktop::WaitForWindow({"Vantorel.CmdWin"});
  const auto options = [&] {
    window.Choose("Options/Window Options...");
    return Desktop::WaitForDialog("Command Window Options");
  };
  const Window first = options();
  const bool inFront = first.Item(IDC_COMMAND_WINDOW_IN_FRONT).Checked();
  const bool confirm = first.Item(IDC_COMMAND_WINDOW_CONFIRM_EXIT).Checked();
  first.Item(IDC_COMMAND_WINDOW_IN_FRONT).SetChecked(!inFront);
  first.Item(IDC_COMMAND_WINDOW_CONFIRM_EXIT).SetChecked(!confirm);
  first.Command(testing::kIdOk);
  first.WaitUntilGone();
  const Window second = options();
  EXPECT_EQ(second.Item(IDC_COMMAND_WINDOW_IN_FRONT).Checked(), !inFront);
  EXPECT_EQ(second.Item(IDC_COMMAND_WINDOW_CONFIRM_EXIT).Checked(), !confirm);
  second.Item(IDC_COMMAND_WINDOW_IN_FRONT).SetChecked(inFront);
  second.Command(testing::kIdCancel);
  second.WaitUntilGone();
  const Window third = options();
  EXPECT_EQ(third.Item(IDC_COMMAND_WINDOW_IN_FRONT).Checked(), !inFront);
  third.Command(testing::kIdCancel);
}

TEST_F(ScriptTest, AsksInABoxAndTellsACancel) {
  UserFolder().Write("t.ycl",
                     "ACCEPTBOX V1 PROMPT \"Your name?\" TITLE \"Asking\" DEFAULT \"joe\"\r\n"
                     "CONTINUE\r\n"
                     "ACCEPTBOX V2 PROMPT \"Again?\" TITLE \"Asking again\" NOTE\r\n"
                     "LET V3 = ERROR-CODE\r\n"
                     "OPEN r.txt AS 1 OUTPUT\r\n"
                     "WRITE 1 V1 & \"|\" & V2 & \"|\" & V3\r\n"
                     "CLOSE 1\r\n"
                     "SHUTDOWN\r\n");
  const testing::Program program =
      desktop_.Start("KESTA.exe", "/N /U \"" + UserFolder().WindowsPath() + "\\.\" /YCLS t.ycl");
  const Window first = Desktop::WaitForDialog("Asking");
  EXPECT_EQ(first.Item(IDC_YCL_INPUT_TEXT).Text(), "joe");
  first.Item(IDC_YCL_INPUT_TEXT).SetText("ann");
  first.Command(testing::kIdOk);
  const Window second = Desktop::WaitForDialog("Asking again");
  second.Command(testing::kIdCancel);
  program.WaitForExit();
  EXPECT_EQ(UserFolder().Read("r.txt"), "ann||164");
}

TEST_F(ScriptTest, AcceptsWhatIsTypedUpToItsTerminator) {
  UserFolder().Write("t.ycl",
                     "OPEN ready.txt AS 1 OUTPUT\r\n"
                     "CLOSE 1\r\n"
                     "ACCEPT 0:0:30 V1 LIMIT 5 TERMINATOR V2 UNTIL \"#!\"\r\n"
                     "LET V3 = \"timed out\"\r\n"
                     "IF FOUND\r\n"
                     "  LET V3 = \"ended\"\r\n"
                     "ENDIF\r\n"
                     "OPEN r.txt AS 1 OUTPUT\r\n"
                     "WRITE 1 V1 & \"|\" & V2 & \"|\" & V3\r\n"
                     "CLOSE 1\r\n"
                     "SHUTDOWN\r\n");
  const testing::Program program =
      desktop_.Start("KESTA.exe", "/N /U \"" + UserFolder().WindowsPath() + "\\.\" /YCLS t.ycl");
  const Window main = Desktop::WaitForWindow({.className = "ksWindow"});
  WaitFor([&] { return UserFolder().Has("ready.txt"); }, "the script to begin reading");
  main.Activate();
  // A rubbed-out character goes, and what passes the limit is refused.
  Desktop::Type("abcx");
  Desktop::Press(Key::Backspace);
  Desktop::Type("defgh#");
  program.WaitForExit();
  EXPECT_EQ(UserFolder().Read("r.txt"), "abcde|#|ended");
}

// The key events of a trace file: what follows its header records, without time stamps, bytes and notes.
std::vector<std::pair<int, int>> TracedKeys(const std::string& file) {
  constexpr int kEventsStart = 1;
  constexpr int kKeyEvents[] = {1, 2, 32, 33};
  size_t at = 0;
  while (at + 2 <= file.size() && !(file[at] == kEventsStart && file[at + 1] == 0))
    at += 2 + static_cast<unsigned char>(file[at + 1]);
  std::vector<std::pair<int, int>> keys;
  for (at += 2; at + 2 <= file.size() && file[at] != 0; at += 2) {
    const int type = static_cast<unsigned char>(file[at]);
    if (std::ranges::count(kKeyEvents, type) != 0) keys.emplace_back(type, static_cast<unsigned char>(file[at + 1]));
  }
  return keys;
}

// A typed character is event 1; a command of 256 or more is event 33 with its high byte, then event 2 with its low.
TEST_F(ScriptTest, TheEventTraceKeepsWhatTheUserTypes) {
  auto [terminal, host] = StartWithHost();
  terminal.Run(CommandId::StartTrace);
  const Window save = Desktop::WaitForDialog("Save As");
  save.Child({.className = "Edit"}).SetText(UserFolder().WindowsPath("keys.yev"));
  save.Command(testing::kIdOk);
  save.WaitUntilGone();
  terminal.Type("ab\n");
  host.ReceiveUntil("\r");
  terminal.Run(CommandId::StartTrace);
  constexpr int kReturn = static_cast<int>(CommandId::Return);
  constexpr int kStartTrace = static_cast<int>(CommandId::StartTrace);
  const std::vector<std::pair<int, int>> typed = {
      {1, 'a'}, {1, 'b'}, {33, kReturn >> 8}, {2, kReturn & 0xFF}, {33, kStartTrace >> 8}, {2, kStartTrace & 0xFF}};
  std::vector<std::pair<int, int>> keys;
  EXPECT_TRUE(testing::Eventually([&] {
    keys = TracedKeys(UserFolder().Read("keys.yev").value_or(""));
    return keys == typed;
  })) << keys.size()
      << " key events";
}

TEST_F(ScriptTest, RunsABasicScriptFromTheCommandLine) {
  UserFolder().Write("t.nbs",
                     "Option Explicit\r\n"
                     "Function Greeting(who As String) As String\r\n"
                     "  Greeting = \"Hello, \" & UCase$(who)\r\n"
                     "End Function\r\n"
                     "Sub Main\r\n"
                     "  Dim i As Integer, text As String\r\n"
                     "  For i = 1 To 3\r\n"
                     "    text = text & i\r\n"
                     "  Next\r\n"
                     "  MsgBox Greeting(Command$) & \" \" & text & \" \" & vcErrNotInFTPServerMode & vcTrue\r\n"
                     "End Sub\r\n");
  [[maybe_unused]] const TerminalProgram terminal = Start("/NBS t.nbs world");
  // The first box is the script's own: the engine reaches the program's Application object without a complaint.
  EXPECT_EQ(Desktop::AnswerMessageBox(), "Hello, WORLD 123 10094-1");
}

TEST_F(ScriptTest, ABasicScriptConnectsWaitsAndSavesTheScreen) {
  const TelnetServer server{TelnetServer::Login::Required};
  UserFolder().Write("t.nbs",
                     "Sub Main\r\n"
                     "  With Application\r\n"
                     "    .ConnectionType = \"TELNET\"\r\n"
                     "    .ConnectionSettings = \"Host 127.0.0.1 TelnetPort " +
                         std::to_string(server.Port()) +
                         "\"\r\n"
                         "    .Connect\r\n"
                         "    If .WaitForString(\"login:\", 10) Then .SaveDisplayMemory \"out.txt\"\r\n"
                         "    .Quit\r\n"
                         "  End With\r\n"
                         "End Sub\r\n");
  const testing::Program program =
      desktop_.Start("KESTA.exe", "/N /U \"" + UserFolder().WindowsPath() + "\\.\" /NBS t.nbs");
  program.WaitForExit();
  const auto saved = UserFolder().Read("out.txt");
  ASSERT_TRUE(saved.has_value());
  EXPECT_TRUE(Contains(*saved, "login:")) << *saved;
}

// What a recorded script's literal ".Transmit" lines send, in order, with "& CR" as "\r".
std::string TransmittedText(const std::string& script) {
  constexpr std::string_view kTransmit = ".Transmit \"";
  constexpr std::string_view kWithReturn = "\" & CR";
  std::string sent;
  std::istringstream lines{script};
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t start = line.find(kTransmit);
    if (start == std::string::npos) continue;
    const std::string_view rest = std::string_view{line}.substr(start + kTransmit.size());
    const bool withReturn = rest.ends_with(kWithReturn);
    sent += rest.substr(0, rest.find('"'));
    if (withReturn) sent += '\r';
  }
  return sent;
}

TEST_F(ScriptTest, RecordsATypedLoginWithoutItsPassword) {
  const TelnetServer server{TelnetServer::Login::Required};
  const TerminalProgram terminal = Start();
  terminal.Run(CommandId::StartRecordingScript);
  terminal.RunCommandLine("CONNECT 127.0.0.1 USING TELNET PORT " + std::to_string(server.Port()));
  terminal.WaitForText("login:");
  terminal.Type(std::string{testing::kPeerUser} + "\n");
  terminal.WaitForText("Password:");
  terminal.Type(std::string{testing::kPeerPassword} + "\n");
  terminal.WaitForText("\r\n$");
  terminal.Run(CommandId::StopRecordingScript);
  const Window dialog = Desktop::WaitForDialog("Stop Recording");
  // A connection was made during the recording, so the script is offered as the connection's own.
  EXPECT_TRUE(dialog.Item(IDC_RECORD_CONNECTION_SCRIPT).Checked());
  dialog.Child({.className = "Edit"}).SetText("login.nbs");
  dialog.Command(testing::kIdOk);
  dialog.WaitUntilGone();
  // The program writes the file once the dialog has gone.
  WaitFor([&] { return Contains(UserFolder().Read("login.nbs").value_or(""), "End Sub"); }, "the recording");
  const std::string script = UserFolder().Read("login.nbs").value_or("");
  EXPECT_TRUE(Contains(script, ".WaitForString \"login: \"")) << script;
  // The test reads the screen through the program's own commands, which the recorder takes down too, so a typed
  // line may be recorded in pieces around them.
  EXPECT_TRUE(Contains(TransmittedText(script), std::string{testing::kPeerUser} + "\r")) << script;
  EXPECT_TRUE(Contains(script, ".Transmit Password, vcDecodePassword")) << script;
  EXPECT_FALSE(Contains(script, "\"" + std::string{testing::kPeerPassword} + "\"")) << script;
}

// A connection that the user makes is kept quietly, so that a recording begun at the log-in prompt has it.
TEST_F(ScriptTest, ARecordingBegunAtTheLoginPromptKeepsThePrompt) {
  auto [terminal, host] = StartWithHost();
  // The cursor's place on the status line tells that the prompt has been taken in.
  host.Send("\r\nlogin: ");
  WaitFor([&] { return Contains(terminal.Status(), "2, 8"); }, "the prompt");
  EXPECT_FALSE(Contains(terminal.Status(), "Recording")) << terminal.Status();
  terminal.Run(CommandId::StartRecordingScript);
  WaitFor([&] { return Contains(terminal.Status(), "Recording"); }, "the recording indicator");
  terminal.Type(std::string{testing::kPeerUser} + "\n");
  EXPECT_TRUE(host.ReceiveUntil("\r").ends_with(std::string{testing::kPeerUser} + "\r"));
  terminal.Run(CommandId::StopRecordingScript);
  const Window dialog = Desktop::WaitForDialog("Stop Recording");
  dialog.Child({.className = "Edit"}).SetText("prompt.nbs");
  dialog.Command(testing::kIdOk);
  dialog.WaitUntilGone();
  WaitFor([&] { return Contains(UserFolder().Read("prompt.nbs").value_or(""), "End Sub"); }, "the recording");
  const std::string script = UserFolder().Read("prompt.nbs").value_or("");
  EXPECT_TRUE(Contains(script, ".WaitForString \"login: \"")) << script;
  EXPECT_TRUE(Contains(TransmittedText(script), std::string{testing::kPeerUser} + "\r")) << script;
}

TEST_F(ScriptTest, TheStopDialogResumesDiscardsOrCopiesTheRecording) {
  const TerminalProgram terminal = Start();
  terminal.Run(CommandId::StartRecordingScript);
  // The toolbar's window is made anew when it is shown again.
  const auto toolbarShown = [] {
    const auto found = Desktop::FindAll({.className = "tbrk6xToolbar", .text = "Recording"});
    return std::ranges::any_of(found, &Window::Visible);
  };
  WaitFor(toolbarShown, "the recorder's toolbar");
  const auto stop = [&] {
    terminal.Run(CommandId::StopRecordingScript);
    return Desktop::WaitForDialog("Stop Recording");
  };
  // The system's dialog takes a type once the list has been closed on it, as a user would.
  const auto chooseType = [](const Window& dialog, const std::string& type) {
    constexpr int kTypeList = 1136;
    constexpr int kWmCommand = 0x0111;
    constexpr int kSelectionEnded = 9;
    const Window list = dialog.Item(kTypeList);
    list.Select(type);
    dialog.Post(kWmCommand, (kSelectionEnded << 16) | kTypeList, list.Handle());
  };
  Window dialog = stop();
  EXPECT_FALSE(toolbarShown());
  // The program that drives the terminal from outside can be neither edited here nor the connection's script.
  const Window editor = dialog.Item(IDC_RECORD_EDITOR);
  editor.Click();
  WaitFor([&] { return editor.Checked(); }, "the editor option");
  EXPECT_FALSE(dialog.Item(IDC_RECORD_CLIPBOARD).Enabled());
  chooseType(dialog, "BASIC program that drives Kesta");
  WaitFor([&] { return !editor.Enabled(); }, "the editor option to be refused");
  EXPECT_FALSE(editor.Checked());
  EXPECT_FALSE(dialog.Item(IDC_RECORD_CONNECTION_SCRIPT).Enabled());
  chooseType(dialog, "Kesta BASIC script");
  WaitFor([&] { return editor.Enabled() && editor.Checked(); }, "the editor option to come back");

  dialog.Item(testing::kIdCancel).Click();
  dialog.WaitUntilGone();
  WaitFor([&] { return toolbarShown(); }, "the recorder's toolbar after Resume");
  EXPECT_TRUE(Contains(terminal.Status(), "Recording")) << terminal.Status();

  // Each stop starts with the options off.
  dialog = stop();
  EXPECT_FALSE(dialog.Item(IDC_RECORD_EDITOR).Checked());
  dialog.Item(IDC_RECORD_CLIPBOARD).Click();
  const Window copy = dialog.Item(IDC_RECORD_COPY);
  WaitFor([&] { return copy.Visible(); }, "the Copy button");
  EXPECT_TRUE(dialog.FindAll({.className = "Button", .text = "Save"}).empty());
  Desktop::SetClipboard("before");
  copy.Click();
  dialog.WaitUntilGone();
  WaitFor([&] { return Contains(Desktop::Clipboard().value_or(""), "End Sub"); }, "the script on the clipboard");
  WaitFor(
      [&] { return Desktop::FindAll({.className = "tbrk6xToolbar", .text = "Recording", .hiddenToo = true}).empty(); },
      "the recorder's toolbar to go");

  terminal.Run(CommandId::StartRecordingScript);
  dialog = stop();
  dialog.Item(IDC_RECORD_DISCARD).Click();
  dialog.WaitUntilGone();
  WaitFor([&] { return !Contains(terminal.Status(), "Recording"); }, "the recording to end");
}

TEST_F(ScriptTest, LoopsOverFilesAndCopiesLineByLine) {
  UserFolder().Write("one.dat", "1");
  UserFolder().Write("two.dat", "2");
  UserFolder().Write("three.dat", "3");
  const std::string text = "first line\r\nsecond\r\n\r\nlast without end";
  UserFolder().Write("source.txt", text);
  RunToTheEnd(
      "OPEN names.txt AS 2 OUTPUT\r\n"
      "FOR V3 IN *.dat GOSUB name\r\n"
      "CLOSE 2\r\n"
      "IF EXIST(names.txt)\r\n"
      "  IF 1 = 2\r\n"
      "    SHUTDOWN\r\n"
      "  ELSE\r\n"
      "    GOSUB copy\r\n"
      "  ENDIF\r\n"
      "ELSE\r\n"
      "  SHUTDOWN\r\n"
      "ENDIF\r\n"
      "CONTINUE\r\n"
      "ERASE none.*\r\n"
      "LET V5 = ERROR-CODE\r\n"
      "CONTINUE\r\n"
      "LDIR\r\n"
      "LET V6 = ERROR-CODE\r\n"
      "CONTINUE\r\n"
      "SET ENABLE-YCL NO\r\n"
      "LET V7 = ERROR-CODE\r\n"
      "OPEN codes.txt AS 1 OUTPUT\r\n"
      "WRITE 1 V5 & \" \" & V6 & \" \" & V7\r\n"
      "CLOSE 1\r\n"
      "SHUTDOWN\r\n"
      ":name\r\n"
      "WRITE 2 V3 & \"^M^J\"\r\n"
      "RETURN\r\n"
      ":copy\r\n"
      "OPEN source.txt AS 1 INPUT\r\n"
      "OPEN copy.txt AS 3 OUTPUT\r\n"
      ":again\r\n"
      "IF NOT EOF(1)\r\n"
      "  READ 1 V4\r\n"
      "  WRITE 3 V4\r\n"
      "  GOTO again\r\n"
      "ENDIF\r\n"
      "CLOSE 1\r\n"
      "CLOSE 3\r\n"
      "RETURN\r\n");
  auto names = UserFolder().Read("names.txt").value_or("");
  for (const char* name : {"one.dat", "two.dat", "three.dat"}) EXPECT_TRUE(Contains(names, name)) << names;
  EXPECT_EQ(std::count(names.begin(), names.end(), '\n'), 3) << names;
  EXPECT_EQ(UserFolder().Read("copy.txt"), text);
  EXPECT_EQ(UserFolder().Read("codes.txt"), "10 160 161");
}

TEST_F(ScriptTest, AScriptThatCannotBeFoundIsReportedAsAFileError) {
  UserFolder().Write("t.ycl", "INVOKE nothere\r\nSHUTDOWN\r\n");
  const testing::Program program =
      desktop_.Start("KESTA.exe", "/N /U \"" + UserFolder().WindowsPath() + "\\.\" /YCLS t.ycl");
  EXPECT_EQ(Desktop::AnswerMessageBox(), "The file nothere was not found.");
  program.Kill();
}

TEST_F(ScriptTest, ACalledScriptIsFirstLookedForBesideItsCaller) {
  const auto writer = [](const char* word) {
    return std::string{"OPEN r.txt AS 1 OUTPUT\r\nWRITE 1 \""} + word + "\"\r\nCLOSE 1\r\n";
  };
  UserFolder().Write("x.ycl", writer("with the extension"));
  UserFolder().Write("sub/x", writer("beside the caller"));
  UserFolder().Write("sub/inner.ycl", "CALL x\r\n");
  RunToTheEnd("CALL sub\\inner\r\nSHUTDOWN\r\n");
  EXPECT_EQ(UserFolder().Read("r.txt"), "beside the caller");
}

TEST_F(ScriptTest, ReadsTheScreenAndTheSettings) {
  RunToTheEnd(
      "DISPLAY \"alpha beta^M^J\"\r\n"
      "DISPLAY \"gamma 42^M^J\"\r\n"
      "LET V1 = SCREENFIND(\"gamma\")\r\n"
      "LET V2 = SCREENFIELD(\"gamma \", 2)\r\n"
      "LET V3 = SCREEN(1, 1, 5)\r\n"
      "LET V4 = VALUE(VARIABLE-LENGTH)\r\n"
      "LET V5 = LENGTH(SCREEN(1, 1, 2, 80))\r\n"
      "OPEN r.txt AS 1 OUTPUT\r\n"
      "WRITE 1 V1 & \"|\" & V2 & \"|\" & V3 & \"|\" & V4 & \"|\" & V5\r\n"
      "CLOSE 1\r\n"
      "SHUTDOWN\r\n");
  // Two rows of text, each ended by CR, without the blanks after them.
  EXPECT_EQ(UserFolder().Read("r.txt"), "2|42|alpha\r|80|20");
}

TEST_F(ScriptTest, ChangesAndListsTheKeyMap) {
  RunToTheEnd(
      "KEYMAP F5 TO \"hello\"\r\n"
      "CONTINUE\r\n"
      "KEYMAP F6 TO\r\n"
      "LET V1 = ERROR-CODE\r\n"
      "CONTINUE\r\n"
      "KEYMAP NOSUCHKEY TO EditCopy\r\n"
      "LET V2 = ERROR-CODE\r\n"
      "SCANCODE 87 MYKEY\r\n"
      "KEYMAP CTRL+MYKEY TO EditCopy\r\n"
      "KEYMAP CHANGED COMMANDS\r\n"
      "LET V3 = SCREENFIND(\"TO \"\"hello\"\"\")\r\n"
      "LET V4 = SCREENFIND(\"MYKEY\")\r\n"
      "OPEN r.txt AS 1 OUTPUT\r\n"
      "WRITE 1 V1 & \"|\" & V2 & \"|\" & V3 & \"|\" & V4\r\n"
      "CLOSE 1\r\n"
      "SHUTDOWN\r\n");
  const std::string result = UserFolder().Read("r.txt").value_or("");
  EXPECT_TRUE(result.starts_with("162|162|")) << result;
  EXPECT_EQ(result.find("|0"), std::string::npos) << "both assignments are listed: " << result;
}

TEST_F(ScriptTest, LocksAndUnlocksTheProfileWithItsPassword) {
  RunToTheEnd(
      "DISABLE ENABLE secret\r\n"
      "CONTINUE\r\n"
      "ENABLE YCL-LOCAL\r\n"
      "LET V1 = ERROR-CODE\r\n"
      "DISABLE ENABLE\r\n"
      "CONTINUE\r\n"
      "ENABLE ENABLE wrong\r\n"
      "LET V2 = ERROR-CODE\r\n"
      "ENABLE ENABLE secret\r\n"
      "ENABLE YCL-LOCAL\r\n"
      "LET V3 = ERROR-CODE\r\n"
      "OPEN codes.txt AS 1 OUTPUT\r\n"
      "WRITE 1 V1 & \" \" & V2 & \" \" & V3\r\n"
      "CLOSE 1\r\n"
      "SHUTDOWN\r\n");
  // The lock without a password, while locked, left the code in place: the right password still unlocks.
  EXPECT_EQ(UserFolder().Read("codes.txt"), "161 161 0");
}

}  // namespace
}  // namespace terminal
