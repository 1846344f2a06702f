// Scripts of the command language run by the program against real hosts.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>

#include "base/text.h"
#include "terminal/resources/connection_ids.h"
#include "terminal/resources/host_transfer_ids.h"
#include "terminal/resources/script_ids.h"
#include "terminal/resources/usek6x_ids.h"
#include "terminal/testing/terminal_test.h"

namespace terminal {
namespace {

using testing::TelnetServer;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != text.npos; }

// The lines of a saved display memory, which MSAVE writes at their full width, without their trailing blanks.
std::string SavedLines(const std::string& saved) {
  std::string lines;
  for (const std::string_view line : base::Split(saved, '\n')) {
    if (!lines.empty()) lines += '\n';
    lines += base::TrimRight(base::TrimRight(line, "\r"), " ");
    if (line.ends_with('\r')) lines += '\r';
  }
  return lines;
}

class ScriptTest : public TerminalTest {
 protected:
  // Starts a script from the command line, as a user's shortcut would.
  testing::Program StartScript(const std::string& script) const {
    UserFolder().Write("t.ycl", script);
    return desktop_.Start("KESTA.exe", "/N /U \"" + UserFolder().WindowsPath() + "\\.\" /YCLS t.ycl");
  }
  // The same, and waits until the program has ended.
  int RunToTheEnd(const std::string& script) const { return StartScript(script).WaitForExit(); }

  // A script begins with these lines when it comes to the statement that takes keys.
  static constexpr char kSignalReady[] = "OPEN ready.txt AS 1 OUTPUT\r\nCLOSE 1\r\n";
  // Waits for the signal, and gives the terminal's window the keyboard.
  void ActivateOnceReady(const Window& main, const char* what) const {
    WaitFor([&] { return UserFolder().Has("ready.txt"); }, what);
    main.Activate();
  }

  // Runs a BASIC script from the command line and answers the first message box that it shows, giving its text.
  std::string AnswerBasicScriptsBox(const std::string& script, const std::string& arguments = {}) const {
    UserFolder().Write("t.nbs", script);
    [[maybe_unused]] const TerminalProgram terminal = Start("/NBS t.nbs" + arguments);
    return Desktop::AnswerMessageBox();
  }
  // The lines of a BASIC script's With Application block that connect to the server.
  static std::string BasicConnectLines(const TelnetServer& server) {
    return "    .ConnectionType = \"TELNET\"\r\n"
           "    .ConnectionSettings = \"Host 127.0.0.1 TelnetPort " +
           std::to_string(server.Port()) +
           "\"\r\n"
           "    .Connect\r\n";
  }

