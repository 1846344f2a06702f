// Closing the server's screen window, with and without permission and clients.
#include "xserver/desktop/tests/on_the_desktop.h"

namespace testing {
namespace {

Window ScreenWindow() { return Desktop::FindAll({.className = "ZTClientClass", .hiddenToo = true}).at(0); }

TEST(Exit, WithoutClientsTheServerEndsUnasked) {
  const XServer server;
  ScreenWindow().Close();
  server.Process().WaitForExit();
  EXPECT_NE(server.Log().find("ZT1202"), std::string::npos) << server.Log();
}

TEST(Exit, WithAClientTheUserIsAsked) {
  const XServer server;
  const XClient client = server.Connect();
  ScreenWindow().Close();
  EXPECT_NE(Desktop::AnswerMessageBox(kXNo).find("clients"), std::string::npos);
  EXPECT_TRUE(client.Sync());
  ScreenWindow().Close();
  Desktop::AnswerMessageBox(kXYes);
  server.Process().WaitForExit();
}

TEST(Exit, TheOptionNqRefusesToEnd) {
  const XServer server{{.arguments = "-nq"}};
  ScreenWindow().Close();
  EXPECT_NE(Desktop::AnswerMessageBox(kXOk).find("1203"), std::string::npos);
  EXPECT_TRUE(server.Connect().Sync());
}

// A reset forgets what the root window held.
TEST(Exit, TheLastClientToLeaveResetsTheServerWhenItNeedNotKeepRunning) {
  const XServer server{{.numbers = {{Setting::KeepRunningAfterLastClient, 0}}}};
  ASSERT_EQ(server.Run("xprop -root -f MARK 8s -set MARK here").status, 0);
  WaitFor([&] { return server.Run("xprop -root MARK").output.find("here") == std::string::npos; }, "the reset");
}

}  // namespace
}  // namespace testing
