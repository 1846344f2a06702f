// Connecting and transferring as a person does, in the running program.

#include <filesystem>

#include "terminal/resources/connection_ids.h"
#include "terminal/resources/connection_setup_ids.h"
#include "terminal/resources/library_transfer_ids.h"
#include "terminal/resources/transfer_setup_ids.h"
#include "terminal/testing/terminal_test.h"

namespace terminal {
namespace {

using testing::RandomBytes;
using testing::TelnetServer;

// The system's open dialog: its file list and its file-name box.
constexpr int kFileList = 0x460;
// The dialog's control with this id is looked up together with the class Edit below, so that the
// text goes into an edit control and not into some other control with the same number.
constexpr int kFileNameBox = 0x47C;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != text.npos; }

TEST_F(TerminalTest, TheSetupDialogConnectsSavesAndExplainsARefusal) {
  const TelnetServer server;
  // One dialog serves both attempts. The first goes to a port where nothing is expected to listen,
  // and since the same window then takes the server's port, the refusal has to leave the dialog
  // open with its other fields usable.
  const TerminalProgram terminal = Start();
  terminal.Run(CommandId::ConnectionConnect);
  const Window setup = Desktop::WaitForDialog("Connection Setup");
  setup.Item(IDC_CONNECTION_HOST).SetText("127.0.0.1");
  setup.Item(IDC_CONNECTION_PORT).SetText(std::to_string(testing::FreePort()));
  setup.Item(IDC_CONNECTION_CONNECT).Click();
  EXPECT_EQ(
      Desktop::AnswerMessageBox(),
      "The host refused the connection. Check the port in Connection Setup, and that the host accepts connections "
      "on it.");

  setup.Item(IDC_CONNECTION_PORT).SetText(std::to_string(server.Port()));
  setup.Item(IDC_CONNECTION_NAME).SetText("Home");
  // Saving comes before connecting because the last part of the test depends on it: the directory
  // can list "Home" only if this entry was stored.
  setup.Command(IDC_CONNECTION_SAVE);
  setup.Command(IDC_CONNECTION_CONNECT);
  setup.WaitUntilGone();
  terminal.WaitForText("$");
  terminal.Type("stty size\n");
  // The host prints rows and then columns, so "24 80" shows that the terminal's size has reached
  // the host. The typed line holds neither number and cannot satisfy the wait.
  terminal.WaitForText("24 80");

  terminal.Run(CommandId::ConnectionConnect);
  const Window already = Desktop::WaitForDialog("Already Connected");
  EXPECT_EQ(already.Item(IDC_CONNECTED_TO).Text(), "Home");
  // Cancelling here must keep the present connection, since the "exit" typed next still has to
  // reach the same shell.
  already.Command(testing::kIdCancel);
  already.WaitUntilGone();
  terminal.Type("exit\n");
  // The closing notice is awaited before the directory opens. While the connection stands, a
  // request to connect leads to the "Already Connected" dialog, as above.
  terminal.WaitForText("[The TELNET connection has been closed]");

  terminal.Run(CommandId::ConnectionDirectoryV5);
  const Window directory = Desktop::WaitForDialog("Connection Directory");
  EXPECT_EQ(directory.Item(IDC_DIRECTORY_LIST).Items(), std::vector<std::string>{"Home"});
  // Nothing is selected first, so OK has to act on the only entry by itself.
  directory.Command(testing::kIdOk);
  directory.WaitUntilGone();
  terminal.Type("echo $((6*7))\n");
  // The shell works out the product. The echo of the typed line shows only 6*7, so "42" proves
  // that the saved entry led to a live session.
  terminal.WaitForText("42");
}

// The library asks for the connection's settings file: the dialog's buttons stand in the template's column, level
// with the file list, and the chosen name goes back into the library's dialog.
TEST_F(TerminalTest, TheSettingsFileDialogStandsItsButtonsBesideTheFileList) {
  const TerminalProgram terminal = Start();
  terminal.Run(CommandId::ConnectionConnect);
  const Window setup = Desktop::WaitForDialog("Connection Setup");
  setup.Item(IDC_CONNECTION_BROWSE).Click();
  const Window dialog = Desktop::WaitForDialog("Settings File for the Connection");
  const testing::Rect ok = dialog.Child({.className = "Button", .id = testing::kIdOk}).Frame();
  const testing::Rect files = dialog.Child({.id = kFileList, .hiddenToo = true}).Frame();
  // The placeholder is a hidden control of the template that marks where the buttons belong, so it
  // is looked up among hidden controls too. Its frame is the reference for the column.
  const Window placeholder = dialog.Child({.id = IDC_PROMPT_BUTTONS_PLACE, .hiddenToo = true});
  const testing::Rect place = placeholder.Frame();
  EXPECT_FALSE(placeholder.Visible());
  EXPECT_EQ(ok.x, place.x);
  EXPECT_EQ(ok.y, files.y);
  // The buttons may neither overlap the list nor run past the dialog's right edge. Both checks
  // compare edges, x plus width, in the coordinates that Frame gives.
  EXPECT_GE(ok.x, files.x + files.width);
  EXPECT_LE(ok.x + ok.width, dialog.Frame().x + dialog.Frame().width);
  EXPECT_EQ(dialog.Child({.className = "Button", .id = testing::kIdCancel}).Frame().x, ok.x);

  dialog.Child({.className = "Edit", .id = kFileNameBox}).SetText("two.ksw");
  dialog.Command(testing::kIdOk);
  dialog.WaitUntilGone();
  // Only the end of the stored text is compared, because the name comes back with its folder in
  // front and that folder depends on where the dialog opened.
  EXPECT_TRUE(setup.Item(IDC_CONNECTION_SETTINGS_FILE).Text().ends_with("\\two.ksw"))
      << setup.Item(IDC_CONNECTION_SETTINGS_FILE).Text();
  setup.Command(testing::kIdCancel);
  setup.WaitUntilGone();
}

TEST_F(TerminalTest, AZmodemDownloadStartsByItselfAndCanBeCancelled) {
  const TelnetServer server;
  const std::string contents = RandomBytes(1 << 20);
  server.Home().Write("x", contents);
  server.Home().MakeFolder("sub");
  const TerminalProgram terminal = StartAtPrompt(server);
  // With -f the sender announces the name with its path, "../x", yet the file must arrive as plain
  // "x" in the user's folder. The echo of this line shows "status $?", so the later wait for
  // "status 0" can match only the shell's output.
  terminal.Type("cd sub; sz -f ../x; echo status $?\n");
  WaitFor([&] { return UserFolder().Has("x"); });
  terminal.WaitForText("status 0");
  EXPECT_TRUE(UserFolder().Read("x") == contents);

  // This one takes long enough to be cancelled, after the user has agreed to replace the first.
  terminal.Type("truncate -s 1G x; sz x\n");
  // The host is still in "sub", so truncate made a new x there and the one in its home folder is
  // untouched. The question appears because the first download already left an x in the user's
  // folder.
  const Window question = Desktop::WaitForDialog("Kesta");
  question.Child({.text = "Replace"}).Click();
  question.WaitUntilGone();
  const Window progress = Desktop::WaitForDialog("File Transfer");
  progress.Command(testing::kIdCancel);
  progress.WaitUntilGone();
  // Agreeing to replace the file is not enough to lose it: after the cancel the contents of the
  // first download must still be complete.
  EXPECT_TRUE(UserFolder().Read("x") == contents);
}

TEST_F(TerminalTest, TheTransferDialogSendsWithTheChosenProtocolAndSettings) {
  const TelnetServer server;
  UserFolder().Write("two words.bin", RandomBytes(50'000));
  const TerminalProgram terminal = StartAtPrompt(server);
  terminal.Run(CommandId::FileTransferSetup);
  const Window setup = Desktop::WaitForDialog("File Transfer Setup");
  setup.Item(IDC_OPTION_PROTOCOL).Select("Kermit");
  setup.Child({.className = "SysTabControl32"}).Select("Kermit");
  setup.Item(IDC_OPTION_KERMIT_RECEIVE_STARTUP_COMMAND).SetText("gkermit -P -r");
  // A Kermit window has at most 31 slots, so 99 must be refused. The message names the field, and
  // the dialog stays open for the corrected value, which is entered in the same window.
  setup.Item(IDC_OPTION_KERMIT_WINDOW_SIZE).SetText("99");
  setup.Command(testing::kIdOk);
  EXPECT_TRUE(Contains(Desktop::AnswerMessageBox(), "Window size"));
  setup.Item(IDC_OPTION_KERMIT_WINDOW_SIZE).SetText("2");
  setup.Command(testing::kIdOk);
  setup.WaitUntilGone();

  // The dialog hands the recorder the statement of each transfer that succeeds.
  terminal.Run(CommandId::StartRecordingScript);
  // Recording has to be under way before the transfer starts, or its statement would be missing
  // from the script that is read at the end.
  WaitFor([&] { return Contains(terminal.Status(), "Recording"); }, "the recording indicator");
  terminal.Run(CommandId::FileTransfer);
  const Window dialog = Desktop::WaitForDialog("File Transfer");
  EXPECT_EQ(dialog.Item(IDC_XFER_PROTOCOL).Text(), "Kermit");
  dialog.Item(IDC_XFER_LOCAL_NAME).SetText("two words.bin");
  dialog.Item(IDC_XFER_SEND).Click();
  WaitFor([&] { return dialog.Item(IDC_XFER_RESULT).Text() == "Transfer complete"; });
  // RandomBytes is called again instead of keeping the first result, which works only because the
  // same count gives the same bytes.
  EXPECT_TRUE(server.Home().Read("two words.bin") == RandomBytes(50'000));

  // This send fails before any transfer, and the script is later checked for not containing the
  // name: a failed attempt must leave no statement.
  dialog.Item(IDC_XFER_LOCAL_NAME).SetText("absent");
  dialog.Item(IDC_XFER_SEND).Click();
  EXPECT_TRUE(Contains(Desktop::AnswerMessageBox(), "The local file does not exist."));
  dialog.Command(testing::kIdCancel);
  dialog.WaitUntilGone();

  terminal.Run(CommandId::StopRecordingScript);
  const Window stop = Desktop::WaitForDialog("Stop Recording");
  stop.Child({.className = "Edit"}).SetText("dialog.nbs");
  stop.Command(testing::kIdOk);
  stop.WaitUntilGone();
  // The file may exist before it is complete, so the test waits for the closing "End Sub". Until
  // the file can be read, value_or supplies an empty text and the wait goes on.
  WaitFor([&] { return Contains(UserFolder().Read("dialog.nbs").value_or(""), "End Sub"); }, "the recording");
  const std::string script = UserFolder().Read("dialog.nbs").value_or("");
  EXPECT_TRUE(Contains(script, "KermitSendFile \"")) << script;
  // The local name is recorded with its folder, hence the backslash in front, and the host name is
  // recorded as an empty text because the dialog's field was left alone.
  EXPECT_TRUE(Contains(script, "\\two words.bin\", \"\", vc")) << script;
  EXPECT_FALSE(Contains(script, "absent")) << script;
}

// A script that logs in to the host and names the host's peer of the older protocol; `server` is the host.
std::string OlderProtocolScript(const TelnetServer& server) {
  // The script waits up to ten seconds for the shell's prompt before it goes on. The text ends
  // with a line break, so callers can append their own statements directly.
  return "CONNECT 127.0.0.1 USING TELNET PORT " + std::to_string(server.Port()) +
         "\r\nWAIT 0:0:10 FOR \"$ \"\r\nSET HOST-STARTUP \"" + testing::SourcePath("build/native/bin/unxpeer2") +
         "\"\r\n";
}

TEST_F(TerminalTest, AScriptSendsAndReceivesWithTheOlderProtocol) {
  const TelnetServer server;
  const std::string contents = RandomBytes(40'000);
  UserFolder().Write("up.bin", contents);
  UserFolder().Write("other.bin", "other");
  // CONTINUE lets the script survive the second SEND, which meets an h.bin that is already there.
  // The next statement can then read ERROR-CODE, and status.txt receives 17. SHUTDOWN ends the
  // program, which the test waits for.
  UserFolder().Write("t.ycl", OlderProtocolScript(server) +
                                  "SEND up.bin TO h.bin BINARY\r\n"
                                  "RECEIVE h.bin FROM back.bin BINARY\r\n"
                                  "CONTINUE\r\n"
                                  "SEND other.bin TO h.bin BINARY\r\n"
                                  "LET V1 = ERROR-CODE\r\n"
                                  "OPEN status.txt AS 1 OUTPUT\r\n"
                                  "WRITE 1 V1\r\n"
                                  "CLOSE 1\r\n"
                                  "SHUTDOWN\r\n");
  const std::string document =
      WithSettings({{SettingId::TransferProtocol, TransferProtocol::OldZyv}, {SettingId::HostPrompt, false}});
  // The folder is passed with "\." at its end, so that no backslash stands directly before the
  // closing quote, where the usual Windows argument rules would read the pair as a literal quote.
  const testing::Program program =
      desktop_.Start("KESTA.exe", "/N /U \"" + UserFolder().WindowsPath() + "\\.\" " + document + " /YCLS t.ycl");
  program.WaitForExit();
  EXPECT_TRUE(server.Home().Read("h.bin") == contents);
  EXPECT_TRUE(UserFolder().Read("back.bin") == contents);
  // Without DELETE the host's file stays as it is, and the transfer ends as cancelled.
  EXPECT_EQ(UserFolder().Read("status.txt"), "17");
}

// A host file that is there already ends the second transfer, and with it the script.
TEST_F(TerminalTest, AFailedTransferWithTheOlderProtocolStopsTheScript) {
  const TelnetServer server;
  UserFolder().Write("up.bin", "up");
  // The statements match the test above except that no CONTINUE precedes the second SEND. OPEN and
  // SHUTDOWN must therefore never run.
  UserFolder().Write("t.ycl", OlderProtocolScript(server) +
                                  "SEND up.bin TO h.bin BINARY\r\n"
                                  "SEND up.bin TO h.bin BINARY\r\n"
                                  "OPEN after.txt AS 1 OUTPUT\r\n"
                                  "CLOSE 1\r\n"
                                  "SHUTDOWN\r\n");
  const std::string document =
      WithSettings({{SettingId::TransferProtocol, TransferProtocol::OldZyv}, {SettingId::HostPrompt, false}});
  const TerminalProgram terminal = Start(document + " /YCLS t.ycl");
  // The status line shows no "Script" before the script starts either, so h.bin must exist as well
  // before its absence counts as the end. An exit of the program also ends the wait, and the next
  // check then reports it.
  const auto ended = [&] {
    return terminal.Process().ExitCode() || (server.Home().Read("h.bin") && !Contains(terminal.Status(), "Script"));
  };
  WaitFor(ended, "the end of the script");
  EXPECT_FALSE(terminal.Process().ExitCode());
  EXPECT_FALSE(UserFolder().Read("after.txt"));
}

TEST_F(TerminalTest, WithoutTheTransferLibraryADownloadFailsOpenly) {
  // The program runs from a folder of its own that holds just the files listed, so the transfer
  // library cannot be found beside it.
  const testing::TempFolder installation;
  for (const char* file :
       {"KESTA.exe", "KESTAENU.NLR", "tbrk6x.dll", "v_ansi_.FON", "v_symbo_.FON", "v_ansi.TTF", "v_symbol.TTF"}) {
    std::filesystem::copy_file(testing::DistPath(file), installation.Path(file));
  }
  // A bare listener stands in for the Telnet server, which lets the test send the host's bytes
  // itself and see exactly what comes back.
  const testing::TcpListener listener;
  desktop_.Start(installation.Path("KESTA.exe"), "/N telnet://127.0.0.1:" + std::to_string(listener.Port()));
  testing::TcpConnection host = listener.Accept();
  // This is how a ZMODEM sender announces itself: "rz", then a header in hex digits of type 00
  // with zero data and a zero checksum. The terminal should try to start a download on seeing it.
  host.Send("rz\r**\030B00000000000000\r\x8A\x11");
  EXPECT_TRUE(Contains(Desktop::AnswerMessageBox(), "The file transfer library is not installed."));
  // Five CAN characters in a row (octal 30) are ZMODEM's cancel, which frees the host's sender
  // from waiting for a receiver that will not come.
  const std::string cancel(5, '\030');
  EXPECT_TRUE(host.ReceiveUntil(cancel).ends_with(cancel));
}

// A connection type that the library does not carry is explained under its own caption, with help on it.
TEST_F(TerminalTest, AScriptThatConnectsByAnUnavailableTypeIsToldWhyWithHelp) {
  const TerminalProgram terminal = Start();
  terminal.RunCommandLine("CONNECT alpha USING LAT");
  const Window box = Desktop::WaitForDialog("Connection Type Unavailable");
  EXPECT_TRUE(box.Child({.className = "Button", .text = "Help"}).Exists());
  box.Command(testing::kIdOk);
  box.WaitUntilGone();
}

}  // namespace
}  // namespace terminal
