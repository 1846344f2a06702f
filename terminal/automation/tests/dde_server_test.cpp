#include <windows.h>

#include <optional>
#include <string>

#include "terminal/automation/tests/dde_peers.h"
#include "terminal/testing/terminal_test.h"
#include "testing/tcp.h"

namespace terminal::automation {
namespace {

class DdeServerTest : public TerminalTest {};

TEST_F(DdeServerTest, TheSystemTopicDescribesTheServer) {
  [[maybe_unused]] const TerminalProgram terminal = Start();
  DdemlClient client;
  ASSERT_TRUE(client.Connect("kesta", "System"));
  EXPECT_EQ(client.Request("Topics"), "System\tYCL\tSettings");
  EXPECT_EQ(client.Request("SysItems"),
            "SysItems\tTopics\tFormats\tStatus\tStatusValue\tExecuteStatus\tExecuteStatusValue\tAppStatus\t"
            "AppStatusValue");
  EXPECT_EQ(client.Request("Formats"), "TEXT");
  EXPECT_EQ(client.Request("AppStatusValue"), "0");
  EXPECT_EQ(client.Request("AppStatus"), "0 Idle");
  EXPECT_FALSE(client.Request("Error-Code"));
}

TEST_F(DdeServerTest, AHotLinkSeesEachNewStatus) {
  [[maybe_unused]] const TerminalProgram terminal = Start();
  DdemlClient client;
  ASSERT_TRUE(client.Connect("KESTA", "System"));
  ASSERT_TRUE(client.Advise("StatusValue"));
  EXPECT_FALSE(client.Request("NoSuchItem"));
  EXPECT_EQ(client.WaitForAdvise(), "212");
  EXPECT_EQ(client.Request("StatusValue"), "212");
}

TEST_F(DdeServerTest, SettingsAreReadByTheirKeywords) {
  [[maybe_unused]] const TerminalProgram terminal = Start();
  DdemlClient client;
  ASSERT_TRUE(client.Connect("KESTA", "Settings"));
  EXPECT_EQ(client.Request("spaces-per-tab"), "8");
  EXPECT_EQ(client.Request("DDE-SERVER-NAME"), "KESTA");
  EXPECT_FALSE(client.Request("NO-SUCH-SETTING"));
  DdemlClient commands;
  ASSERT_TRUE(commands.Connect("KESTA", "YCL"));
  ASSERT_TRUE(commands.Execute("[SET ANSWERBACK \"secret\"]"));
  EXPECT_EQ(client.Request("ANSWERBACK"), "secret");
}

// A concealed answerback is a secret: the Settings topic does not give it out.
TEST_F(DdeServerTest, AConcealedAnswerbackIsNotGivenOut) {
  [[maybe_unused]] const TerminalProgram terminal = Start(WithSettings({{SettingId::AnswerbackConcealed, true}}));
  DdemlClient commands;
  DdemlClient settings;
  ASSERT_TRUE(commands.Connect("KESTA", "YCL"));
  ASSERT_TRUE(settings.Connect("KESTA", "Settings"));
  ASSERT_TRUE(commands.Execute("[SET ANSWERBACK \"secret\"]"));
  EXPECT_EQ(settings.Request("ANSWERBACK"), "");
}

TEST_F(DdeServerTest, MalformedCommandStringsAreRefused) {
  [[maybe_unused]] const TerminalProgram terminal = Start();
  DdemlClient status;
  ASSERT_TRUE(status.Connect("KESTA", "System"));
  DdemlClient commands;
  ASSERT_TRUE(commands.Connect("KESTA", "YCL"));
  EXPECT_FALSE(commands.Execute("[A] [B]"));
  EXPECT_EQ(status.Request("ExecuteStatusValue"), "215");
  EXPECT_FALSE(commands.Execute("[" + std::string(159, 'x') + "]"));
  EXPECT_EQ(status.Request("ExecuteStatusValue"), "215");
}

TEST_F(DdeServerTest, StringVariablesAreItemsWithHotLinks) {
  [[maybe_unused]] const TerminalProgram terminal = Start();
  DdemlClient client;
  ASSERT_TRUE(client.Connect("KESTA", "YCL"));
  ASSERT_TRUE(client.Advise("V1"));
  ASSERT_TRUE(client.Execute("[LET V1=\"x\"]"));
  EXPECT_EQ(client.WaitForAdvise(), "x");
  // Storing the same text again brings nothing on the link.
  ASSERT_TRUE(client.Execute("[LET V1=\"x\"]"));
  ASSERT_TRUE(client.Execute("[LET V1=\"y\"]"));
  EXPECT_EQ(client.WaitForAdvise(), "y");
  EXPECT_EQ(client.AdvisedCount(), 2);
  ASSERT_TRUE(client.Execute("[LET V1=\"x\"]"));
  EXPECT_EQ(client.WaitForAdvise(), "x");
  EXPECT_EQ(client.Request("v1"), "x");
  EXPECT_EQ(client.Request("V2"), "");
  EXPECT_FALSE(client.Request("V10"));  // ten variables by default
  EXPECT_FALSE(client.Request("V-1"));
  EXPECT_FALSE(client.Advise("V-1"));

  // A refused poke shows in the status, since the library reports every acknowledged poke as done.
  DdemlClient status;
  ASSERT_TRUE(status.Connect("KESTA", "System"));
  ASSERT_TRUE(client.Poke("V2", "poked"));
  EXPECT_EQ(client.Request("V2"), "poked");
  EXPECT_EQ(status.Request("StatusValue"), "0");
  client.Poke("W2", "poked");
  EXPECT_EQ(status.Request("StatusValue"), "212");
  client.Poke("V3", std::string(81, 'p'));  // longer than a variable holds
  EXPECT_EQ(status.Request("StatusValue"), "212");
  EXPECT_EQ(client.Request("V3"), "");
}

TEST_F(DdeServerTest, ErrorCodeIsTheResultOfTheLastStatement) {
  [[maybe_unused]] const TerminalProgram terminal = Start();
  DdemlClient client;
  ASSERT_TRUE(client.Connect("KESTA", "YCL"));
  DdemlClient status;
  ASSERT_TRUE(status.Connect("KESTA", "System"));
  ASSERT_TRUE(client.Execute("[SET DISABLE-MESSAGES YES][LET]"));
  EXPECT_EQ(client.Request("Error-Code"), "161");  // a syntax error
  EXPECT_EQ(status.Request("ExecuteStatusValue"), "216");
  // Another error of the command language, here an unknown command, is no syntax or run-time error.
  ASSERT_TRUE(client.Execute("[NO-SUCH-COMMAND]"));
  EXPECT_EQ(client.Request("Error-Code"), "160");
  EXPECT_EQ(status.Request("ExecuteStatusValue"), "214");
  // The words name the command language's result code.
  EXPECT_NE(status.Request("ExecuteStatus").value_or("").find("error 160"), std::string::npos);
  ASSERT_TRUE(client.Execute("[LET V1=\"x\"]"));
  EXPECT_EQ(status.Request("ExecuteStatusValue"), "0");
}

// What the application does shows in words, and a hold that a client started ends at its request.
TEST_F(DdeServerTest, TheApplicationStatusTellsOfAHold) {
  [[maybe_unused]] const TerminalProgram terminal = Start();
  DdemlClient status;
  ASSERT_TRUE(status.Connect("KESTA", "System"));
  DdemlClient commands;
  ASSERT_TRUE(commands.Connect("KESTA", "YCL"));
  ASSERT_TRUE(commands.Execute("[HOLD 0:10:00]"));
  PumpUntil([&] { return status.Request("AppStatusValue") == "3"; }, "the hold");
  EXPECT_EQ(status.Request("AppStatus"), "3 Holding");
  ASSERT_TRUE(commands.Execute("[STOP]"));
  PumpUntil([&] { return status.Request("AppStatus") == "0 Idle"; }, "the end of the hold");
}

TEST_F(DdeServerTest, OnlyThePartnerEndsAConversation) {
  [[maybe_unused]] const TerminalProgram terminal = Start();
  DdemlClient client;
  ASSERT_TRUE(client.Connect("KESTA", "YCL"));
  const HWND server = client.Partner();
  ASSERT_TRUE(server);
  const HWND stranger = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(PostMessageA(server, WM_DDE_TERMINATE, reinterpret_cast<WPARAM>(stranger), 0));
  EXPECT_EQ(client.Request("V1"), "");
  DestroyWindow(stranger);
}

TEST_F(DdeServerTest, ScriptsHoldHotLinksOnOtherServers) {
  [[maybe_unused]] const TerminalProgram terminal = Start();
  DdemlServer peer;
  DdemlClient client;
  ASSERT_TRUE(client.Connect("KESTA", "YCL"));
  ASSERT_TRUE(client.Execute(std::string("[DDE-INITIATE \"") + DdemlServer::kService + "\" \"" + DdemlServer::kTopic +
                             "\" V0][DDE-ADVISE V0 \"" + DdemlServer::kItem + "\" V2]"));
  PumpUntil([&] { return peer.Linked(); }, "the terminal's hot link");
  peer.Send("12:00");
  PumpUntil([&] { return client.Request("V2") == "12:00"; }, "the linked value in V2");
  peer.Send("12:01");
  PumpUntil([&] { return client.Request("V2") == "12:01"; }, "the next value in V2");

  ASSERT_TRUE(client.Execute("[DDE-UNADVISE V0 \"" + std::string(DdemlServer::kItem) + "\"]"));
  PumpUntil([&] { return !peer.Linked(); }, "the end of the hot link");
}

// Switching the server off ends the server's own conversations only: what another server sends the program's own
// client while the server waits for its clients to go still arrives.
TEST_F(DdeServerTest, SwitchingTheServerOffLeavesTheProgramsClient) {
  const TerminalProgram terminal = Start();
  DdemlServer peer;
  {
    DdemlClient client;
    ASSERT_TRUE(client.Connect("KESTA", "YCL"));
    ASSERT_TRUE(client.Execute(std::string("[DDE-INITIATE \"") + DdemlServer::kService + "\" \"" + DdemlServer::kTopic +
                               "\" V0][DDE-ADVISE V0 \"" + DdemlServer::kItem + "\" V2]"));
    PumpUntil([&] { return peer.Linked(); }, "the terminal's hot link");
    peer.Send("12:00");
    PumpUntil([&] { return client.Request("V2") == "12:00"; }, "the linked value in V2");
    // The command is acknowledged before it runs. The server then waits for this client to end the conversation,
    // which it does only once the peer's next value is on its way.
    ASSERT_TRUE(client.Execute("[SET DDE-SERVER-ENABLE NO]"));
    peer.Send("12:01");
  }
  terminal.RunCommandLine("SET DDE-SERVER-ENABLE YES");
  // The command line runs in its own turn, so the server is back once a conversation can start.
  DdemlClient again;
  PumpUntil([&] { return again.Connect("KESTA", "YCL"); }, "the server switched on again");
  PumpUntil([&] { return again.Request("V2") == "12:01"; }, "the value sent while the server went off, in V2");
}

// A BASIC script that connects, notes that it waits, waits for text that never comes and then notes the end of the
// wait. It prepares itself with `before`.
class StopScriptTest : public DdeServerTest {
 protected:
  std::string WaitingScript(int port, const std::string& before, int seconds) const {
    return "Sub Main\r\n"
           "  With Application\r\n" +
           before +
           "    .ConnectionType = \"TELNET\"\r\n"
           "    .ConnectionSettings = \"Host 127.0.0.1 TelnetPort " +
           std::to_string(port) +
           "\"\r\n"
           "    .Connect\r\n"
           "    .SaveDisplayMemory \"" +
           UserFolder().WindowsPath("waiting.txt") +
           "\"\r\n"
           "    .WaitForString \"never\", " +
           std::to_string(seconds) +
           "\r\n"
           "    .SaveDisplayMemory \"" +
           UserFolder().WindowsPath("waited.txt") +
           "\"\r\n"
           "  End With\r\n"
           "End Sub\r\n";
  }

