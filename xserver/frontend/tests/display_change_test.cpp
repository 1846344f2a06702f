// A change of the Windows display, here a task bar that narrows the work area, as the command window hears of it.
#include <gtest/gtest.h>

#include "xserver/testing/x_server.h"

namespace testing {
namespace {

constexpr unsigned kServerCommandMessage = 1082;
constexpr int kDisplayChanged = 0x160;

// Narrows the work area while it lives.
class TaskBar {
 public:
  explicit TaskBar(const XServer& server) : program_(server.TheDesktop().Start("task_bar.exe")) {
    window_ = Desktop::WaitForWindow({.className = "Shell_TrayWnd"});
  }
  ~TaskBar() {
    window_.Close();
    program_.WaitForExit();
  }

 private:
  Program program_;
  Window window_;
};

// OpenGL surfaces cannot follow the display, so the server ends, and asks nothing beyond telling why.
TEST(DisplayChange, WithGlxTheServerTellsWhyAndEnds) {
  const XServer server{{.numbers = {{Setting::EnableGlx, 1}, {Setting::ConfirmExit, 0}}}};
  ASSERT_NE(server.Run("xdpyinfo").output.find("GLX"), std::string::npos);
  XClient client = server.Connect();
  const TaskBar bar{server};
  server.CommandWindow().Post(kServerCommandMessage, kDisplayChanged);
  EXPECT_EQ(Desktop::AnswerMessageBox(kXOk),
            "The display settings of Windows have changed. OpenGL drawing cannot "
            "follow the new display, so the server ends. (ZT2162)");
  server.Process().WaitForExit();
  EXPECT_FALSE(client.Sync());
}

// Without GLX the user hears that the clients see the old screen, and decides on the reset.
TEST(DisplayChange, WithoutGlxTheUserDecidesOnTheReset) {
  const XServer server{{.numbers = {{Setting::EnableGlx, 0}}}};
  XClient client = server.Connect();
  const TaskBar bar{server};
  server.CommandWindow().Post(kServerCommandMessage, kDisplayChanged);
  EXPECT_NE(Desktop::AnswerMessageBox(kXOk).find("still see the old screen"), std::string::npos);
  EXPECT_NE(Desktop::AnswerMessageBox(kXNo).find("Do you want to reset the server?"), std::string::npos);
  EXPECT_TRUE(client.Sync());
}

}  // namespace
}  // namespace testing
