// The recently started definition files on the system menus of the server's windows.
#include <gtest/gtest.h>

#include <algorithm>

#include "xserver/testing/x_server.h"

namespace testing {
namespace {

constexpr char kFileHistoryKey[] = "HKCU\\Software\\Vantorel\\X\\History\\fileHistory";
constexpr int kFirstEntry = 0x910;

// The server's entries are told from the rest of the menu by their command alone: 0x910 up to, but
// not including, 0x950, which is four steps of 0x10. Each text keeps the number in front of the
// path.
std::vector<std::string> HistoryEntries(const Window& window) {
  std::vector<std::string> entries;
  for (const MenuItem& item : window.Menu())
    if (item.command >= kFirstEntry && item.command < kFirstEntry + 4 * 0x10) entries.push_back(item.path);
  return entries;
}

// After the server's desktop has been set up, which empties the registry.
void WriteHistory() {
  // Nothing here creates either file, so choosing the first finds it missing; the second is never
  // chosen.
  Desktop::WriteRegistry(kFileHistoryKey, "1", "C:\\gone.ztc");
  Desktop::WriteRegistry(kFileHistoryKey, "2", "C:\\kept.ztc");
}

TEST(FileHistory, IsOnTheSystemMenuAndAFileThatIsGoneLeavesIt) {
  const XServer server;
  WriteHistory();
  const auto logo = server.StartClient("xlogo");
  const Window window = XServer::TopLevel("xlogo");
  EXPECT_EQ(HistoryEntries(window), (std::vector<std::string>{"1 C:\\gone.ztc", "2 C:\\kept.ztc"}));

  // Posted, not sent: a send would not return while the message box is open, and the box is
  // answered only by the next line.
  window.Post(kWmSysCommand, kFirstEntry);
  EXPECT_NE(Desktop::AnswerMessageBox(kXOk).find("C:\\gone.ztc no longer exists"), std::string::npos);
  // The entry behind the lost one moves up, from 2 to 1, on the menu and in the registry alike.
  EXPECT_EQ(HistoryEntries(window), (std::vector<std::string>{"1 C:\\kept.ztc"}));
  EXPECT_EQ(Desktop::ReadRegistry(kFileHistoryKey, "1"), "C:\\kept.ztc");
}

TEST(FileHistory, IsHiddenByItsSetting) {
  const XServer server{{.numbers = {{Setting::HideFileHistory, 1}}}};
  WriteHistory();
  const auto logo = server.StartClient("xlogo");
  const Window window = XServer::TopLevel("xlogo");
  // An entry known to be there shows that the menu was read, so the empty list below means
  // something.
  EXPECT_TRUE(std::ranges::any_of(window.Menu(), [](const MenuItem& item) { return item.path == "Close"; }));
  EXPECT_TRUE(HistoryEntries(window).empty());
}

}  // namespace
}  // namespace testing
