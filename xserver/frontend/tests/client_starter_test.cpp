// Client definitions, started from the command line: a remote X client through the client starter and TELNET.
#include <gtest/gtest.h>

#include "base/text.h"
#include "testing/peers.h"
#include "xserver/testing/x_server.h"

namespace testing {
namespace {

constexpr int kPasswordText = 102;
constexpr int kRememberPassword = 103;
constexpr int kStarterLog = 1;

std::string RemoteClientDefinition(int port, const std::string& command) {
  return "[ZT Connection]\r\nVersion=3\r\nType=1\r\nDescription=The logo\r\nHost=127.0.0.1:" + std::to_string(port) +
         "\r\nMethod=telnet\r\nResponseTimeout=2\r\nReceiveTimeout=10\r\nNeverCloseConnection=1\r\n"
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
  EXPECT_NE(Desktop::AnswerMessageBox(kXOk).find("broken.ztc cannot be read. (ZT5056)"), std::string::npos);
  server.WaitUntilReady();
}

// The client starter asks these of the server through the sink that the server has connected to it.
TEST(ClientStarter, ItsRequestsReachTheServerThroughItsLink) {
  constexpr int kAboutTheServer = 201, kCloseTheServer = 207;
  const XServer server;
  const Window starter = Desktop::WaitForWindow({.className = "ZTStartClass", .hiddenToo = true});
  EXPECT_NE(starter.ProcessId(), server.Process().Id());
  WaitFor(
      [&] {
        const auto notes = starter.Child({.id = kStarterLog, .hiddenToo = true}).Items();
        return std::ranges::any_of(
            notes, [](const std::string& note) { return note.find("has registered") != std::string::npos; });
      },
      "the server's registration");
  starter.Command(kAboutTheServer);
  const Window about = Desktop::WaitForDialog("About Vantorel X");
  EXPECT_EQ(about.ProcessId(), server.Process().Id());
  about.Close();
  about.WaitUntilGone();
  starter.Command(kCloseTheServer);
  EXPECT_EQ(server.Process().WaitForExit(), 1);
  starter.WaitUntilGone();  // it ends with the server
}

}  // namespace
}  // namespace testing
