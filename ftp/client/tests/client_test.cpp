// The client worked from outside, against vsftpd.
#include <windows.h>

#include <gtest/gtest.h>

#include <random>

#include "ftp/common/settings.h"
#include "ftp/resources/client/ids.h"
#include "testing/desktop.h"
#include "testing/peers.h"

namespace ftp {
namespace {

using testing::Desktop;

constexpr unsigned kChar = 0x0102;  // WM_CHAR
constexpr char kCopy = 3;
constexpr char kPaste = 22;

std::string RandomBytes(size_t size) {
  std::mt19937 random{1234};
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  return bytes;
}

bool Lists(const testing::Window& list, const std::string& name) {
  for (const std::string& row : list.Items())
    if (row.substr(0, row.find('\t')) == name) return true;
  return false;
}

class ClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CClientViewSettings view;
    view.transferType = TransferType::Binary;
    view.ifExists = IfExists::Overwrite;
    view.confirmDelete = FALSE;
    view.saveType = SaveType::Never;
    view.Save();
    CFtpSettings settings;
    settings.smartTypes.defaultMethod = SmartMethod::Binary;
    settings.downloadDirectory = desktop.Folder().WindowsPath();
    settings.Save();
  }

  std::string Address(const std::string& path) const {
    return "ftp://" + std::string{testing::kPeerUser} + ":" + testing::kPeerPassword +
           "@127.0.0.1:" + std::to_string(server.Port()) + "/" + path;
  }

  Desktop desktop;
  testing::FtpServer server;
};

TEST_F(ClientTest, AScriptGivenWithAnAddressRunsLogsAndEnds) {
  const std::string data = RandomBytes(1 << 20);
  server.Home().Write("pub/data.bin", data);
  desktop.Folder().Write("up.txt", "sent\r\n");
  desktop.Folder().Write("s.vfs",
                         "lcd " + desktop.Folder().WindowsPath() + "\r\n\r\nbinary\r\nget data.bin\r\nput up.txt\r\n");
  const auto program = desktop.Start("vFtpC.exe", "/W " + Address("pub") + " /VFS s.vfs /L x.log");
  EXPECT_EQ(program.WaitForExit(), 0);
  EXPECT_EQ(desktop.Folder().Read("data.bin"), data);
  EXPECT_EQ(server.Home().Read("pub/up.txt"), "sent\r\n");
  const auto log = desktop.Folder().Read("x.log");
  ASSERT_TRUE(log);
  EXPECT_NE(log->find("get data.bin"), std::string::npos) << *log;
  EXPECT_NE(log->find("PASS"), std::string::npos) << *log;
  EXPECT_EQ(log->find(testing::kPeerPassword + std::string{"\n"}), std::string::npos) << *log;
}

TEST_F(ClientTest, ALogThatIsTheScriptIsRefused) {
  desktop.Folder().Write("s.vfs", "pwd\r\n");
  const auto program = desktop.Start("vFtpC.exe", "/VFS /L s.vfs");
  EXPECT_EQ(Desktop::AnswerMessageBox(), "Error opening log file.");
  EXPECT_EQ(program.WaitForExit(), 0);
  EXPECT_EQ(desktop.Folder().Read("s.vfs"), "pwd\r\n");
}

TEST_F(ClientTest, BothPanesListAndPastedFilesCrossBothWays) {
  const std::string down = RandomBytes(1 << 20);
  const std::string up = RandomBytes((1 << 20) + 17);
  server.Home().Write("pub/down.bin", down);
  desktop.Folder().Write("up.bin", up);
  desktop.Start("vFtpC.exe", "/W " + Address("pub"));
  const auto frame = Desktop::WaitForWindow({.text = "127.0.0.1 - Vantorel FTP Client"});
  const auto site = frame.Child({.id = IDC_SITE_CONTENTS});
  const auto local = frame.Child({.id = IDC_LOCAL_LIST});
  testing::WaitFor([&] { return Lists(site, "down.bin") && Lists(local, "up.bin"); }, "both panes to list");

  local.Select("up.bin");
  local.Send(kChar, kCopy);
  site.Send(kChar, kPaste);
  testing::WaitFor([&] { return server.Home().Read("pub/up.bin") == up; }, "the upload");
  testing::WaitFor([&] { return Lists(site, "up.bin"); }, "the site pane to show it");

  site.Select("down.bin");
  site.Send(kChar, kCopy);
  local.Send(kChar, kPaste);
  testing::WaitFor([&] { return desktop.Folder().Read("down.bin") == down; }, "the download");
  testing::WaitFor([&] { return Lists(local, "down.bin"); }, "the local pane to show it");
  frame.Close();
  frame.WaitUntilGone();
}

bool IsFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

TEST_F(ClientTest, NewFolderRenameAndDeleteChangeTheServerAndThePane) {
  server.Home().Write("pub/keep.txt", "k");
  desktop.Start("vFtpC.exe", "/W " + Address("pub"));
  const auto frame = Desktop::WaitForWindow({.text = "127.0.0.1 - Vantorel FTP Client"});
  const auto site = frame.Child({.id = IDC_SITE_CONTENTS});
  testing::WaitFor([&] { return Lists(site, "keep.txt"); }, "the site pane to list");
  frame.Activate();
  const auto area = site.ClientArea();
  Desktop::Click(site.ToScreen({area.width - 5, area.height - 5}));

  // Posted commands overtake the input, so the click must have arrived first.
  testing::WaitFor([&] { return Desktop::Focused() == site; }, "the site pane to take the focus");

  frame.Command(ID_NEW_FOLDER);
  testing::WaitFor([&] { return Desktop::Focused().ClassName() == "Edit"; }, "the new folder's label");
  Desktop::Type("made\n");
  testing::WaitFor([&] { return IsFolder(server.Home().WindowsPath("pub/made")) && Lists(site, "made"); },
                   "the new folder");

  site.Select("made");
  Desktop::Press(testing::Key::F2);
  testing::WaitFor([&] { return Desktop::Focused().ClassName() == "Edit"; }, "the folder's label");
  Desktop::Type("renamed\n");
  testing::WaitFor([&] { return IsFolder(server.Home().WindowsPath("pub/renamed")) && Lists(site, "renamed"); },
                   "the renamed folder");

  site.Select("renamed");
  frame.Command(ID_DELETE);
  testing::WaitFor([&] { return !IsFolder(server.Home().WindowsPath("pub/renamed")) && !Lists(site, "renamed"); },
                   "the folder to go");
  EXPECT_TRUE(Lists(site, "keep.txt"));
  frame.Close();
  frame.WaitUntilGone();
}

}  // namespace
}  // namespace ftp
