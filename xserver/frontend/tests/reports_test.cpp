// The program's start and end, its log and its message boxes.
#include <gtest/gtest.h>

#include <regex>

#include "xserver/testing/x_server.h"

namespace testing {
namespace {

// The second start must end by itself with 1 while the first server goes on, so the client
// connects after it. The first server's own exit code is 1 as well, once its command window is
// closed.
TEST(Program, RunsOnceAndEndsWithCodeOne) {
  const XServer server;
  EXPECT_EQ(server.TheDesktop().Start("ZT.exe").WaitForExit(), 1);
  EXPECT_TRUE(server.Connect().Sync());
  EXPECT_TRUE(std::regex_search(server.Log(), std::regex{R"(^\w+ \d+ \d\d:\d\d:\d\d: .*ZT\.exe.* \(ZT271\)\r\n)"}))
      << server.Log();
  EXPECT_EQ(XServer::Stored(static_cast<int>(Setting::LoopbackAvailable)), "1");
  server.CommandWindow().Close();
  EXPECT_EQ(server.Process().WaitForExit(), 1);
}

TEST(Program, ATakenPortIsFatal) {
  // The port is taken between the making of the server object and its start, hence the start by
  // hand. The exit code 3 sets this end apart from the usual 1.
  XServer server{{.numbers = {{Setting::DisableTcp, 1}}, .start = false}};
  const TcpListener squatter{server.Port()};
  server.Start();
  EXPECT_EQ(Desktop::AnswerMessageBox(kXOk), "Cannot bind to the X Server's address (ZT3406)");
  EXPECT_EQ(server.Process().WaitForExit(), 3);
}

TEST(Reports, AWarningIsShownAndLoggedWithItsNumber) {
  XServer server{{.files = {{"xhost.txt", "node::\n10.1.2.3\n"}}, .start = false}};
  server.Start();
  const std::string text = Desktop::AnswerMessageBox(kXOk);
  EXPECT_EQ(text, "The host access file names DECnet hosts, but DECnet is not enabled. (ZT3303)");
  server.WaitUntilReady();
  EXPECT_NE(server.Log().find(text + "\r\n"), std::string::npos);
}

// The number is appended to the formatted text, and the whole is then cut to 521 characters.
TEST(Reports, ALongTextIsCutAfterItsNumberIsAppended) {
  const std::string option = "-" + std::string(600, 'z');
  XServer server{{.start = false}};
  server.Start(option);
  // "The option " has 11 characters and the dash is one more, so 509 of the 600 z's fit into 521.
  // The number falls into the part that is cut off.
  const std::string expected = ("The option " + option + " is not known and has been ignored. (ZT264)").substr(0, 521);
  EXPECT_EQ(Desktop::AnswerMessageBox(kXOk), expected);
  server.WaitUntilReady();
}

TEST(Reports, ALogFileThatCannotBeMadeIsNamedAndTheServerRuns) {
  XServer server{{.strings = {{StringSetting::LogDestination, "%USERS_PATH%\\nowhere\\x.log"}}, .start = false}};
  server.Start();
  EXPECT_TRUE(Desktop::AnswerMessageBox().ends_with("dist\\nowhere\\x.log"));
  server.WaitUntilReady();
}

TEST(Reports, GoToALogHostWithTheirPriority) {
  // A priority that syslog knows goes out as given. 192 is one more than the highest, 23 * 8 + 7 =
  // 191, and is replaced by 133.
  for (const auto& [priority, prefix] :
       {std::pair{"<14>", "<14>Command line"}, std::pair{"<192>", "<133>Command line"}}) {
    const std::string port = std::to_string(FreePort());
    const HostProcess logHost{"socat -d -d -u UDP-RECV:" + port + ",bind=127.0.0.1 -"};
    // The listener has to be up before the server starts: a UDP datagram sent to a port without a
    // reader is lost, and the wait below would fail.
    ASSERT_TRUE(logHost.WaitForOutput("starting data transfer"));
    const XServer server{{.strings = {{StringSetting::LogDestination, "udp/127.0.0.1:" + port + priority}}}};
    EXPECT_TRUE(logHost.WaitForOutput(prefix)) << logHost.Output();
  }
}

}  // namespace
}  // namespace testing
