// The hidden command window, through which other programs give the server commands.
#include <gtest/gtest.h>

#include <algorithm>

#include "xserver/testing/x_server.h"

namespace testing {
namespace {

constexpr unsigned kShowCommandWindow = 1075;
constexpr int kAboutCommand = 0x30;
constexpr int kSiteHelpCommand = 0xE0;
constexpr int kCopyGraphicsCommand = 0x80;

// A warning about an option holds the start before the root window is made: meanwhile a command for the screen waits,
// and the other messages are handled at once.
TEST(CommandWindow, BeforeTheRootWindowOnlyTheScreensCommandsWait) {
  XServer server{{.start = false}};
  server.Start("-zz");
  WaitFor([] { return Desktop::MessageBoxText().has_value(); }, "the warning about the option");
  const Window command = server.CommandWindow();
  command.Post(kWmSysCommand, kAboutCommand);
  command.Post(kShowCommandWindow);
  WaitFor([&] { return command.Visible(); }, "the command window to be shown");
  EXPECT_TRUE(Desktop::FindAll({.className = kDialogClass, .text = "About Vantorel X"}).empty());
  EXPECT_EQ(Desktop::AnswerMessageBox(kXOk), "The option -zz is not known and has been ignored. (ZT264)");
  EXPECT_EQ(Desktop::WaitForDialog("About Vantorel X").ProcessId(), server.Process().Id());
}

// The title of the site's help may be quoted, with backslash escapes, as other texts of the settings.
TEST(CommandWindow, TheSiteHelpEntryShowsItsTitleDecoded) {
  const TempFolder site;
  site.Write("site.hlp", "help");
  XServerOptions options;
  options.strings[StringSetting::SiteHelpFile] = site.WindowsPath("site.hlp");
  options.strings[StringSetting::SiteHelpTitle] = R"("Our \"site\" help")";
  const XServer server{options};
  const auto logo = server.StartClient("xlogo");
  const std::vector<MenuItem> menu = XServer::TopLevel("xlogo").Menu();
  const auto entry = std::ranges::find(menu, kSiteHelpCommand, &MenuItem::command);
  ASSERT_NE(entry, menu.end());
  EXPECT_EQ(entry->path, R"(Our "site" help)");
}

// The client starter asks for copy graphics with no window: the rectangle is dragged on the screen window, unless that
// is iconic.
TEST(CommandWindow, CopyGraphicsTracksTheScreenWindow) {
  const XServer server{{.numbers = {{Setting::ScreenWindowMode, 1}}}};
  const Window command = server.CommandWindow();
  const Window screen = Desktop::WaitForWindow({.className = "ZTClientClass"});
  screen.Send(kWmSysCommand, kScMinimize);
  WaitFor([&] { return screen.Minimized(); }, "the screen window to be iconic");
  command.Post(kWmSysCommand, kCopyGraphicsCommand, 0);
  command.Post(kWmSysCommand, kAboutCommand);
  Desktop::WaitForDialog("About Vantorel X").Close();
  EXPECT_TRUE(Desktop::FindAll({.className = "ZtCopyGraphicsClass"}).empty());
  screen.Send(kWmSysCommand, kScRestore);
  WaitFor([&] { return !screen.Minimized(); }, "the screen window to be restored");
  command.Post(kWmSysCommand, kCopyGraphicsCommand, 0);
  Desktop::WaitForWindow({.className = "ZtCopyGraphicsClass"});
  Desktop::Press(Key::Escape);
}

}  // namespace
}  // namespace testing
