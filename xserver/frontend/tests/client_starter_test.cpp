// Client definitions, started from the command line: a remote X client through the client starter and TELNET.
#include <gtest/gtest.h>

#include <algorithm>

#include "base/text.h"
#include "testing/peers.h"
#include "testing/tcp.h"
#include "xserver/testing/x_server.h"

namespace testing {
namespace {

constexpr int kPasswordText = 102;
constexpr int kRememberPassword = 103;
constexpr int kStarterLog = 1;

std::string RemoteClientDefinition(int port, const std::string& command, bool keepOpen = true) {
  return "[ZT Connection]\r\nVersion=3\r\nType=1\r\nDescription=The logo\r\nHost=127.0.0.1:" + std::to_string(port) +
         "\r\nMethod=telnet\r\nResponseTimeout=2\r\nReceiveTimeout=10\r\nNeverCloseConnection=" +
         (keepOpen ? "1" : "0") +
         "\r\n"
         "line1=1,0,login: ," +
         std::string(kPeerUser) + ",0,0\r\nline2=2,1,Password: ,,1,0\r\nline3=0,0,$ ," + command + ",0,1\r\n";
}

bool HasTopLevel(const XServer& server, const std::string& name) {
  return server.Run("xwininfo -root -tree").output.find("(\"" + name + "\"") != std::string::npos;
}

TEST(ClientStarter, StartsARemoteClientOverTelnetWithThePasswordKeptApart) {
  const TelnetServer host{TelnetServer::Login::Required};
  XServer server{{.start = false}};
  const std::string definition = RemoteClientDefinition(host.Port(), "xlogo");
  server.UserDirectory().Write("logo.ztc", definition);
  server.Start("-c logo.ztc");
  server.WaitUntilReady();

  const Window prompt = Desktop::WaitForDialog("Password");
  prompt.Item(kPasswordText).SetText(kPeerPassword);
  prompt.Item(kRememberPassword).SetChecked(true);
  prompt.Item(kIdOk).Click();
  const Window starter = Desktop::WaitForWindow({.className = "ZTStartClass", .hiddenToo = true});
  WaitFor([&] { return HasTopLevel(server, "xlogo"); },
          "xlogo on the server; the client starter says: " +
              base::Join(starter.Child({.id = kStarterLog, .hiddenToo = true}).Items(), " / "));

  EXPECT_EQ(server.UserDirectory().Read("logo.ztc"), definition);
  EXPECT_EQ(server.Log().find(std::string(",") + kPeerPassword), std::string::npos);
  const auto sealed = Desktop::ReadRegistry(
      "HKCU\\Software\\Vantorel\\X\\Credentials\\127.0.0.1:" + std::to_string(host.Port()) + "\\" + kPeerUser,
      "Password");
  ASSERT_TRUE(sealed);
  EXPECT_EQ(sealed->find(kPeerPassword), std::string::npos);
}

// Without "keep the connection open" the client starter logs out once the command has started; the X client that
// the command started goes on without the login.
TEST(ClientStarter, ARemoteClientOutlivesTheTelnetLoginThatStartedIt) {
  const TelnetServer host{TelnetServer::Login::Required};
  XServer server{{.start = false}};
  server.UserDirectory().Write("logo.ztc", RemoteClientDefinition(host.Port(), "xlogo", false));
  server.Start("-c logo.ztc");
  server.WaitUntilReady();
  const Window prompt = Desktop::WaitForDialog("Password");
  prompt.Item(kPasswordText).SetText(kPeerPassword);
  prompt.Item(kIdOk).Click();
  const Window starter = Desktop::WaitForWindow({.className = "ZTStartClass", .hiddenToo = true});
  const auto notes = [&] { return base::Join(starter.Child({.id = kStarterLog, .hiddenToo = true}).Items(), " / "); };
  WaitFor([&] { return HasTopLevel(server, "xlogo"); }, "xlogo on the server; the client starter says: " + notes());
  WaitFor([&] { return notes().find("logged out") != std::string::npos; }, "the log-out; the starter says: " + notes());
  EXPECT_TRUE(HasTopLevel(server, "xlogo"));
}

TEST(ClientStarter, AnXdmcpDefinitionQueriesItsHost) {
  constexpr int kNoticeText = 31101;
  XServer server{
      {.files = {{"session.ztc", "[ZT Connection]\r\nVersion=3\r\nType=2\r\nHost=127.0.0.1\r\nMethod=1\r\n"}},
       .start = false}};
  server.Start("session.ztc");  // a plain word naming a definition
  const Window notice = Desktop::WaitForDialog("Vantorel X");
  EXPECT_EQ(notice.Item(kNoticeText).Text(), "Waiting for an XDMCP host to answer...");
}

TEST(ClientStarter, ADefinitionThatCannotBeReadIsReported) {
  XServer server{{.files = {{"broken.ztc", "[ZT Connection]\r\nVersion=0\r\n"}}, .start = false}};
  server.Start("-c broken.ztc");
  EXPECT_NE(Desktop::AnswerMessageBox(kIdOk).find("broken.ztc cannot be read. (ZT5056)"), std::string::npos);
  server.WaitUntilReady();
}

// The client starter asks these of the server through the sink that the server has connected to it.
TEST(ClientStarter, ItsRequestsReachTheServerThroughItsLink) {
  constexpr int kAboutTheServer = 201, kCloseTheServer = 207;
  const XServer server;
  const Window starter = XServer::LinkedClientStarter();
  EXPECT_NE(starter.ProcessId(), server.Process().Id());
  starter.Command(kAboutTheServer);
  const Window about = Desktop::WaitForDialog("About Vantorel X");
  EXPECT_EQ(about.ProcessId(), server.Process().Id());
  about.Close();
  about.WaitUntilGone();
  starter.Command(kCloseTheServer);
  EXPECT_EQ(server.Process().WaitForExit(), 1);
  starter.WaitUntilGone();  // it ends with the server
}

// The option that the screen page keeps for the keyboard page is taken at once, and the client starter is told.
TEST(ClientStarter, HearsWhenTheScreenPageStoresItsKeyboardOption) {
  constexpr unsigned kSettingApplied = 1145;
  constexpr int kSettingsPageOption = 1152;
  constexpr char kChanged[] = "The server's settings have changed.";
  const XServer server;
  const Window starter = XServer::LinkedClientStarter();
  const auto told = [&] {
    return std::ranges::count(starter.Child({.id = kStarterLog, .hiddenToo = true}).Items(), kChanged);
  };
  EXPECT_EQ(server.TheDesktop().Start("ZT.exe", "-fs").WaitForExit(), 1);
  const Window dialog = Desktop::WaitForDialog("Vantorel X Settings");
  dialog.Item(20101).Select("Screen");
  const auto before = told();
  server.CommandWindow().Send(kSettingApplied, kSettingsPageOption);
  WaitFor([&] { return told() > before; }, "the client starter to hear of the change");
  dialog.Item(kIdCancel).Click();
  dialog.WaitUntilGone();
}

// A server that ends without saying so, killed or crashed, leaves no client starter behind.
TEST(ClientStarter, EndsWhenTheServerThatItServesIsGone) {
  const XServer server;
  const Window starter = XServer::LinkedClientStarter();
  server.Process().Kill();
  starter.WaitUntilGone();
}

TEST(ClientStarter, HearsOfEachReset) {
  const XServer server;
  const Window starter = XServer::LinkedClientStarter();
  server.Reset();
  WaitFor([&] {
    const auto lines = starter.Child({.id = kStarterLog, .hiddenToo = true}).Items();
    return std::ranges::find(lines, "The server has been reset.") != lines.end();
  });
}

// The user has closed the client starter; a second start of the server brings up a new one, linked again.
TEST(ClientStarter, ASecondStartBringsBackAClientStarterThatWasClosed) {
  const XServer server;
  const Window closed = XServer::LinkedClientStarter();
  closed.Close();
  closed.WaitUntilGone();
  const Program second = server.TheDesktop().Start("ZT.exe");
  EXPECT_EQ(second.WaitForExit(), 1);
  const Window starter = Desktop::WaitForWindow({.className = "ZTStartClass"});
  EXPECT_NE(starter.ProcessId(), closed.ProcessId());
  XServer::LinkedClientStarter();
}

// An option that lacks its file asks the running server for nothing, so its client starter comes forward as after a
// plain second start.
TEST(ClientStarter, ASecondStartWithADefinitionOptionWithoutItsFileBringsBackTheClientStarter) {
  const XServer server;
  const Window closed = XServer::LinkedClientStarter();
  closed.Close();
  closed.WaitUntilGone();
  const Program second = server.TheDesktop().Start("ZT.exe", "-c");
  EXPECT_NE(Desktop::AnswerMessageBox(kXOk).find("needs the name of a client definition file"), std::string::npos);
  EXPECT_EQ(second.WaitForExit(), 1);
  const Window starter = Desktop::WaitForWindow({.className = "ZTStartClass"});
  EXPECT_NE(starter.ProcessId(), closed.ProcessId());
}

// Another program hands the server a definition to edit, which goes on to the client starter when it exists; there
// the user edits it in its dialog and saves it.
TEST(ClientStarter, ADefinitionToEditIsHandedOnToTheClientStarterAndSavedFromItsDialog) {
  constexpr char kEditDefinition[] = "1083";
  constexpr int kHost = 312, kCommand = 316, kUserName = 314;
  XServer server{{.files = {{"edit.ztc", RemoteClientDefinition(1, "xlogo")}, {"broken.ztc", "[Other]\r\nA=1\r\n"}}}};
  const Window starter = XServer::LinkedClientStarter();
  const auto handOver = [&](const std::string& file) {
    const std::string path = ToWindowsPath(server.UserDirectory().Path(file));
    const std::string arguments = std::string("ZTCommandClass ") + kEditDefinition + " \"" + path + "\"";
    EXPECT_EQ(server.TheDesktop().Start("post_atom.exe", arguments).WaitForExit(), 0);
  };
  handOver("edit.ztc");
  const Window editor = Desktop::WaitForDialog("Remote X Client Definition");
  EXPECT_EQ(editor.ProcessId(), starter.ProcessId());
  EXPECT_EQ(editor.Item(kHost).Text(), "127.0.0.1:1");
  EXPECT_EQ(editor.Item(kUserName).Text(), kPeerUser);
  EXPECT_EQ(editor.Item(kCommand).Text(), "xlogo");
  editor.Item(kHost).SetText("otherhost");
  editor.Item(kCommand).SetText("xclock -digital");
  editor.Item(kIdOk).Click();
  editor.WaitUntilGone();
  const std::string saved = server.UserDirectory().Read("edit.ztc").value_or("");
  EXPECT_NE(saved.find("Host=otherhost\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find(",xclock -digital,0,1\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("line2=2,1,Password: ,,1,0\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("Description=The logo\r\n"), std::string::npos) << saved;

  handOver("broken.ztc");
  EXPECT_NE(Desktop::AnswerMessageBox(kIdOk).find("broken.ztc cannot be read. (ZT5056)"), std::string::npos);
  handOver("missing.ztc");
  EXPECT_NE(Desktop::AnswerMessageBox(kXOk).find("(ZT1805)"), std::string::npos);
}

// Started from its dialog, a definition that cannot start says why, and the dialog stays for it to be mended.
TEST(ClientStarter, ADefinitionStartedFromItsDialogSaysWhatItLacks) {
  constexpr int kStart = 310;
  XServer server{{.files = {{"nocommand.ztc", "[ZT Connection]\r\nVersion=3\r\nType=1\r\nHost=somewhere\r\n"}}}};
  XServer::LinkedClientStarter();
  const std::string path = ToWindowsPath(server.UserDirectory().Path("nocommand.ztc"));
  EXPECT_EQ(server.TheDesktop().Start("post_atom.exe", "ZTCommandClass 1083 \"" + path + "\"").WaitForExit(), 0);
  const Window editor = Desktop::WaitForDialog("Remote X Client Definition");
  editor.Item(kStart).Click();
  EXPECT_NE(Desktop::AnswerMessageBox(kIdOk).find("names no command to start on the host. (ZT5087)"),
            std::string::npos);
  EXPECT_TRUE(editor.Exists());
  EXPECT_FALSE(server.UserDirectory().Has("client.ztt"));

  // Mended, it starts as the dialog shows it, through a temporary copy that goes once it has been read.
  constexpr int kCommand = 316;
  editor.Item(kCommand).SetText("xlogo");
  editor.Item(kStart).Click();
  editor.WaitUntilGone();
  const Window starter = Desktop::WaitForWindow({.className = "ZTStartClass", .hiddenToo = true});
  WaitFor(
      [&] {
        const auto notes = starter.Child({.id = kStarterLog, .hiddenToo = true}).Items();
        return std::ranges::any_of(notes, [](const std::string& note) {
          return note.starts_with("Starting ") && note.find("client.ztt on somewhere") != std::string::npos;
        });
      },
      "the start of the copy; the client starter says: " +
          base::Join(starter.Child({.id = kStarterLog, .hiddenToo = true}).Items(), " / "));
  EXPECT_FALSE(server.UserDirectory().Has("client.ztt"));
  EXPECT_TRUE(server.UserDirectory().Read("nocommand.ztc")->find("xlogo") == std::string::npos);
}

// A host that asks for no login takes none: the user removes the login lines in the script's dialog, and changes
// the prompt that the command waits for.
TEST(ClientStarter, ALoginScriptEditedInItsDialogFitsAHostWithoutALogin) {
  constexpr int kNewRemoteClient = 210, kHost = 312, kUserName = 314, kCommand = 316, kStart = 310, kEditScript = 328;
  constexpr int kLines = 331, kDelete = 333, kPrompt = 334, kCommandFlag = 338;
  const TelnetServer host;
  XServer server;
  XServer::LinkedClientStarter().Command(kNewRemoteClient);
  const Window editor = Desktop::WaitForDialog("Remote X Client Definition");
  editor.Item(kHost).SetText("127.0.0.1:" + std::to_string(host.Port()));
  editor.Item(kUserName).SetText(kPeerUser);
  editor.Item(kCommand).SetText("xlogo");
  editor.Item(kEditScript).Click();

  const Window script = Desktop::WaitForDialog("Login Script");
  const Window lines = script.Item(kLines);
  EXPECT_EQ(lines.Items(),
            (std::vector<std::string>{"<User Prompt>\t" + std::string(kPeerUser), "<Password Prompt>\t", "$\txlogo"}));
  for (const std::string prompt : {"<User Prompt>", "<Password Prompt>"}) {
    const size_t before = lines.Items().size();
    lines.Select(prompt);
    script.Item(kDelete).Click();
    WaitFor([&] { return lines.Items().size() == before - 1; }, "the line to go");
  }
  lines.Select("$");
  EXPECT_TRUE(script.Item(kCommandFlag).Checked());
  script.Item(kPrompt).SetText("$ ");
  script.Item(kIdOk).Click();
  script.WaitUntilGone();

  EXPECT_EQ(editor.Item(kUserName).Text(), "");  // the script has no user line now
  editor.Item(kStart).Click();
  editor.WaitUntilGone();
  const Window starter = Desktop::WaitForWindow({.className = "ZTStartClass", .hiddenToo = true});
  WaitFor([&] { return HasTopLevel(server, "xlogo"); },
          "xlogo on the server; the client starter says: " +
              base::Join(starter.Child({.id = kStarterLog, .hiddenToo = true}).Items(), " / "));
}

// A description that follows the other values goes on following them when a start from the dialog was refused.
TEST(ClientStarter, AGeneratedDescriptionFollowsTheValuesAfterARefusedStart) {
  constexpr int kNewXdmcpSession = 211, kStart = 310, kDescription = 311, kHost = 312, kQuery = 313;
  const XServer server;
  XServer::LinkedClientStarter().Command(kNewXdmcpSession);
  const Window editor = Desktop::WaitForDialog("XDMCP Session Definition");
  EXPECT_EQ(editor.Item(kDescription).Text(), "XDMCP session by broadcast");
  editor.Item(kQuery).Select("Direct query");
  editor.Item(kStart).Click();
  EXPECT_NE(Desktop::AnswerMessageBox(kIdOk).find("(ZT1150)"), std::string::npos);
  EXPECT_EQ(editor.Item(kDescription).Text(), "XDMCP session by direct query, with no host named");
  editor.Item(kHost).SetText("xdmhost");
  editor.Item(kIdOk).Click();
  const Window save = Desktop::WaitForDialog("Save As");
  save.Child({.className = "Edit"}).SetText(ToWindowsPath(server.UserDirectory().Path("direct.ztc")));
  save.Command(kIdOk);
  editor.WaitUntilGone();
  const std::string saved = server.UserDirectory().Read("direct.ztc").value_or("");
  EXPECT_NE(saved.find("Description=XDMCP session by direct query to xdmhost\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("AutoDescription=1\r\n"), std::string::npos) << saved;
}

std::string RemoteExecutionDefinition(const std::string& method, int port) {
  return "[ZT Connection]\r\nVersion=3\r\nType=1\r\nHost=127.0.0.1:" + std::to_string(port) + "\r\nMethod=" + method +
         "\r\nResponseTimeout=2\r\nReceiveTimeout=10\r\nline1=1,0,,tester,0,0\r\nline2=2,1,,,0,0\r\nline3=3,0,,xlogo,0,"
         "1\r\n";
}

// The fields of a request, each ended by a zero byte.
std::vector<std::string> Fields(TcpConnection& line, int count) {
  std::vector<std::string> fields;
  for (int field = 0; field < count; ++field) {
    std::string text = line.ReceiveUntil(std::string(1, '\0'));
    text.pop_back();
    fields.push_back(text);
  }
  return fields;
}

TEST(ClientStarter, RexecAndRshCarryTheUserAndTheCommandWithItsDisplay) {
  for (const std::string method : {"REXEC", "RSH"}) {
    SCOPED_TRACE(method);
    const TcpListener host;
    XServer server{{.start = false}};
    server.UserDirectory().Write("remote.ztc", RemoteExecutionDefinition(method, host.Port()));
    server.Start("-c remote.ztc");
    server.WaitUntilReady();
    if (method == "REXEC") {
      const Window prompt = Desktop::WaitForDialog("Password");
      prompt.Item(kPasswordText).SetText(kPeerPassword);
      prompt.Item(kIdOk).Click();
    }
    TcpConnection line = host.Accept();
    const std::vector<std::string> fields = Fields(line, 4);
    EXPECT_EQ(fields[0], "0");  // no second connection for errors
    if (method == "REXEC") {
      EXPECT_EQ(fields[1], "tester");
      EXPECT_EQ(fields[2], kPeerPassword);
    } else {
      EXPECT_FALSE(fields[1].empty());  // the local user
      EXPECT_EQ(fields[2], "tester");
    }
    EXPECT_EQ(fields[3], "DISPLAY=127.0.0.1:" + std::to_string(server.Port() - 6000) + "; export DISPLAY; xlogo");
    line.Send(std::string(1, '\0'));
    const Window starter = Desktop::WaitForWindow({.className = "ZTStartClass", .hiddenToo = true});
    WaitFor(
        [&] {
          const auto notes = starter.Child({.id = kStarterLog, .hiddenToo = true}).Items();
          return std::ranges::any_of(
              notes, [](const std::string& note) { return note.find("has been sent") != std::string::npos; });
        },
        "the starter to note the start");
  }
}

TEST(ClientStarter, ARefusalOfTheHostIsShown) {
  const TcpListener host;
  XServer server{{.start = false}};
  server.UserDirectory().Write("remote.ztc", RemoteExecutionDefinition("RSH", host.Port()));
  server.Start("-c remote.ztc");
  TcpConnection line = host.Accept();
  Fields(line, 4);
  line.Send("\x01Permission denied.\n");
  const Window starter = Desktop::WaitForWindow({.className = "ZTStartClass", .hiddenToo = true});
  WaitFor(
      [&] {
        const auto notes = starter.Child({.id = kStarterLog, .hiddenToo = true}).Items();
        return std::ranges::any_of(notes, [](const std::string& note) {
          return note.find("refused: Permission denied.") != std::string::npos;
        });
      },
      "the refusal in the starter's log");
}

TEST(ClientStarter, RloginLogsInAndThenPlaysTheLoginScript) {
  const TcpListener host;
  XServer server{{.start = false}};
  server.UserDirectory().Write("remote.ztc", RemoteExecutionDefinition("RLOGIN", host.Port()));
  server.Start("-c remote.ztc");
  const Window prompt = Desktop::WaitForDialog("Password");
  prompt.Item(kPasswordText).SetText(kPeerPassword);
  prompt.Item(kIdOk).Click();
  TcpConnection line = host.Accept();
  const std::vector<std::string> fields = Fields(line, 4);
  EXPECT_EQ(fields[0], "");
  EXPECT_EQ(fields[2], "tester");
  EXPECT_EQ(fields[3], "vt100/9600");
  line.Send(std::string(1, '\0'));
  EXPECT_EQ(line.ReceiveUntil("\r"), std::string(kPeerPassword) + "\r");
  // Without "keep the connection open" the command runs apart from the login, which then ends.
  EXPECT_EQ(line.ReceiveUntil("\r"), "DISPLAY=127.0.0.1:" + std::to_string(server.Port() - 6000) +
                                         "; export DISPLAY; (trap '' HUP; xlogo) </dev/null >/dev/null 2>&1 &\r");
  EXPECT_EQ(line.ReceiveUntil("\r"), "exit\r");
}

TEST(ClientStarter, TheLogOpensInTheUsualEditorOrInTheOneOfTheSettings) {
  constexpr int kShowTheLog = 203;
  {
    const XServer server;
    XServer::LinkedClientStarter().Command(kShowTheLog);
    const Window editor = Desktop::WaitForWindow({.className = "Notepad"});
    editor.Close();
    editor.WaitUntilGone();
  }
  const XServer server{{.strings = {{StringSetting::TextEditor, "C:\\nowhere\\editor.exe"}}}};
  XServer::LinkedClientStarter().Command(kShowTheLog);
  const std::string text = Desktop::AnswerMessageBox(kXOk);
  EXPECT_NE(text.find("C:\\nowhere\\editor.exe"), std::string::npos) << text;
  EXPECT_NE(text.find("ZT.LOG. (ZT113)"), std::string::npos) << text;
}

TEST(ClientStarter, WithPerUserSettingsTheUserDecidesWhetherDialogsAreShown) {
  constexpr int kToggleDialogs = 208;
  XServer server{{.strings = {{StringSetting::ProfileMode, "lsl"}}, .start = false}};
  server.Start("-userid alice");
  server.WaitUntilReady();
  const Window starter = XServer::LinkedClientStarter();
  starter.Command(kToggleDialogs);
  EXPECT_NE(Desktop::AnswerMessageBox(kXYes).find("stop showing its dialogs to alice?"), std::string::npos);
  WaitFor([] { return Desktop::ReadRegistry("HKCU\\Software\\Vantorel\\X\\Identity", "HideDialogs").has_value(); },
          "the choice to be kept");
}

}  // namespace
}  // namespace testing