  TerminalProgram StartWaiting(const std::string& script) const {
    UserFolder().Write("wait.nbs", script);
    TerminalProgram terminal = Start("/NBS \"" + UserFolder().WindowsPath("wait.nbs") + "\"");
    WaitFor([&] { return UserFolder().Read("waiting.txt").has_value(); }, "the script's wait");
    return terminal;
  }
};

TEST_F(StopScriptTest, TheCommandEndsTheWaitOfABasicScript) {
  const testing::TcpListener host;
  const TerminalProgram terminal = StartWaiting(WaitingScript(host.Port(), "", 600));
  DdemlClient status;
  ASSERT_TRUE(status.Connect("KESTA", "System"));
  EXPECT_EQ(status.Request("AppStatusValue"), "1");  // a script runs
  EXPECT_EQ(status.Request("AppStatus"), "1 Running a command");
  terminal.Run(CommandId::StopScript);
  PumpUntil([&] { return status.Request("AppStatusValue") == "0"; }, "the end of the script");
  EXPECT_EQ(status.Request("AppStatus"), "0 Idle");
  EXPECT_FALSE(UserFolder().Read("waited.txt").has_value());
}

TEST_F(StopScriptTest, NothingStopsWhileScriptsMayNotBeInterrupted) {
  const testing::TcpListener host;
  const TerminalProgram terminal = StartWaiting(WaitingScript(host.Port(), "    .AllowScriptInterrupt = False\r\n", 3));
  terminal.Run(CommandId::StopScript);
  // The wait runs out by itself, and the script goes on.
  WaitFor([&] { return UserFolder().Read("waited.txt").has_value(); }, "the rest of the script");
}

TEST_F(StopScriptTest, TheCommandCancelsATransferWithTheOlderProtocol) {
  const testing::TelnetServer server;
  UserFolder().Write("big.bin", testing::RandomBytes(40 << 20));
  const std::string document =
      WithSettings({{SettingId::TransferProtocol, TransferProtocol::OldZyv}, {SettingId::HostPrompt, false}});
  [[maybe_unused]] const TerminalProgram terminal = StartAtPrompt(server, document);
  DdemlClient ycl;
  ASSERT_TRUE(ycl.Connect("KESTA", "YCL"));
  ASSERT_TRUE(ycl.Execute("[SET HOST-STARTUP \"" + testing::SourcePath("build/native/bin/unxpeer2") + "\"]"));
  ASSERT_TRUE(ycl.Execute("[SEND \"" + UserFolder().WindowsPath("big.bin") + "\" TO h.bin BINARY]"));
  const Window progress = Desktop::WaitForDialog("File Transfer in Progress");
  ASSERT_TRUE(ycl.Execute("[STOP]"));
  progress.WaitUntilGone();
  // The host program keeps what it receives aside until the end, and has thrown it away.
  EXPECT_FALSE(server.Home().Has("h.bin"));
}

}  // namespace
}  // namespace terminal::automation