  // A BASIC script that computes and never waits, once the status line shows it running.
  TerminalProgram StartEndlessBasicScript() const {
    UserFolder().Write("loop.nbs",
                       "Sub Main\r\n"
                       "  Dim i As Integer\r\n"
                       "  Do\r\n"
                       "    i = (i + 1) Mod 1000\r\n"
                       "  Loop\r\n"
                       "End Sub\r\n");
    TerminalProgram terminal = Start("/NBS loop.nbs");
    WaitFor([&] { return Contains(terminal.Status(), "|Script|"); }, "the script to run");
    return terminal;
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

// A failed transfer of the older protocol stops the script, unless the script may not be interrupted: then it goes on
// and finds the failure in ERROR-CODE.
TEST_F(ScriptTest, AFailedOlderTransferGoesOnWhileTheScriptCannotBeInterrupted) {
  const TelnetServer server;
  UserFolder().Write("up.txt", "text\r\n");
  RunToTheEnd("CONNECT 127.0.0.1 USING TELNET PORT " + std::to_string(server.Port()) +
              "\r\n"
              "WAIT 0:0:10 FOR \"$ \"\r\n"
              "SET TRANSFER-PROTOCOL OLD-ZYV\r\n"
              "SET HOST-STARTUP \"no-such-host-program\"\r\n"
              "SET RECEIVE-TIMEOUT 2\r\n"
              "SET RETRY-LIMIT 1\r\n"
              "SET DISABLE-INTERRUPT YES\r\n"
              "SET DISABLE-MESSAGES YES\r\n"
              "SEND up.txt\r\n"
              "LET V1 = ERROR-CODE\r\n"
              "SET DISABLE-INTERRUPT NO\r\n"
              "OPEN codes.txt AS 1 OUTPUT\r\n"
              "WRITE 1 V1\r\n"
              "CLOSE 1\r\n"
              "SHUTDOWN\r\n");
  const std::string codes = UserFolder().Read("codes.txt").value_or("");
  EXPECT_FALSE(codes.empty());
  EXPECT_NE(codes, "0");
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

// The library protocol's qualifiers reach the transfer: what to do with a file that the host has, which files of a
// pattern take part, and which statements are malformed.
TEST_F(ScriptTest, TheLibraryProtocolTakesItsQualifiers) {
  const TelnetServer server;
  server.Home().Write("keep.bin", "old");
  server.Home().Write("over.bin", "old");
  UserFolder().Write("keep.bin", "new");
  UserFolder().Write("over.bin", "new");
  UserFolder().Write("a1.dat", "a1");
  UserFolder().Write("b1.dat", "b1");
  UserFolder().Write("opts.txt", "line\r\nmore\r\n");
  UserFolder().Write("k", "named like KEEP");
  const std::string peer = testing::SourcePath("build/native/bin/unxpeer2");
  // A syntax error is caught, and its code kept, one statement at a time.
  std::string refused;
  for (const char* statement :
       {"SEND keep.bin IMAGE REC=80", "SEND keep.bin WITH-ATTRIBUTES IMAGE", "SEND keep.bin CCTL",
        "RECEIVE keep.bin OVERWRITE", "RECEIVE keep.bin ATTRIBUTES-ONLY WITH-ATTRIBUTES", "SEND keep.bin COUNTED",
        "SEND keep.bin PRINT SUBMIT", "SEND keep.bin BEFORE 31-02", "SEND keep.bin EXCLUDE b*",
        "SEND keep.bin SKIP PURGE", "RECEIVE keep.bin USING \"x\""}) {
    refused += "CONTINUE\r\n" + std::string{statement} + "\r\nLET V1 = ERROR-CODE\r\nWRITE 1 V1 & \" \"\r\n";
  }
  RunToTheEnd("CONNECT 127.0.0.1 USING TELNET PORT " + std::to_string(server.Port()) +
              "\r\n"
              "WAIT 0:0:10 FOR \"$ \"\r\n"
              "SET TRANSFER-PROTOCOL ZYV\r\n"
              "SET SYSTEM-TYPE UNIX\r\n"
              "SET DEFAULT-TRANSFER-METHOD BINARY\r\n"
              "SET HOST-START-ZYV \"" +
              peer + "\"\r\nOPEN codes.txt AS 1 OUTPUT\r\n" + refused +
              "SEND keep.bin SKIP\r\n"
              "SEND over.bin OVERW\r\n"
              "SEND *.dat EXCLUDE (b*) REC=80 BINARY COUNTED DATED\r\n"
              "CONTINUE\r\n"
              "SEND b1.dat SINCE 1-1-2099 12:00\r\n"
              "CONTINUE\r\n"
              "SEND b1.dat USING nothing.txt\r\n"
              "LET V1 = ERROR-CODE\r\n"
              "WRITE 1 \"|\" & V1 & \"|\"\r\n"
              "SEND b1.dat TO using.dat USING opts.txt\r\n"
              "SEND k TO k.dat\r\n"
              "WAIT 0:0:10 FOR \"$ \"\r\n"
              "LET V3 = $CONNECTION-HANDLE\r\n"
              "SERVER\r\n"
              "CONTINUE\r\n"
              "SERVER\r\n"
              "LET V1 = ERROR-CODE\r\n"
              "WRITE 1 V1\r\n"
              "WRITE 1 \"/\" & $CONNECTION-HANDLE & \"/\"\r\n"
              "SEND a1.dat TO served.dat\r\n"
              "FINISH\r\n"
              "LET V4 = $CONNECTION-HANDLE\r\n"
              "SET TRANSFER-PROTOCOL ZMODEM\r\n"
              "CONTINUE\r\n"
              "SEND a1.dat\r\n"
              "LET V1 = ERROR-CODE\r\n"
              "WRITE 1 \" \" & V1\r\n"
              "CLOSE 1\r\n"
              "OPEN handles.txt AS 1 OUTPUT\r\n"
              "WRITE 1 V3 & \" \" & V4\r\n"
              "CLOSE 1\r\n"
              "SHUTDOWN\r\n");
  // The server holds the session's port while it runs, and FINISH gives the same port back.
  const std::string handles = UserFolder().Read("handles.txt").value_or("");
  const std::string before = handles.substr(0, handles.find(' '));
  EXPECT_NE(before, "0");
  EXPECT_EQ(handles, before + " " + before);
  EXPECT_EQ(server.Home().Read("keep.bin"), "old");
  EXPECT_EQ(server.Home().Read("over.bin"), "new");
  EXPECT_EQ(server.Home().Read("a1.dat"), "a1");
  EXPECT_EQ(server.Home().Read("b1.dat"), std::nullopt);
  EXPECT_EQ(server.Home().Read("using.dat"), "b1");
  EXPECT_EQ(server.Home().Read("k.dat"), "named like KEEP");
  EXPECT_EQ(server.Home().Read("served.dat"), "a1");
  EXPECT_EQ(UserFolder().Read("codes.txt"), "161 161 161 161 161 161 161 161 161 161 161 |162|162/0/ 162");
}

// A server holds the port that the session had. A session that connects anew meanwhile is not the server's: its
// transfers and a second server are refused, and FINISH leaves the session on its new connection.
TEST_F(ScriptTest, ASessionThatConnectsAnewIsNotTheServers) {
  const TelnetServer server;
  UserFolder().Write("a1.dat", "a1");
  const std::string connect = "CONNECT 127.0.0.1 USING TELNET PORT " + std::to_string(server.Port()) +
                              "\r\n"
                              "WAIT 0:0:10 FOR \"$ \"\r\n";
  RunToTheEnd(connect +
              "SET TRANSFER-PROTOCOL ZYV\r\n"
              "SET SYSTEM-TYPE UNIX\r\n"
              "SET HOST-START-ZYV \"" +
              testing::SourcePath("build/native/bin/unxpeer2") +
              "\"\r\n"
              "SERVER\r\n" +
              connect +
              "LET V3 = $CONNECTION-HANDLE\r\n"
              "CONTINUE\r\n"
              "SEND a1.dat\r\n"
              "LET V1 = ERROR-CODE\r\n"
              "CONTINUE\r\n"
              "SERVER\r\n"
              "LET V2 = ERROR-CODE\r\n"
              "FINISH\r\n"
              "OPEN codes.txt AS 1 OUTPUT\r\n"
              "WRITE 1 V1 & \" \" & V2 & \" \" & V3 & \" \" & $CONNECTION-HANDLE\r\n"
              "CLOSE 1\r\n"
              "SHUTDOWN\r\n");
  EXPECT_EQ(server.Home().Read("a1.dat"), std::nullopt);
  const std::string codes = UserFolder().Read("codes.txt").value_or("");
  ASSERT_TRUE(codes.starts_with("162 162 ")) << codes;
  const std::string handles = codes.substr(8);
  const std::string anew = handles.substr(0, handles.find(' '));
  EXPECT_NE(anew, "0");
  EXPECT_EQ(handles, anew + " " + anew);
}

// While a transfer server that a script started holds the connection, the program does not close.
TEST_F(ScriptTest, TheProgramStaysWhileAScriptsTransferServerRuns) {
  const TelnetServer server;
  const testing::Program program = StartScript("CONNECT 127.0.0.1 USING TELNET PORT " + std::to_string(server.Port()) +
                                               "\r\n"
                                               "WAIT 0:0:10 FOR \"$ \"\r\n"
                                               "SET TRANSFER-PROTOCOL ZYV\r\n"
                                               "SERVER\r\n"
                                               "SHUTDOWN\r\n");
  EXPECT_EQ(Desktop::AnswerMessageBox(), "A file transfer server is running. Stop it first.");
  EXPECT_EQ(program.ExitCode(), std::nullopt);
}

// RECEIVE names the host's file first; "{}" asks for the names that were left open, and a cancel leaves its status.
TEST_F(ScriptTest, TheLibraryProtocolReceivesAndAsksForNames) {
  const TelnetServer server;
  server.Home().Write("down.bin", "down");
  server.Home().Write("asked.bin", "asked");
  const testing::Program program = StartScript("CONNECT 127.0.0.1 USING TELNET PORT " + std::to_string(server.Port()) +
                                               "\r\n"
                                               "WAIT 0:0:10 FOR \"$ \"\r\n"
                                               "SET TRANSFER-PROTOCOL ZYV\r\n"
                                               "SET SYSTEM-TYPE UNIX\r\n"
                                               "SET DEFAULT-TRANSFER-METHOD BINARY\r\n"
                                               "SET HOST-START-ZYV \"" +
                                               testing::SourcePath("build/native/bin/unxpeer2") +
                                               "\"\r\n"
                                               "RECEIVE down.bin\r\n"
                                               "RECEIVE down.bin FROM mine.bin\r\n"
                                               "RECEIVE {} FROM chosen.bin\r\n"
                                               "OPEN codes.txt AS 1 OUTPUT\r\n"
                                               "CONTINUE\r\n"
                                               "RECEIVE {} FROM never.bin\r\n"
                                               "LET V1 = ERROR-CODE\r\n"
                                               "CONTINUE\r\n"
                                               "KSEND {}\r\n"
                                               "LET V2 = ERROR-CODE\r\n"
                                               "CONTINUE\r\n"
                                               "SEND {}\r\n"
                                               "LET V3 = ERROR-CODE\r\n"
                                               "WRITE 1 V1 & \" \" & V2 & \" \" & V3\r\n"
                                               "CLOSE 1\r\n"
                                               "SHUTDOWN\r\n");
  const Window asked = Desktop::WaitForDialog("Receive from Host");
  asked.Item(IDC_HOST_FILE_NAME).SetText("asked.bin");
  asked.Command(testing::kIdOk);
  asked.WaitUntilGone();  // else the next wait may find this one again as it closes
  const Window never = Desktop::WaitForDialog("Receive from Host");
  never.Command(testing::kIdCancel);
  never.WaitUntilGone();
  Desktop::WaitForDialog("Send File").Command(testing::kIdCancel);
  // With both names open the library's own dialog chooses the files; closing it transfers nothing.
  Desktop::WaitForDialog("File Transfer - Untitled - Kesta").Command(testing::kIdCancel);
  program.WaitForExit();
  EXPECT_EQ(UserFolder().Read("down.bin"), "down");
  EXPECT_EQ(UserFolder().Read("mine.bin"), "down");
  EXPECT_EQ(UserFolder().Read("chosen.bin"), "asked");
  EXPECT_EQ(UserFolder().Read("never.bin"), std::nullopt);
  EXPECT_EQ(UserFolder().Read("codes.txt"), "5 5 5");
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

// A transfer that a host command starts waits for the host's start character, and answers its enquiries meanwhile.
TEST_F(ScriptTest, AHostStartedTransferWaitsForTheStartCharacter) {
  auto [terminal, host] =
      StartWithHost(WithSettings({{SettingId::HostInitiatedCommands, true}, {SettingId::EnqAck, true}}));
  UserFolder().Write("up.bin", "up");
  host.Send("\x1BP2001{ASET TRANSFER-PROTOCOL ZYV\rSET HOST-START-ZYV \"start-now\"\rSEND up.bin\x1B\\");
  host.Send("\x05");
  const std::string beforeStart = host.ReceiveUntil("\x06");
  EXPECT_TRUE(beforeStart.ends_with("\x06")) << beforeStart;
  EXPECT_FALSE(Contains(beforeStart, "start-now")) << beforeStart;
  host.Send("\x02");
  EXPECT_TRUE(Contains(host.ReceiveUntil("start-now"), "start-now"));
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

// The command window holds at most 32,000 bytes: a file of that size opens, a larger one is refused with a message
// and leaves the window as it was.
TEST_F(ScriptTest, TheCommandWindowOpensAFileOfItsSizeAndNoLarger) {
  const std::string line = std::string(98, 'x') + "\r\n";
  std::string fits;
  while (fits.size() < 32000) fits += line;
  fits.resize(32000);
  UserFolder().Write("fits.ycl", fits);
  UserFolder().Write("large.ycl", fits + "x");
  const TerminalProgram terminal = Start();
  terminal.Run(CommandId::CommandWindow);
  const Window window = Desktop::WaitForWindow({"Vantorel.CmdWin"});
  const Window edit = window.Child({"Edit", {}, 9463});
  const auto open = [&](const std::string& name) {
    window.Choose("File/Open...");
    const Window dialog = Desktop::WaitForDialog("Open");
    dialog.Child({.className = "Edit"}).SetText(name);
    dialog.Command(testing::kIdOk);
    dialog.WaitUntilGone();
  };
  open("large.ycl");
  const std::string refusal = Desktop::AnswerMessageBox();
  EXPECT_TRUE(refusal.starts_with("The file ") && refusal.ends_with("large.ycl is too large for the command window."))
      << refusal;
  EXPECT_EQ(edit.Text(), "");
  open("fits.ycl");
  WaitFor([&] { return edit.Text().size() == fits.size(); }, "the file to be shown");
  EXPECT_EQ(edit.Text(), fits);
}

// The status text under the pane tells where the caret is.
// Save As starts from appending: over a file that exists the question offers Append, and the dialog's buttons stand in
// the prompt template's column beside the file list.
TEST_F(ScriptTest, TheCommandWindowsSaveAsMayAppendToAFileThatExists) {
  UserFolder().Write("kept.ycl", "first\r\n");
  const TerminalProgram terminal = Start();
  terminal.Run(CommandId::CommandWindow);
  const Window window = Desktop::WaitForWindow({"Vantorel.CmdWin"});
  window.Child({"Edit", {}, 9463}).SetText("second");
  window.Choose("File/Save As...");
  const Window dialog = Desktop::WaitForDialog("Save Commands");
  const testing::Rect ok = dialog.Child({.className = "Button", .id = testing::kIdOk}).Frame();
  const Window placeholder = dialog.Child({.id = IDC_PROMPT_BUTTONS_PLACE, .hiddenToo = true});
  EXPECT_FALSE(placeholder.Visible());
  EXPECT_EQ(ok.x, placeholder.Frame().x);
  dialog.Child({.className = "Edit"}).SetText("kept.ycl");
  dialog.Command(testing::kIdOk);
  constexpr int kAppendButton = 8;  // the question's buttons carry their answers as their ids
  const Window question = Desktop::WaitForDialog("Kesta");
  EXPECT_TRUE(Contains(question.Item(IDC_BOX_TEXT).Text(), "kept.ycl")) << question.Item(IDC_BOX_TEXT).Text();
  EXPECT_TRUE(question.Child({.className = "Button", .id = kAppendButton}).Visible());
  question.Command(kAppendButton);
  dialog.WaitUntilGone();
  WaitFor([&] { return UserFolder().Read("kept.ycl") == "first\r\nsecond"; }, "the text to be appended");
}

// A close during a run of the caret line asks first: Cancel keeps the window and the run, OK ends both, and the
// program goes on with a new window when asked.
TEST_F(ScriptTest, ClosingTheCommandWindowDuringARunAsksFirst) {
  const TerminalProgram terminal = Start();
  terminal.Run(CommandId::CommandWindow);
  const Window window = Desktop::WaitForWindow({"Vantorel.CmdWin"});
  const Window edit = window.Child({"Edit", {}, 9463});
  const Window status = window.Child({"Static", {}, 9464});
  edit.SetText("OPEN started.txt AS 1 OUTPUT\r\nCLOSE 1\r\nWAIT 0:0:30");
  constexpr unsigned kWmChar = 0x0102;
  constexpr unsigned kEmSetSel = 0x00B1;
  edit.Send(kEmSetSel, 0, 0);
  // In immediate mode Enter runs the caret line and moves on to the next.
  edit.Post(kWmChar, '\r');
  WaitFor([&] { return status.Text().starts_with("Line 2 "); }, "the first line to run");
  edit.Post(kWmChar, '\r');
  WaitFor([&] { return UserFolder().Has("started.txt") && status.Text().starts_with("Line 3 "); }, "the second line");
  edit.Post(kWmChar, '\r');
  window.Close();
  EXPECT_EQ(Desktop::AnswerMessageBox(testing::kIdCancel),
            "A command-language script is running from the command window. Stop it?");
  EXPECT_TRUE(window.Exists());
  window.Close();
  Desktop::AnswerMessageBox(testing::kIdOk);
  window.WaitUntilGone();
  terminal.Run(CommandId::CommandWindow);
  const Window again = Desktop::WaitForWindow({"Vantorel.CmdWin"});
  const Window newEdit = again.Child({"Edit", {}, 9463});
  for (const char c : std::string_view{"SHOW"}) newEdit.Post(kWmChar, c);
  WaitFor([&] { return newEdit.Text() == "SHOW"; }, "the new window to take keys");
}

TEST_F(ScriptTest, TheCommandWindowShowsTheCaretsPlace) {
  const TerminalProgram terminal = Start();
  terminal.Run(CommandId::CommandWindow);
  const Window window = Desktop::WaitForWindow({"Vantorel.CmdWin"});
  const Window status = window.Child({"Static", {}, 9464});
  EXPECT_EQ(status.Text(), "Line 1   Col 1");
  const Window edit = window.Child({"Edit", {}, 9463});
  constexpr unsigned kWmChar = 0x0102;
  for (const char c : std::string_view{"SHOW"}) edit.Post(kWmChar, c);
  WaitFor([&] { return status.Text() == "Line 1   Col 5"; }, "the caret's column");
}

// Pasted text, like typed text, makes no line longer than a statement may be.
TEST_F(ScriptTest, TheScriptEditorCommandRestoresTheCommandWindow) {
  const TerminalProgram terminal = Start(WithSettings({{SettingId::DefaultScriptLanguage, 1}}));
  terminal.Run(CommandId::CommandWindow);
  const Window window = Desktop::WaitForWindow({"Vantorel.CmdWin"});
  window.Send(testing::kWmSysCommand, testing::kScMinimize);
  WaitFor([&] { return window.Minimized(); });
  terminal.Run(CommandId::ScriptEditor);
  WaitFor([&] { return !window.Minimized(); });
}

TEST_F(ScriptTest, TheCommandWindowRefusesAPasteThatMakesALineTooLong) {
  const TerminalProgram terminal = Start();
  terminal.Run(CommandId::CommandWindow);
  const Window window = Desktop::WaitForWindow({"Vantorel.CmdWin"});
  const Window edit = window.Child({"Edit", {}, 9463});
  edit.SetText("SHOW 1");
  Desktop::SetClipboard(std::string(160, 'x'));
  window.Choose("Edit/Paste");
  EXPECT_EQ(Desktop::AnswerMessageBox(), "Line 1 is longer than 160 characters.");
  EXPECT_EQ(edit.Text(), "SHOW 1");
  Desktop::SetClipboard(" 2");
  window.Choose("Edit/Paste");
  WaitFor([&] { return edit.Text().find(" 2") != std::string::npos; }, "the short paste");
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
  const testing::Program program = StartScript(
      "ACCEPTBOX V1 PROMPT \"Your name?\" TITLE \"Asking\" DEFAULT \"joe\"\r\n"
      "CONTINUE\r\n"
      "ACCEPTBOX V2 PROMPT \"Again?\" TITLE \"Asking again\" NOTE\r\n"
      "LET V3 = ERROR-CODE\r\n"
      "OPEN r.txt AS 1 OUTPUT\r\n"
      "WRITE 1 V1 & \"|\" & V2 & \"|\" & V3\r\n"
      "CLOSE 1\r\n"
      "SHUTDOWN\r\n");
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
  const testing::Program program = StartScript(std::string{kSignalReady} +
                                               "ACCEPT 0:0:30 V1 LIMIT 5 TERMINATOR V2 UNTIL \"#!\"\r\n"
                                               "MSAVE screen.txt DELETE\r\n"
                                               "LET V3 = \"timed out\"\r\n"
                                               "IF FOUND\r\n"
                                               "  LET V3 = \"ended\"\r\n"
                                               "ENDIF\r\n"
                                               "OPEN r.txt AS 1 OUTPUT\r\n"
                                               "WRITE 1 V1 & \"|\" & V2 & \"|\" & V3\r\n"
                                               "CLOSE 1\r\n"
                                               "SHUTDOWN\r\n");
  ActivateOnceReady(Desktop::WaitForWindow({.className = "ksWindow"}), "the script to begin reading");
  // A rubbed-out character goes, and what passes the limit is refused. A CR that does not end the input is not
  // stored, but echoed as the Return key is: the cursor goes back to the start of the line.
  Desktop::Type("abcx");
  Desktop::Press(Key::Backspace);
  Desktop::Press(Key::Enter);
  Desktop::Type("defgh#");
  program.WaitForExit();
  EXPECT_EQ(UserFolder().Read("r.txt"), "abcde|#|ended");
  const std::string screen = UserFolder().Read("screen.txt").value_or("");
  EXPECT_TRUE(screen.starts_with("decx")) << screen;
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
  terminal.Main().Choose("Script/Tracing/Trace Events");
  const Window save = Desktop::WaitForDialog("Event Trace File");
  save.Child({.className = "Edit"}).SetText(UserFolder().WindowsPath("keys.yev"));
  save.Command(testing::kIdOk);
  save.WaitUntilGone();
  terminal.Type("ab\n");
  host.ReceiveUntil("\r");
  terminal.Main().Choose("Script/Tracing/Trace Events");
  constexpr int kReturn = static_cast<int>(CommandId::Return);
  constexpr int kToggleTrace = static_cast<int>(CommandId::ToggleTrace);
  const std::vector<std::pair<int, int>> typed = {
      {1, 'a'}, {1, 'b'}, {33, kReturn >> 8}, {2, kReturn & 0xFF}, {2, kToggleTrace}};
  std::vector<std::pair<int, int>> keys;
  EXPECT_TRUE(testing::Eventually([&] {
    keys = TracedKeys(UserFolder().Read("keys.yev").value_or(""));
    return keys == typed;
  })) << keys.size()
      << " key events";
  EXPECT_TRUE(Contains(UserFolder().Read("keys.yev").value_or(""), "Product - Kesta 32bit "));
}

// An event trace is replaced whole: over a file that exists the system's own question asks, and the file that was
// there is gone.
TEST_F(ScriptTest, AnEventTraceReplacesTheFileThatWasThere) {
  UserFolder().Write("old.yev", "not a trace");
  const TerminalProgram terminal = Start();
  terminal.Main().Choose("Script/Tracing/Trace Events");
  const Window save = Desktop::WaitForDialog("Event Trace File");
  save.Child({.className = "Edit"}).SetText(UserFolder().WindowsPath("old.yev"));
  save.Command(testing::kIdOk);
  const std::string question = Desktop::AnswerMessageBox(testing::kIdYes);
  EXPECT_TRUE(Contains(question, "replace")) << question;
  save.WaitUntilGone();
  terminal.Main().Choose("Script/Tracing/Trace Events");
  WaitFor([&] { return Contains(UserFolder().Read("old.yev").value_or(""), "Product - Kesta 32bit "); },
          "the trace to replace the file");
  EXPECT_FALSE(Contains(UserFolder().Read("old.yev").value_or(""), "not a trace"));
}

// A trace becomes a script through two file prompts: the trace's, with its Select button, and the script's, which
// proposes the settings file's name with the script's extension.
TEST_F(ScriptTest, ATraceBecomesAScriptThatReplaysIt) {
  // The format record, the start of the events, a received "ok", a typed "x", the end of the events.
  UserFolder().Write("t.yev", std::string{"\x06\x01\x02\x01\x00\x04o\x04k\x01x\x00\x00", 13});
  const TerminalProgram terminal = Start();
  terminal.Run(CommandId::ProcessEventTrace);
  const Window choice = Desktop::WaitForDialog("Event Trace");
  choice.Command(IDC_TRACE_CONVERT);
  const Window open = Desktop::WaitForDialog("Choose an Event Trace");
  EXPECT_EQ(open.Child({.className = "Button", .id = testing::kIdOk}).Text(), "Select");
  open.Child({.className = "Edit"}).SetText(UserFolder().WindowsPath("t.yev"));
  open.Command(testing::kIdOk);
  const Window save = Desktop::WaitForDialog("Save the Script As");
  const Window name = save.Child({.className = "Edit"});
  WaitFor([&] { return !name.Text().empty(); }, "the proposed name");
  EXPECT_TRUE(base::EqualsIgnoringCase(name.Text(), "Settings.NBS")) << name.Text();
  name.SetText(UserFolder().WindowsPath("t.nbs"));
  save.Command(testing::kIdOk);
  std::string script;
  WaitFor([&] { return Contains(script = UserFolder().Read("t.nbs").value_or(""), "End Sub\r\n"); }, "the script");
  EXPECT_TRUE(script.starts_with("' Generated from an Event Trace on ")) << script;
  EXPECT_TRUE(Contains(script, "\tHostData(\"ok\")\r\n\tUserString(\"x\")\r\n")) << script;
}

// A report printed to a file that has no name yet asks for it in the report's own prompt.
TEST_F(ScriptTest, ATraceReportToAFileAsksForItsName) {
  UserFolder().Write("t.yev", std::string{"\x06\x01\x02\x01\x00\x04o\x04k\x00\x00", 11});
  const TerminalProgram terminal = Start(WithSettings({{SettingId::PrintToDisk, 1}}));
  terminal.Run(CommandId::ProcessEventTrace);
  Desktop::WaitForDialog("Event Trace").Command(IDC_TRACE_PRINT_EVENTS);
  const Window open = Desktop::WaitForDialog("Choose an Event Trace");
  open.Child({.className = "Edit"}).SetText(UserFolder().WindowsPath("t.yev"));
  open.Command(testing::kIdOk);
  const Window file = Desktop::WaitForDialog("Print the Trace Report to File");
  file.Child({.className = "Edit"}).SetText(UserFolder().WindowsPath("report.txt"));
  file.Command(testing::kIdOk);
  WaitFor([&] { return Contains(UserFolder().Read("report.txt").value_or(""), "Chars recd      ok"); }, "the report");
}

TEST_F(ScriptTest, RunsABasicScriptFromTheCommandLine) {
  // The first box is the script's own: the engine reaches the program's Application object without a complaint.
  EXPECT_EQ(
      AnswerBasicScriptsBox("Option Explicit\r\n"
                            "Function Greeting(who As String) As String\r\n"
                            "  Greeting = \"Hello, \" & UCase$(who)\r\n"
                            "End Function\r\n"
                            "Sub Main\r\n"
                            "  Dim i As Integer, text As String\r\n"
                            "  For i = 1 To 3\r\n"
                            "    text = text & i\r\n"
                            "  Next\r\n"
                            "  MsgBox Greeting(Command$) & \" \" & text & \" \" & vcErrNotInFTPServerMode & vcTrue\r\n"
                            "End Sub\r\n",
                            " world"),
      "Hello, WORLD 123 10094-1");
}

// The engine library's own version resource names its version, which the suite's build stamps on every module.
// The Run Script dialog takes the script's arguments, up to 128 characters, beside its name; its buttons stand in
// the template's column.
TEST_F(ScriptTest, TheRunScriptDialogPassesTheArguments) {
  UserFolder().Write("args.nbs",
                     "Sub Main\r\n"
                     "  MsgBox \"[\" & Command$ & \"]\"\r\n"
                     "End Sub\r\n");
  const TerminalProgram terminal = Start();
  terminal.Run(CommandId::RunScript);
  const Window dialog = Desktop::WaitForDialog("Run Script");
  constexpr int kEmGetLimitText = 0x00D5;
  EXPECT_EQ(dialog.Child({"Edit", {}, IDC_SCRIPT_ARGUMENTS}).Send(kEmGetLimitText), 128);
  const Window placeholder = dialog.Child({.id = IDC_SCRIPT_BUTTONS_PLACE, .hiddenToo = true});
  EXPECT_FALSE(placeholder.Visible());
  EXPECT_EQ(dialog.Child({.className = "Button", .id = testing::kIdOk}).Frame().x, placeholder.Frame().x);
  dialog.Child({"Edit", {}, IDC_SCRIPT_ARGUMENTS}).SetText("one two");
  // The system's name field comes before the controls that the program adds.
  dialog.Child({.className = "Edit"}).SetText("args.nbs");
  dialog.Command(testing::kIdOk);
  EXPECT_EQ(Desktop::AnswerMessageBox(), "[one two]");
}

// A command-language script runs as a call of its braced name, which may hold blanks; V0 has the whole argument
// text and V1, V2 its words.
TEST_F(ScriptTest, TheRunScriptDialogCallsACommandLanguageScriptWithItsArguments) {
  UserFolder().Write("my args.ycl", "OPEN r.txt AS 1 OUTPUT\r\nWRITE 1 \"[\" & V0 & \"|\" & V2 & \"]\"\r\nCLOSE 1\r\n");
  const TerminalProgram terminal = Start(WithSettings({{SettingId::DefaultScriptLanguage, 1}}));
  terminal.Run(CommandId::RunScript);
  const Window dialog = Desktop::WaitForDialog("Run Script");
  dialog.Child({"Edit", {}, IDC_SCRIPT_ARGUMENTS}).SetText("one two");
  dialog.Child({.className = "Edit"}).SetText("my args.ycl");
  dialog.Command(testing::kIdOk);
  WaitFor([&] { return UserFolder().Read("r.txt").has_value(); }, "the script to write");
  EXPECT_EQ(UserFolder().Read("r.txt"), "[one two|two]");
}

// Where BASIC may not be chosen, the Run Script dialog asks for a command-language script, whatever the default
// language: its type list starts at that language, and the script chosen runs in it.
TEST_F(ScriptTest, TheRunScriptDialogOffersTheOnlyLanguageThatMayBeChosen) {
  UserFolder().Write("only.ycl", "OPEN o.txt AS 1 OUTPUT\r\nWRITE 1 \"ran\"\r\nCLOSE 1\r\n");
  const TerminalProgram terminal = Start(WithSettings({{SettingId::EnableBasicLocal, 0}}));
  terminal.Run(CommandId::RunScript);
  const Window dialog = Desktop::WaitForDialog("Run Script");
  constexpr int kTypeList = 0x0470;
  const std::string type = dialog.Child({.className = "ComboBox", .id = kTypeList}).Text();
  EXPECT_TRUE(type.starts_with("Command-language script")) << type;
  dialog.Child({.className = "Edit"}).SetText("only.ycl");
  dialog.Command(testing::kIdOk);
  WaitFor([&] { return UserFolder().Read("o.txt").has_value(); }, "the script to write");
  EXPECT_EQ(UserFolder().Read("o.txt"), "ran");
}

// A command-language script named at start-up is a script request like the Run Script dialog's: it runs nothing
// with the language switched off or with a name of 159 characters or more, and the BASIC script after it still runs.
TEST_F(ScriptTest, AStartUpCommandLanguageScriptIsRefusedLikeTheDialogsRequest) {
  const std::string longName = std::string(155, 'n') + ".ycl";
  const struct {
    const char* why;
    std::string file;
    int enabled;
  } cases[] = {{"switched off", "off.ycl", 0}, {"159 characters", longName, 1}};
  UserFolder().Write("after.nbs", "Sub Main\r\n  MsgBox \"after\"\r\nEnd Sub\r\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string ran = "ran " + c.file.substr(0, 3) + ".txt";
    UserFolder().Write(c.file, "OPEN {" + ran + "} AS 1 OUTPUT\r\nCLOSE 1\r\n");
    [[maybe_unused]] const TerminalProgram terminal =
        Start(WithSettings({{SettingId::EnableYcl, c.enabled}, {SettingId::EnableYclLocal, c.enabled}}) + " /YCLS \"" +
              c.file + "\" /NBS after.nbs");
    EXPECT_EQ(Desktop::AnswerMessageBox(), "after");
    EXPECT_FALSE(UserFolder().Read(ran).has_value());
  }
}

// New Script in the Edit Script dialog opens the engine's editor on a script that has no file yet. Saving it asks for
// a name, in the folder that the program gives for scripts: here the user's folder.
TEST_F(ScriptTest, TheEditScriptDialogStartsANewScript) {
  const TerminalProgram terminal = Start();
  terminal.Run(CommandId::EditScript);
  const Window dialog = Desktop::WaitForDialog("Edit Script");
  // New stands in the column of buttons, below Help.
  constexpr int kHelpButton = 0x040E;
  const testing::Rect help = dialog.Child({.className = "Button", .id = kHelpButton}).Frame();
  const testing::Rect newScript = dialog.Child({"Button", {}, IDC_SCRIPT_NEW}).Frame();
  EXPECT_EQ(newScript.x, help.x);
  EXPECT_GT(newScript.y, help.y);
  dialog.Child({"Button", {}, IDC_SCRIPT_NEW}).Click();
  dialog.WaitUntilGone();
  const Window editor = Desktop::WaitForWindow({"NB230EX.Editor"});
  EXPECT_EQ(editor.Text(), "BASIC - ");
  editor.Child({.className = "Edit"}).SetText("Sub Main\r\nEnd Sub\r\n");
  constexpr int kEditorSave = 1;
  editor.Command(kEditorSave);
  const Window save = Desktop::WaitForDialog("Save As");
  save.Child({.className = "Edit"}).SetText("new.nbs");
  save.Command(testing::kIdOk);
  save.WaitUntilGone();
  WaitFor([&] { return UserFolder().Read("new.nbs") == "Sub Main\r\nEnd Sub\r\n"; }, "the new script to be saved");
  EXPECT_EQ(base::ToUpper(editor.Text()), base::ToUpper("BASIC - " + UserFolder().WindowsPath() + "\\new.nbs"));
}

// The editor's Start has the program run the script that it shows, saved first; its Stop ends the script.
TEST_F(ScriptTest, TheEngineEditorStartsAndStopsItsScriptThroughTheProgram) {
  UserFolder().Write("edited.nbs", "Sub Main\r\nEnd Sub\r\n");
  const TerminalProgram terminal = Start();
  terminal.Run(CommandId::EditScript);
  const Window dialog = Desktop::WaitForDialog("Edit Script");
  dialog.Child({.className = "Edit"}).SetText("edited.nbs");
  dialog.Command(testing::kIdOk);
  dialog.WaitUntilGone();
  const Window editor = Desktop::WaitForWindow({"NB230EX.Editor"});
  constexpr int kEditorStart = 3;
  constexpr int kEditorStop = 4;
  editor.Child({.className = "Edit"}).SetText("Sub Main\r\n  MsgBox \"run from the editor\"\r\nEnd Sub\r\n");
  editor.Command(kEditorStart);
  EXPECT_EQ(Desktop::AnswerMessageBox(), "run from the editor");
  EXPECT_EQ(UserFolder().Read("edited.nbs"), "Sub Main\r\n  MsgBox \"run from the editor\"\r\nEnd Sub\r\n");
  editor.Child({.className = "Edit"}).SetText("Sub Main\r\n  Do\r\n  Loop\r\nEnd Sub\r\n");
  editor.Command(kEditorStart);
  WaitFor([&] { return Contains(terminal.Status(), "|Script|"); }, "the script to run");
  editor.Command(kEditorStop);
  WaitFor([&] { return !Contains(terminal.Status(), "|Script|"); }, "the script to stop");
}

// A message box of a script without a caption of its own takes the name that the program gives.
TEST_F(ScriptTest, ABasicScriptsMessageBoxTakesTheProgramsName) {
  UserFolder().Write("t.nbs",
                     "Sub Main\r\n"
                     "  MsgBox \"hello\"\r\n"
                     "End Sub\r\n");
  [[maybe_unused]] const TerminalProgram terminal = Start("/NBS t.nbs");
  Desktop::WaitForDialog("Kesta");
  EXPECT_EQ(Desktop::AnswerMessageBox(), "hello");
}

TEST_F(ScriptTest, ABasicScriptReadsTheEngineVersion) {
  EXPECT_EQ(AnswerBasicScriptsBox("Sub Main\r\n"
                                  "  MsgBox \"version \" & Application.NBVersionString\r\n"
                                  "End Sub\r\n"),
            "version 6.0.0");
}

// A command that the user chooses while a BASIC script computes runs from the engine's yield, so that Stop Script
// ends even a script that never waits.
TEST_F(ScriptTest, StopScriptEndsABasicScriptThatNeverWaits) {
  const TerminalProgram terminal = StartEndlessBasicScript();
  terminal.Run(CommandId::StopScript);
  WaitFor([&] { return !Contains(terminal.Status(), "|Script|"); }, "the script to stop");
}

// Windows asks to end its session while a BASIC script runs: the user is asked, and No lets the script go on.
TEST_F(ScriptTest, EndingWindowsDuringABasicScriptAsksFirst) {
  const TerminalProgram terminal = StartEndlessBasicScript();
  constexpr int kWmQueryEndSession = 0x0011;
  terminal.Main().Post(kWmQueryEndSession, 0, 0);
  EXPECT_EQ(Desktop::AnswerMessageBox(testing::kIdNo),
            "A BASIC script is running. Stop it and end the Windows session?");
  EXPECT_TRUE(Contains(terminal.Status(), "|Script|")) << terminal.Status();
  terminal.Run(CommandId::StopScript);
  WaitFor([&] { return !Contains(terminal.Status(), "|Script|"); }, "the script to stop");
}

TEST_F(ScriptTest, ABasicScriptConnectsWaitsAndSavesTheScreen) {
  const TelnetServer server{TelnetServer::Login::Required};
  UserFolder().Write("t.nbs",
                     "Sub Main\r\n"
                     "  With Application\r\n" +
                         BasicConnectLines(server) +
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

// A script hands WaitForStrings an array of its own: the answer counts from the array's lower bound, an empty element
// waits for nothing, and an array of numbers is refused with vcErrExpectStringArray.
TEST_F(ScriptTest, ABasicScriptWaitsForTheTextsOfItsArray) {
  const TelnetServer server{TelnetServer::Login::Required};
  EXPECT_EQ(AnswerBasicScriptsBox("Sub Main\r\n"
                                  "  Dim wanted(2 To 4) As String, numbers(1), found, refused\r\n"
                                  "  wanted(2) = \"absent\"\r\n"
                                  "  wanted(4) = \"login:\"\r\n"
                                  "  numbers(0) = 7\r\n"
                                  "  With Application\r\n" +
                                  BasicConnectLines(server) +
                                  "    found = .WaitForStrings(wanted, 10)\r\n"
                                  "    On Error Resume Next\r\n"
                                  "    .WaitForStrings numbers, 1\r\n"
                                  "    refused = Err\r\n"
                                  "  End With\r\n"
                                  "  MsgBox \"found \" & found & \" refused \" & (refused = vcErrExpectStringArray)\r\n"
                                  "End Sub\r\n"),
            "found 3 refused True");
}

// A member's error reaches a BASIC script as the 16-bit number that the member raised: above 32767 it is negative.
TEST_F(ScriptTest, AMembersErrorReachesABasicScriptAsASixteenBitNumber) {
  EXPECT_EQ(AnswerBasicScriptsBox("Sub Main\r\n"
                                  "  Dim commands, raised\r\n"
                                  "  Application.SetKeyMap 0, \"F8\", 3, \" \"\r\n"
                                  "  On Error Resume Next\r\n"
                                  "  commands = Application.GetKeyMapCommands(0, \"F8\")\r\n"
                                  "  raised = Err\r\n"
                                  "  MsgBox \"raised \" & raised\r\n"
                                  "End Sub\r\n"),
            "raised -19998");  // 45538, an empty list that cannot be given as commands
}

// A timed trace of the host traffic puts the time before each change of direction, as an untimed one does not.
TEST_F(ScriptTest, ATimedTrafficTraceMarksEachDirectionWithTheTime) {
  const TelnetServer server{TelnetServer::Login::Required};
  const auto traceTo = [&](const std::string& file, const std::string& kind) {
    UserFolder().Write("trace.nbs",
                       "Sub Main\r\n"
                       "  With Application\r\n"
                       "    .StartTrace \"" +
                           UserFolder().WindowsPath() + "\\" + file + "\", vcOverwrite, " + kind +
                           "\r\n"
                           "    .ConnectionType = \"TELNET\"\r\n"
                           "    .ConnectionSettings = \"Host 127.0.0.1 TelnetPort " +
                           std::to_string(server.Port()) +
                           "\"\r\n"
                           "    .Connect\r\n"
                           "    .WaitForString \"login:\", 10\r\n"
                           "    .StopTrace\r\n"
                           "    .Quit\r\n"
                           "  End With\r\n"
                           "End Sub\r\n");
    desktop_.Start("KESTA.exe", "/N /U \"" + UserFolder().WindowsPath() + "\\.\" /NBS trace.nbs").WaitForExit();
    return UserFolder().Read(file).value_or("");
  };
  const std::regex timedMark{"\r\n[0-9][^<>\r\n]*:[0-9][0-9][^<>\r\n]*<"};
  const std::string timed = traceTo("timed.txt", "vcTraceTimed");
  EXPECT_TRUE(Contains(timed, "login:")) << timed;
  EXPECT_TRUE(std::regex_search(timed, timedMark)) << timed;
  const std::string plain = traceTo("plain.txt", "vcTraceDefault");
  EXPECT_TRUE(Contains(plain, "\r\n<")) << plain;
  EXPECT_FALSE(std::regex_search(plain, timedMark)) << plain;
}

// The loop that the recorder writes for a key pressed until the host answers runs in the engine.
TEST_F(ScriptTest, ARecordedLoopPressesReturnUntilThePromptComes) {
  const TelnetServer server{TelnetServer::Login::Required};
  UserFolder().Write("loop.nbs",
                     "Sub Main\r\n"
                     "  Dim CR As String\r\n"
                     "  With Application\r\n"
                     "    CR = Chr$(vcCR)\r\n"
                     "    .ConnectionType = \"TELNET\"\r\n"
                     "    .ConnectionSettings = \"Host 127.0.0.1 TelnetPort " +
                         std::to_string(server.Port()) +
                         "\"\r\n"
                         "    .Connect\r\n"
                         "    Do\r\n"
                         "      .Transmit CR\r\n"
                         "    Loop Until .WaitForString(\"login:\", 1, vcAllowKeystrokes)\r\n"
                         "    .SaveDisplayMemory \"out.txt\"\r\n"
                         "    .Quit\r\n"
                         "  End With\r\n"
                         "End Sub\r\n");
  desktop_.Start("KESTA.exe", "/N /U \"" + UserFolder().WindowsPath() + "\\.\" /NBS loop.nbs").WaitForExit();
  EXPECT_TRUE(Contains(UserFolder().Read("out.txt").value_or(""), "login:"));
}

// What a recorded script's literal ".Transmit" lines send, in order, with "& CR" as "\r".
std::string TransmittedText(const std::string& script) {
  constexpr std::string_view kTransmit = ".Transmit \"";
  constexpr std::string_view kWithReturn = "\" & CR";
  constexpr std::string_view kTransmitReturn = ".Transmit CR";
  std::string sent;
  std::istringstream lines{script};
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A host's echo that came between the keys of a line is waited for between them, and the line's return then
    // goes out on its own.
    if (line.ends_with(kTransmitReturn)) {
      sent += '\r';
      continue;
    }
    const size_t start = line.find(kTransmit);
    if (start == std::string::npos) continue;
    const std::string_view rest = std::string_view{line}.substr(start + kTransmit.size());
    const bool withReturn = rest.ends_with(kWithReturn);
    sent += rest.substr(0, rest.find('"'));
    if (withReturn) sent += '\r';
  }
  return sent;
}

// A password written "{}" is asked for, concealed as it is typed, before the connection is made; a cancel leaves
// the connection's cancelled status.
TEST_F(ScriptTest, APasswordWrittenAsBracesIsAskedForBeforeConnecting) {
  constexpr int kEmGetPasswordChar = 0x00D2;
  const TelnetServer server;
  const TerminalProgram terminal = Start();
  const std::string connect = "CONNECT 127.0.0.1 USING TELNET PORT " + std::to_string(server.Port()) + " PASSWORD {}";
  terminal.RunCommandLine(connect);
  Window box = Desktop::WaitForDialog("Kesta");
  EXPECT_TRUE(Contains(box.Item(IDC_BOX_TEXT).Text(), "Password for the connection"));
  EXPECT_EQ(box.Item(IDC_BOX_ANSWER).Send(kEmGetPasswordChar), '*');
  box.Item(IDC_BOX_ANSWER).SetText("secret");
  box.Command(testing::kIdOk);
  box.WaitUntilGone();
  terminal.WaitForText("$");

  terminal.RunCommandLine("CLOSE-CONNECTION");
  UserFolder().Write(
      "ask.ycl",
      "CONTINUE\r\n" + connect + "\r\nLET V1 = ERROR-CODE\r\nOPEN status.txt AS 1 OUTPUT\r\nWRITE 1 V1\r\nCLOSE 1\r\n");
  terminal.RunCommandLine("CALL " + UserFolder().WindowsPath("ask.ycl"));
  box = Desktop::WaitForDialog("Kesta");
  box.Command(testing::kIdCancel);
  box.WaitUntilGone();
  // The file exists before its line is written.
  WaitFor([&] { return !UserFolder().Read("status.txt").value_or("").empty(); }, "the status");
  EXPECT_EQ(UserFolder().Read("status.txt"), "294");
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
  // The prompt's space is the only one that the host sent, and marks the moment to type.
  EXPECT_TRUE(Contains(script, ".WaitForString \" \", NEVER_TIME_OUT")) << script;
  // The test reads the screen through the program's own commands, which the recorder takes down too, so a typed
  // line may be recorded in pieces around them.
  EXPECT_TRUE(Contains(TransmittedText(script), std::string{testing::kPeerUser} + "\r")) << script;
  EXPECT_TRUE(Contains(script, ".Transmit password, vcDecodePassword")) << script;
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
  // The status line tells what the script waits for.
  EXPECT_TRUE(Contains(script,
                       ".StatusBar = \"Waiting for: login:\"\r\n"
                       "\t\t.WaitForString \" \", NEVER_TIME_OUT, vcAllowKeystrokes\r\n"
                       "\t\t.StatusBar = \"\"\r\n"
                       "\t\t.Transmit \"" +
                           std::string{testing::kPeerUser} + "\" & CR"))
      << script;
  EXPECT_TRUE(Contains(TransmittedText(script), std::string{testing::kPeerUser} + "\r")) << script;
}

// A key of the terminal's keyboard is recorded by its scripting constant, and the commands that have a statement of
// their own by that statement.
TEST_F(ScriptTest, RecordsTerminalKeysAndCommandsByTheirStatements) {
  auto [terminal, host] = StartWithHost();
  terminal.Run(CommandId::StartRecordingScript);
  WaitFor([&] { return Contains(terminal.Status(), "Recording"); }, "the recording indicator");
  terminal.Run(CommandId::VtPf1);
  EXPECT_EQ(host.ReceiveUntil("P"), "\x1BOP");
  terminal.Run(CommandId::TerminalReset);
  terminal.Run(CommandId::EditCopyTable);
  terminal.Run(CommandId::EditClearDisplay);
  // The command that takes the selection records the selection first, so that the script has one to take.
  terminal.Run(CommandId::EditSelectAll);
  terminal.Run(CommandId::CopyAndPaste);
  terminal.Run(CommandId::StopRecordingScript);
  const Window dialog = Desktop::WaitForDialog("Stop Recording");
  dialog.Child({.className = "Edit"}).SetText("keys.nbs");
  dialog.Command(testing::kIdOk);
  dialog.WaitUntilGone();
  WaitFor([&] { return Contains(UserFolder().Read("keys.nbs").value_or(""), "End Sub"); }, "the recording");
  const std::string script = UserFolder().Read("keys.nbs").value_or("");
  EXPECT_TRUE(Contains(script, ".ExecuteBuiltInFunction \"EditSelectAll\"\r\n\t\t.Clear vcSelection\r\n")) << script;
  for (const char* statement : {".TransmitTerminalKey vcVtPF1Key", ".ResetTerminal vcSoftReset",
                                ".Copy vcSelection, vcAsTableText", ".Clear vcScreen\r\n"}) {
    const size_t at = script.find(statement);
    ASSERT_NE(at, std::string::npos) << statement << " in\n" << script;
    // The line before the statement is the comment that names its command.
    const size_t previousEnd = script.rfind("\r\n", at);
    const size_t previousStart = script.rfind("\r\n", previousEnd - 1) + 2;
    const std::string previous = script.substr(previousStart, previousEnd - previousStart);
    EXPECT_TRUE(previous.find_first_not_of('\t') != std::string::npos &&
                previous.substr(previous.find_first_not_of('\t')).starts_with("' "))
        << statement << " in\n"
        << script;
  }
}

// File Exit does not end the program while a script is being recorded: the user is told to stop the recording first.
TEST_F(ScriptTest, ExitWhileRecordingIsHeldBack) {
  const TerminalProgram terminal = Start();
  terminal.Run(CommandId::StartRecordingScript);
  WaitFor([&] { return Contains(terminal.Status(), "Recording"); }, "the recording indicator");
  terminal.Run(CommandId::FileExit);
  EXPECT_TRUE(Contains(Desktop::AnswerMessageBox(), "Stop the recording before you exit"));
  // The program still runs, and still records.
  EXPECT_TRUE(Contains(terminal.Status(), "Recording")) << terminal.Status();
}

// A setting that a recorded command changes is recorded as its property with a value that the engine takes.
TEST_F(ScriptTest, RecordsAChangedSettingAsItsProperty) {
  auto [terminal, host] = StartWithHost();
  terminal.Run(CommandId::StartRecordingScript);
  WaitFor([&] { return Contains(terminal.Status(), "Recording"); }, "the recording indicator");
  terminal.Run(CommandId::ToggleMultiplePages);
  terminal.Run(CommandId::StopRecordingScript);
  const Window dialog = Desktop::WaitForDialog("Stop Recording");
  dialog.Child({.className = "Edit"}).SetText("setting.nbs");
  dialog.Command(testing::kIdOk);
  dialog.WaitUntilGone();
  WaitFor([&] { return Contains(UserFolder().Read("setting.nbs").value_or(""), "End Sub"); }, "the recording");
  const std::string script = UserFolder().Read("setting.nbs").value_or("");
  EXPECT_TRUE(Contains(script, ".MultiplePageTerminal = True\r\n")) << script;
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

TEST_F(ScriptTest, MatchComparesFilesBlockByBlock) {
  const std::string text(1300, 'm');
  std::string late = text;
  late[1200] = 'n';  // in the third block of 512 bytes
  UserFolder().Write("a.dat", text);
  UserFolder().Write("b.dat", text);
  UserFolder().Write("late.dat", late);
  UserFolder().Write("short.dat", text.substr(0, 1299));
  RunToTheEnd(
      "LET V1 = \"\"\r\n"
      "IF MATCH(a.dat, b.dat)\r\n  LET V1 = V1 & \"same \"\r\nENDIF\r\n"
      "IF NOT MATCH(a.dat, late.dat)\r\n  LET V1 = V1 & \"late \"\r\nENDIF\r\n"
      "IF NOT MATCH(a.dat, short.dat)\r\n  LET V1 = V1 & \"short \"\r\nENDIF\r\n"
      "IF NOT MATCH(a.dat, none.dat)\r\n  LET V1 = V1 & \"missing\"\r\nENDIF\r\n"
      "OPEN match.txt AS 1 OUTPUT\r\n"
      "WRITE 1 V1\r\n"
      "CLOSE 1\r\n"
      "SHUTDOWN\r\n");
  EXPECT_EQ(UserFolder().Read("match.txt"), "same late short missing");
}

TEST_F(ScriptTest, ChannelsRefuseWhatTheirWordsCannotMean) {
  UserFolder().Write("kept.txt", "old");
  RunToTheEnd(
      "CONTINUE\r\n"
      "OPEN x.txt AS 1 INPUT APPEND\r\n"
      "LET V1 = ERROR-CODE\r\n"
      "OPEN w.txt AS 2 OUTPUT\r\n"
      "CONTINUE\r\n"
      "READ 2 V9\r\n"
      "LET V2 = ERROR-CODE\r\n"
      "CLOSE 2\r\n"
      "CLOSE 3\r\n"
      "LET V3 = ERROR-CODE\r\n"
      // Without messages to ask with, a file that is there is not replaced.
      "CONTINUE\r\n"
      "MSAVE kept.txt\r\n"
      "LET V4 = ERROR-CODE\r\n"
      "OPEN codes.txt AS 1 OUTPUT\r\n"
      "WRITE 1 V1 & \" \" & V2 & \" \" & V3 & \" \" & V4\r\n"
      "CLOSE 1\r\n"
      "SHUTDOWN\r\n");
  const std::string codes = UserFolder().Read("codes.txt").value_or("");
  EXPECT_TRUE(codes.starts_with("161 162 0 ")) << codes;
  EXPECT_FALSE(codes.ends_with(" 0")) << codes;
  EXPECT_EQ(UserFolder().Read("kept.txt"), "old");
}

// Each word of CONNECT may be given once, whether it takes a value or stands alone.
TEST_F(ScriptTest, ConnectRefusesAWordGivenTwice) {
  RunToTheEnd(
      "CONTINUE\r\n"
      "CONNECT 127.0.0.1 USING TELNET PORT 1 PORT 2\r\n"
      "LET V1 = ERROR-CODE\r\n"
      "CONTINUE\r\n"
      "CONNECT 127.0.0.1 USING TELNET BINARY BINARY\r\n"
      "LET V2 = ERROR-CODE\r\n"
      "CONTINUE\r\n"
      "CONNECT 127.0.0.1 USING TELNET BREAK PORT 1 BREAK\r\n"
      "LET V3 = ERROR-CODE\r\n"
      "OPEN codes.txt AS 1 OUTPUT\r\n"
      "WRITE 1 V1 & \" \" & V2 & \" \" & V3\r\n"
      "CLOSE 1\r\n"
      "SHUTDOWN\r\n");
  EXPECT_EQ(UserFolder().Read("codes.txt"), "161 161 161");
}

TEST_F(ScriptTest, TheBreakKeyEndsAWaitingScript) {
  UserFolder().Write("t.ycl", std::string{kSignalReady} +
                                  "WAIT 0:2:0 FOR \"never\"\r\n"
                                  "OPEN after.txt AS 1 OUTPUT\r\n"
                                  "CLOSE 1\r\n");
  const TerminalProgram terminal = Start("/YCLS t.ycl");
  ActivateOnceReady(terminal.Main(), "the script to wait");
  Desktop::Press({Key::Control, Key{'Y'}});
  WaitFor([&] { return !Contains(terminal.Status(), "|Script|"); }, "Ctrl+Y to end the script");
  EXPECT_FALSE(UserFolder().Has("after.txt"));
}

// HOLD lets the user work at the terminal: what is typed meanwhile goes to the host.
TEST_F(ScriptTest, WhatIsTypedDuringHoldGoesToTheHost) {
  const TelnetServer server;
  const testing::Program program = StartScript("CONNECT 127.0.0.1 USING TELNET PORT " + std::to_string(server.Port()) +
                                               "\r\n"
                                               "WAIT 0:0:10 FOR \"$ \"\r\n" +
                                               kSignalReady +
                                               "HOLD 0:0:30 FOR \"A42B\"\r\n"
                                               "OPEN r.txt AS 1 OUTPUT\r\n"
                                               "IF FOUND\r\n"
                                               "  WRITE 1 \"found\"\r\n"
                                               "ENDIF\r\n"
                                               "CLOSE 1\r\n"
                                               "SHUTDOWN\r\n");
  ActivateOnceReady(Desktop::WaitForWindow({.className = "ksWindow"}), "the script to hold");
  Desktop::Type("echo A$((6*7))B");
  Desktop::Press(Key::Enter);
  program.WaitForExit();
  EXPECT_EQ(UserFolder().Read("r.txt"), "found");
}

TEST_F(ScriptTest, AScriptThatCannotBeFoundIsReportedAsAFileError) {
  const testing::Program program = StartScript("INVOKE nothere\r\nSHUTDOWN\r\n");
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
  // Only a drive or a share makes a name absolute: one that begins with a backslash is looked for beside the caller.
  std::filesystem::remove(UserFolder().Path("r.txt"));
  UserFolder().Write("sub/lead.ycl", writer("led by a backslash"));
  UserFolder().Write("sub/rooted.ycl", "CALL \\lead\r\n");
  RunToTheEnd("CALL sub\\rooted\r\nSHUTDOWN\r\n");
  EXPECT_EQ(UserFolder().Read("r.txt"), "led by a backslash");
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
      "SET ANSWERBACK \"a^Mb\"\r\n"
      "LET V6 = VALUE(ANSWERBACK)\r\n"
      "OPEN r.txt AS 1 OUTPUT\r\n"
      "WRITE 1 V1 & \"|\" & V2 & \"|\" & V3 & \"|\" & V4 & \"|\" & V5 & \"|\" & V6\r\n"
      "CLOSE 1\r\n"
      "SHUTDOWN\r\n");
  // Two rows of text, each ended by CR, without the blanks after them; a control character of a text stands
  // behind the literal-escape character.
  EXPECT_EQ(UserFolder().Read("r.txt"), "2|42|alpha\r|80|20|a\\\rb");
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
      "SCANCODE extended 88 MYEXT\r\n"
      "KEYMAP MYEXT TO EditPaste\r\n"
      "KEYMAP CHANGED COMMANDS\r\n"
      "LET V3 = SCREENFIND(\"TO \"\"hello\"\"\")\r\n"
      "LET V4 = SCREENFIND(\"MYKEY\")\r\n"
      "LET V5 = SCREENFIND(\"MYEXT\")\r\n"
      "OPEN r.txt AS 1 OUTPUT\r\n"
      "WRITE 1 V1 & \"|\" & V2 & \"|\" & V3 & \"|\" & V4 & \"|\" & V5\r\n"
      "CLOSE 1\r\n"
      "SHUTDOWN\r\n");
  const std::string result = UserFolder().Read("r.txt").value_or("");
  EXPECT_TRUE(result.starts_with("162|162|")) << result;
  EXPECT_EQ(result.find("|0"), std::string::npos) << "every assignment is listed: " << result;
}

TEST_F(ScriptTest, LocksAndUnlocksTheProfileWithItsPassword) {
  RunToTheEnd(
      "DISABLE ENABLE secret\r\n"
      "CONTINUE\r\n"
      "ENABLE YCL-LOCAL\r\n"
      "LET V1 = ERROR-CODE\r\n"
      "CONTINUE\r\n"
      "ENABLE ENABLE wrong\r\n"
      "LET V2 = ERROR-CODE\r\n"
      "ENABLE ENABLE secret\r\n"
      "ENABLE YCL-LOCAL\r\n"
      "LET V3 = ERROR-CODE\r\n"
      "DISABLE ENABLE\r\n"
      "CONTINUE\r\n"
      "ENABLE ENABLE secret\r\n"
      "LET V4 = ERROR-CODE\r\n"
      "OPEN codes.txt AS 1 OUTPUT\r\n"
      "WRITE 1 V1 & \" \" & V2 & \" \" & V3 & \" \" & V4\r\n"
      "CLOSE 1\r\n"
      "SHUTDOWN\r\n");
  // The right password unlocks; a lock without a password empties the code, so that nothing unlocks after it.
  EXPECT_EQ(UserFolder().Read("codes.txt"), "161 161 0 161");
}

// Each feature word switches its commands, as a restriction that a later ENABLE lifts; an unknown word or command
// name is a syntax error.
TEST_F(ScriptTest, SwitchesCommandsByNameAndByGroup) {
  const TerminalProgram terminal = Start();
  // A command that is switched off does nothing, and the command line asked for after it opens instead.
  const auto opensTheSetup = [&] {
    terminal.Run(CommandId::ColorSetup);
    terminal.Run(CommandId::ShowCommandLine);
    std::vector<Window> sheets;
    std::optional<Window> line;
    WaitFor([&] {
      sheets = Desktop::FindAll({testing::kDialogClass, "Display Setup"});
      for (const Window& edit : terminal.Main().FindAll({.className = "Edit"})) {
        if (edit.Visible()) line = edit;
      }
      return !sheets.empty() || line;
    });
    for (const Window& sheet : sheets) {
      sheet.Command(testing::kIdCancel);
      sheet.WaitUntilGone();
    }
    if (sheets.empty()) {
      line->SetText("LET V1 = 1");
      WaitFor([&] { return Desktop::Focused() == *line; }, "the command line to have the keyboard");
      Desktop::Press(testing::Key::Enter);
      WaitFor([&] { return !line->Visible(); }, "the command line to take its command");
      WaitFor([&] { return !Contains(terminal.Status(), "|Script|"); }, "the command line to have run");
    }
    return !sheets.empty();
  };
  // A command chosen while a statement still runs would be refused with a beep, so each waits for the one before.
  const auto run = [&](const std::string& statement) {
    terminal.RunCommandLine(statement);
    WaitFor([&] { return !Contains(terminal.Status(), "|Script|"); }, "the statement to have run");
  };
  EXPECT_TRUE(opensTheSetup());
  run("DISABLE FUNCTION ColorSetup");
  EXPECT_FALSE(opensTheSetup());
  run("ENABLE SETUP-COLOR");
  EXPECT_TRUE(opensTheSetup());
  run("DISABLE SETUP");
  EXPECT_FALSE(opensTheSetup());
  run("ENABLE SETUP");
  EXPECT_TRUE(opensTheSetup());
  terminal.Process().Kill();

  RunToTheEnd(
      "CONTINUE\r\n"
      "ENABLE FUNCTION NoSuchCommand\r\n"
      "LET V1 = ERROR-CODE\r\n"
      "CONTINUE\r\n"
      "DISABLE PROPERTIES\r\n"
      "LET V2 = ERROR-CODE\r\n"
      "CONTINUE\r\n"
      "DISABLE MENUS now\r\n"
      "LET V3 = ERROR-CODE\r\n"
      "DISABLE MENUS\r\n"
      "ENABLE MENUS\r\n"
      "DISABLE TRANSFERS\r\n"
      "ENABLE TRANSFERS\r\n"
      "DISABLE ENABLE\r\n"
      "CONTINUE\r\n"
      "ENABLE FUNCTION ColorSetup\r\n"
      "LET V4 = ERROR-CODE\r\n"
      "OPEN codes.txt AS 1 OUTPUT\r\n"
      "WRITE 1 V1 & \" \" & V2 & \" \" & V3 & \" \" & V4\r\n"
      "CLOSE 1\r\n"
      "SHUTDOWN\r\n");
  // While the profile is locked nothing can be switched on.
  EXPECT_EQ(UserFolder().Read("codes.txt"), "161 161 161 161");
}

// What only the command interpreter can run goes through it, and the script goes on once it has ended.
TEST_F(ScriptTest, ShellRunsBatchFilesAndRedirectionThroughTheInterpreter) {
  UserFolder().Write("mk.bat", "@echo from the batch>batch.txt\r\n");
  RunToTheEnd(
      "SHELL MINNOACTIVE echo redirected >shell.txt\r\n"
      "SHELL mk\r\n"
      "OPEN seen.txt AS 1 OUTPUT\r\n"
      "IF EXIST(shell.txt)\r\n"
      "  WRITE 1 \"shell \"\r\n"
      "ENDIF\r\n"
      "IF EXIST(batch.txt)\r\n"
      "  WRITE 1 \"batch\"\r\n"
      "ENDIF\r\n"
      "CLOSE 1\r\n"
      "SHUTDOWN\r\n");
  EXPECT_EQ(UserFolder().Read("seen.txt"), "shell batch");
  EXPECT_TRUE(Contains(UserFolder().Read("shell.txt").value_or(""), "redirected"));
  EXPECT_TRUE(Contains(UserFolder().Read("batch.txt").value_or(""), "from the batch"));
}

// A file that is no program is refused before the system is asked, with its own message and no second one.
TEST_F(ScriptTest, ShellRefusesAFileThatIsNoProgram) {
  UserFolder().Write("fake.exe", "just text");
  const std::string longWord(150, 'x');
  const testing::Program program = StartScript(
      "CONTINUE\r\n"
      "SHELL cmd.exe /c echo " +
      longWord +
      " more\r\n"
      "LET V1 = ERROR-CODE\r\n"
      "CONTINUE\r\n"
      "SHELL fake.exe\r\n"
      "LET V2 = ERROR-CODE\r\n"
      "OPEN codes.txt AS 1 OUTPUT\r\n"
      "WRITE 1 V1 & \" \" & V2\r\n"
      "CLOSE 1\r\n"
      "SHUTDOWN\r\n");
  EXPECT_TRUE(Contains(Desktop::AnswerMessageBox(), "fake.exe is not a program."));
  program.WaitForExit();
  EXPECT_EQ(UserFolder().Read("codes.txt"), "161 162");
}

// OPEN PRINTER and CLOSE PRINTER switch printer logging, and leave the automatic printing of LOG alone.
TEST_F(ScriptTest, PrinterLoggingIsNotTheAutomaticPrinting) {
  RunToTheEnd(
      "LOG OFF\r\n"
      "OPEN PRINTER\r\n"
      "LET V1 = VALUE(AUTO-PRINT)\r\n"
      "CLOSE PRINTER\r\n"
      "LOG\r\n"
      "CLOSE PRINTER\r\n"
      "LET V2 = VALUE(AUTO-PRINT)\r\n"
      "OPEN codes.txt AS 1 OUTPUT\r\n"
      "WRITE 1 V1 & \" \" & V2\r\n"
      "CLOSE 1\r\n"
      "SHUTDOWN\r\n");
  EXPECT_EQ(UserFolder().Read("codes.txt"), "NO YES");
}

// A statement whose file is left to be asked for names the dialog and its button after what it does.
TEST_F(ScriptTest, AskedFilesAreAskedForByWhatTheStatementDoes) {
  const struct {
    const char* statement;
    const char* title;
    const char* button;
  } asked[] = {
      {"OPEN {} AS 1 INPUT", "Open File for Reading", "Select"},
      {"OPEN {} AS 2 OUTPUT", "Open File for Writing", "OK"},
      {"TYPE {}", "Type File", "Type"},
      {"OPEN {} APPEND", "Open File for Writing", "OK"},
      {"TRANSMIT {}", "Transmit File", "Transmit"},
      {"MSAVE {} DELETE", "Save Display Memory", "OK"},
      {"ERASE {}", "Delete File", "Delete"},
      {"PRINT {}", "Print File", "Print"},
      {"SHELL {}", "Run Program", "Run"},
      {"DIR {}", "List Files", "List"},
      {"RENAME {} renamed.txt", "Rename From", "Select"},
  };
  std::string script;
  for (const auto& [statement, title, button] : asked) script += std::string{"CONTINUE\r\n"} + statement + "\r\n";
  const testing::Program program = StartScript(script + "SHUTDOWN\r\n");
  for (const auto& [statement, title, button] : asked) {
    const Window dialog = Desktop::WaitForDialog(title);
    EXPECT_FALSE(dialog.FindAll({.className = "Button", .text = button}).empty()) << statement;
    dialog.Command(testing::kIdCancel);
  }
  program.WaitForExit();
}

// $MODIFIED is a name of the function table that no expression takes: wherever it stands it is a syntax error, and
// nothing is stored.
TEST_F(ScriptTest, ModifiedIsASyntaxErrorWhereverItStands) {
  RunToTheEnd(
      "LET V1 = \"kept\"\r\n"
      "CONTINUE\r\n"
      "LET V1 = $MODIFIED\r\n"
      "LET V2 = ERROR-CODE\r\n"
      "CONTINUE\r\n"
      "LET V1 = \"a\" & $MODIFIED\r\n"
      "LET V3 = ERROR-CODE\r\n"
      "CONTINUE\r\n"
      "LET V1 = LENGTH($MODIFIED) + 1\r\n"
      "LET V4 = ERROR-CODE\r\n"
      "CONTINUE\r\n"
      "LET V1 = $MODIFIED = \"\"\r\n"
      "LET V5 = ERROR-CODE\r\n"
      "OPEN codes.txt AS 1 OUTPUT\r\n"
      "WRITE 1 V1 & \" \" & V2 & \" \" & V3 & \" \" & V4 & \" \" & V5\r\n"
      "CLOSE 1\r\n"
      "SHUTDOWN\r\n");
  EXPECT_EQ(UserFolder().Read("codes.txt"), "kept 161 161 161 161");
}

// PRINTER-INTERFACE ends the print job that is open before it changes.
TEST_F(ScriptTest, PrinterInterfaceEndsTheOpenJob) {
  RunToTheEnd(
      "SET PRINTER-FILE out.prn DELETE\r\n"
      "SET PRINTER-INTERFACE DISK\r\n"
      "SET PRINTER-CLOSE-MANUALLY YES\r\n"
      "PRINT \"first\"\r\n"
      "LET V1 = VALUE(PRINTER-OPEN)\r\n"
      "SET PRINTER-INTERFACE DISK\r\n"
      "LET V2 = VALUE(PRINTER-OPEN)\r\n"
      "OPEN codes.txt AS 1 OUTPUT\r\n"
      "WRITE 1 V1 & \" \" & V2\r\n"
      "CLOSE 1\r\n"
      "SHUTDOWN\r\n");
  EXPECT_EQ(UserFolder().Read("codes.txt"), "YES NO");
  EXPECT_TRUE(Contains(UserFolder().Read("out.prn").value_or(""), "first"));
}

// Obsolete keywords do nothing, VARIABLE-LENGTH has a word for its longest value, texts may be expressions or words,
// and CONTINUE-SET forgives an unknown keyword without a message.
TEST_F(ScriptTest, SetTakesWhatOlderScriptsWrite) {
  RunToTheEnd(
      "SET ADD-LINE-FEEDS whatever it was\r\n"
      "SET VARIABLE-LENGTH 32767\r\n"
      "LET V1 = VALUE(VARIABLE-LENGTH)\r\n"
      "CONTINUE\r\n"
      "SET VARIABLE-LENGTH 32766\r\n"
      "LET V2 = ERROR-CODE\r\n"
      "LET V9 = \"cd\"\r\n"
      "SET KERMIT-START-REMOTE-SERVER \"ab\" & V9\r\n"
      "LET V3 = VALUE(KERMIT-START-REMOTE-SERVER)\r\n"
      "SET TELNET-TERMINAL vt320\r\n"
      "LET V3 = V3 & VALUE(TELNET-TERMINAL)\r\n"
      "CONTINUE\r\n"
      "SET TRANSFER-EXTRA-CHARS \"a\"\r\n"
      "LET V4 = ERROR-CODE\r\n"
      // A character outside the setting's range is refused as a number outside it would be.
      "CONTINUE\r\n"
      "SET BLOCK-TERMINATOR \"\xE9\"\r\n"
      "LET V6 = ERROR-CODE\r\n"
      "SET TRANSFER-START-CHAR \"(\"\r\n"
      "SET PRINTER-FILE pf.txt APPEND\r\n"
      "SET CONTINUE-SET YES\r\n"
      "SET NO-SUCH-KEYWORD 1\r\n"
      "LET V5 = ERROR-CODE\r\n"
      "OPEN codes.txt AS 1 OUTPUT\r\n"
      "WRITE 1 V1 & \" \" & V2 & \" \" & V3 & \" \" & V4 & \" \" & V5 & \" \" & V6\r\n"
      "CLOSE 1\r\n"
      "SHUTDOWN\r\n");
  EXPECT_EQ(UserFolder().Read("codes.txt"), "32764 161 abcdvt320 161 161 161");
  // The printer file is tried before it is kept.
  EXPECT_TRUE(UserFolder().Has("pf.txt"));
}

// The listing ends with totals in words of the right number, and digits grouped by three.
TEST_F(ScriptTest, DirListsFilesWithTheirTotals) {
  UserFolder().Write("many/a.dat", std::string(1234, 'a'));
  UserFolder().Write("many/b.dat", std::string(10, 'b'));
  UserFolder().Write("one/sfile.txt", "x");
  UserFolder().Write("one/sub/inner.txt", "y");
  const testing::Program program = StartScript(
      "DIR many\\*.dat\r\n"
      "LET V1 = SCREENFIND(\"Total of 2 files, 1,244 bytes\")\r\n"
      "LET V2 = SCREENFIND(\"1,234\")\r\n"
      "DIR one\\s*\r\n"
      "LET V3 = SCREENFIND(\"Total of 1 directory, 1 file, 1 bytes\")\r\n"
      "LET V4 = SCREENFIND(\"Directory of \")\r\n"
      "CONTINUE\r\n"
      "DIR nothing.*\r\n"
      "LET V5 = ERROR-CODE\r\n"
      "CONTINUE\r\n"
      "PRINT nothing*.txt\r\n"
      "LET V6 = ERROR-CODE\r\n"
      "OPEN codes.txt AS 1 OUTPUT\r\n"
      "WRITE 1 V1 & \" \" & V2 & \" \" & V3 & \" \" & V4 & \" \" & V5 & \" \" & V6\r\n"
      "CLOSE 1\r\n"
      "SHUTDOWN\r\n");
  // Printing reports the name that it could not print.
  EXPECT_TRUE(Contains(Desktop::AnswerMessageBox(), "nothing*.txt"));
  program.WaitForExit();
  const std::string codes = UserFolder().Read("codes.txt").value_or("");
  EXPECT_EQ(codes.find(" 0 "), std::string::npos) << "every line is on the screen: " << codes;
  EXPECT_FALSE(codes.starts_with("0 ")) << codes;
  // A pattern that matches nothing is no listing, and a file that is not found for printing.
  EXPECT_TRUE(codes.ends_with(" 13 10")) << codes;
}

// Bare names of LOAD and SAVE are in the current directory; a default name is in the user's folder.
TEST_F(ScriptTest, LoadsAndSavesSettingsWhereTheScriptSays) {
  UserFolder().Write("sub/keep.txt", "");
  RunToTheEnd(
      "CD sub\r\n"
      "SAVE first.ksw\r\n"
      "SET DISPLAY-COLUMNS 132\r\n"
      "SAVE second.ksw DELETE\r\n"
      "LOAD first.ksw\r\n"
      "LET V1 = VALUE(DISPLAY-COLUMNS)\r\n"
      "SAVE KEYMAP\r\n"
      "CONTINUE\r\n"
      "QUIET\r\n"
      "LET V2 = ERROR-CODE\r\n"
      "CONTINUE\r\n"
      "QUIET DISPLAY\r\n"
      "LET V3 = ERROR-CODE\r\n"
      "OPEN codes.txt AS 1 OUTPUT\r\n"
      "WRITE 1 V1 & \" \" & V2 & \" \" & V3\r\n"
      "CLOSE 1\r\n"
      "SHUTDOWN\r\n");
  EXPECT_EQ(UserFolder().Read("sub/codes.txt"), "80 161 161");
  EXPECT_TRUE(UserFolder().Has("sub/first.ksw"));
  EXPECT_TRUE(UserFolder().Has("sub/second.ksw"));
  EXPECT_TRUE(UserFolder().Has("Keymap.kkm"));
}

// MCLEAR and PASTE run their commands while the script runs, not after it.
TEST_F(ScriptTest, MClearAndPasteWorkFromAScript) {
  const TelnetServer server;
  Desktop::SetClipboard("echo P$((1+2))Q\r");
  RunToTheEnd(
      "DISPLAY \"mark^M^J\"\r\n"
      "LET V1 = SCREENFIND(\"mark\")\r\n"
      "MCLEAR\r\n"
      "LET V2 = SCREENFIND(\"mark\")\r\n"
      "CONNECT 127.0.0.1 USING TELNET PORT " +
      std::to_string(server.Port()) +
      "\r\n"
      "WAIT 0:0:10 FOR \"$ \"\r\n"
      "PASTE\r\n"
      "WAIT 0:0:10 FOR \"P3Q\"\r\n"
      "LET V3 = FOUND\r\n"
      "OPEN codes.txt AS 1 OUTPUT\r\n"
      "WRITE 1 V1 & \" \" & V2 & \" \" & V3\r\n"
      "CLOSE 1\r\n"
      "SHUTDOWN\r\n");
  EXPECT_EQ(UserFolder().Read("codes.txt"), "1 0 1");
}

// A file goes to the host line by line, without its line feeds, with its tabs as blanks when the settings say so,
// and with PROMPT each line after the host has asked for it.
TEST_F(ScriptTest, TransmitsAFileLineByLine) {
  const TelnetServer server;
  UserFolder().Write("tabbed.txt", "a\tb\r\nlonger\tc\r\n");
  UserFolder().Write("lines.txt", "one\r\ntwo\r\n");
  RunToTheEnd("CONNECT 127.0.0.1 USING TELNET PORT " + std::to_string(server.Port()) +
              "\r\n"
              "WAIT 0:0:10 FOR \"$ \"\r\n"
              "SET TABS-TO-SPACES YES\r\n"
              "SET SPACES-PER-TAB 4\r\n"
              "TRANSFER \"cat >tabbed.txt\"\r\n"
              "WAIT 0:0:1\r\n"
              "TRANSMIT tabbed.txt\r\n"
              "TRANSMIT \"^D\"\r\n"
              "WAIT 0:0:10 FOR \"$ \"\r\n"
              "TRANSFER \"while read -p next: l; do echo got-$l >>got.txt; done\"\r\n"
              "WAIT 0:0:10 FOR \"next:\"\r\n"
              "TRANSMIT lines.txt PROMPT \"next:\"\r\n"
              "LET V1 = FOUND\r\n"
              "TRANSMIT \"^D\"\r\n"
              "WAIT 0:0:10 FOR \"$ \"\r\n"
              "OPEN codes.txt AS 1 OUTPUT\r\n"
              "WRITE 1 V1\r\n"
              "CLOSE 1\r\n"
              "SHUTDOWN\r\n");
  EXPECT_EQ(server.Home().Read("tabbed.txt"), "a   b\nlonger  c\n");
  EXPECT_EQ(server.Home().Read("got.txt"), "got-one\ngot-two\n");
  EXPECT_EQ(UserFolder().Read("codes.txt"), "1");
}

// VERIFY lists features as statements that can be run, and a setting with its syntax, default and value.
TEST_F(ScriptTest, VerifyListsFeaturesAndSettings) {
  RunToTheEnd(
      "DISABLE FUNCTION ColorSetup\r\n"
      "VERIFY ENABLED COMMAND\r\n"
      "MSAVE enabled.txt DELETE\r\n"
      "MCLEAR\r\n"
      "VERIFY DISABLED\r\n"
      "MSAVE disabled.txt DELETE\r\n"
      "MCLEAR\r\n"
      "VERIFY variable-length SYNTAX\r\n"
      "MSAVE syntax.txt DELETE\r\n"
      "CONTINUE\r\n"
      "VERIFY NO-SUCH-SETTING\r\n"
      "LET V1 = ERROR-CODE\r\n"
      "CONTINUE\r\n"
      "VERIFY ALL ALL\r\n"
      "LET V2 = ERROR-CODE\r\n"
      "OPEN codes.txt AS 1 OUTPUT\r\n"
      "WRITE 1 V1 & \" \" & V2\r\n"
      "CLOSE 1\r\n"
      "SHUTDOWN\r\n");
  EXPECT_EQ(UserFolder().Read("codes.txt"), "162 161");
  const std::string enabled = SavedLines(UserFolder().Read("enabled.txt").value_or(""));
  EXPECT_TRUE(Contains(enabled, "\r\n  ENABLE  YCL\r\n")) << enabled;
  EXPECT_TRUE(Contains(enabled, "\r\n  ENABLE  FUNCTION EditCopy\r\n")) << enabled;
  EXPECT_FALSE(Contains(enabled, "ColorSetup")) << enabled;
  const std::string disabled = SavedLines(UserFolder().Read("disabled.txt").value_or(""));
  EXPECT_TRUE(Contains(disabled, "\r\n  FUNCTION ColorSetup" + std::string(19, ' ') + "DISABLED\r\n")) << disabled;
  EXPECT_FALSE(Contains(disabled, "EditCopy")) << disabled;
  const std::string syntax = SavedLines(UserFolder().Read("syntax.txt").value_or(""));
  EXPECT_TRUE(Contains(syntax, "  VARIABLE-LENGTH" + std::string(13, ' ') + "80-32764")) << syntax;
  EXPECT_TRUE(Contains(syntax, "Default: 80, Current: 80")) << syntax;
}

// VERIFY PROPERTIES lists settings as the automation object's properties: by their property names, with SYNTAX
// their command-language keyword and type; a pattern that names no property fails.
TEST_F(ScriptTest, VerifyListsSettingsAsProperties) {
  RunToTheEnd(
      "SET DISPLAY-ROWS 30\r\n"
      "VERIFY PROPERTIES DISPLAYROWS\r\n"
      "VERIFY PROPERTIES SYNTAX DISPLAYROWS\r\n"
      "VERIFY PROPERTIES CHANGED DISPLAY*\r\n"
      "MSAVE properties.txt DELETE\r\n"
      "CONTINUE\r\n"
      "VERIFY PROPERTIES NO-SUCH-PROPERTY\r\n"
      "LET V1 = ERROR-CODE\r\n"
      "OPEN codes.txt AS 1 OUTPUT\r\n"
      "WRITE 1 V1\r\n"
      "CLOSE 1\r\n"
      "SHUTDOWN\r\n");
  EXPECT_EQ(UserFolder().Read("codes.txt"), "162");
  const std::string listing = SavedLines(UserFolder().Read("properties.txt").value_or(""));
  EXPECT_TRUE(Contains(listing, ".DisplayRows = 30\r\n")) << listing;
  EXPECT_TRUE(Contains(listing, ".DisplayRows\r\n    YCL equivalent: DISPLAY-ROWS\r\n    Data Type: Integer, range = "))
      << listing;
  EXPECT_TRUE(Contains(listing, "    Current: 30\r\n")) << listing;
  EXPECT_FALSE(Contains(listing, ".DisplayColumns")) << listing;
}

// COPY may ask for its source or its destination, not for both; CON is no file to copy from.
TEST_F(ScriptTest, CopyRefusesWhatItCannotAskFor) {
  UserFolder().Write("from.txt", "copied");
  RunToTheEnd(
      "CONTINUE\r\n"
      "COPY {}\r\n"
      "LET V1 = ERROR-CODE\r\n"
      "CONTINUE\r\n"
      "COPY con to.txt\r\n"
      "LET V2 = ERROR-CODE\r\n"
      "COPY from.txt to.txt\r\n"
      "OPEN codes.txt AS 1 OUTPUT\r\n"
      "WRITE 1 V1 & \" \" & V2\r\n"
      "CLOSE 1\r\n"
      "SHUTDOWN\r\n");
  EXPECT_EQ(UserFolder().Read("codes.txt"), "161 161");
  EXPECT_EQ(UserFolder().Read("to.txt"), "copied");
}

}  // namespace
}  // namespace terminal
