// Each program starts and works from a folder that nobody may write, as one in Program Files is for a user, and
// leaves that folder as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "inetd/resources/ids.h"
#include "terminal/testing/terminal_test.h"
#include "testing/peers.h"
#include "xserver/testing/x_server.h"

namespace testing {
namespace {

namespace fs = std::filesystem;

// Marks a file or folder unchangeable, or changeable again. Unlike the permission bits, the mark holds for the
// superuser too, which the tests may run as.
bool MarkImmutable(const fs::path& path, bool immutable) {
  const int file = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  if (file < 0) return false;
  int flags = 0;
  bool done = ioctl(file, FS_IOC_GETFLAGS, &flags) == 0;
  flags = immutable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
  done = done && ioctl(file, FS_IOC_SETFLAGS, &flags) == 0;
  close(file);
  return done;
}

// A copy of the suite, in a folder whose name has a blank, that cannot be written while it stands.
class ReadOnlySuite {
 public:
  ReadOnlySuite() : folder_(fs::path{parent_.Path("Program Files")} / "Vantorel Suite") {
    fs::create_directories(folder_);
    fs::copy(DistPath(""), folder_, fs::copy_options::recursive);
    // Older than anything that the programs write, which they compare by the second.
    const auto before = fs::file_time_type::clock::now() - std::chrono::hours{1};
    for (const auto& entry : fs::recursive_directory_iterator(folder_)) fs::last_write_time(entry.path(), before);
    for (const auto& entry : fs::recursive_directory_iterator(folder_)) SetWritable(entry.path(), false);
    SetWritable(folder_, false);
    contents_ = Contents();
  }
  ~ReadOnlySuite() {
    SetWritable(folder_, true);
    for (const auto& entry : fs::recursive_directory_iterator(folder_)) SetWritable(entry.path(), true);
  }

  std::string Path(const std::string& name) const { return (folder_ / name).string(); }
  std::string WindowsPath(const std::string& name) const { return ToWindowsPath(Path(name)); }
  // Every file and folder with its size and time.
  std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> Contents() const {
    std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> contents;
    for (const auto& entry : fs::recursive_directory_iterator(folder_)) {
      const uintmax_t size = entry.is_regular_file() ? entry.file_size() : 0;
      contents[fs::relative(entry.path(), folder_).string()] = {size, entry.last_write_time()};
    }
    return contents;
  }
  bool Unchanged() const { return Contents() == contents_; }

 private:
  static void SetWritable(const fs::path& path, bool writable) {
    if (MarkImmutable(path, !writable)) return;
    const auto write = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    fs::permissions(path, write, writable ? fs::perm_options::add : fs::perm_options::remove);
  }

  TempFolder parent_;
  fs::path folder_;
  std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> contents_;
};

class ReadOnlyFolder : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { suite_ = new ReadOnlySuite; }
  static void TearDownTestSuite() { delete suite_; }
  void TearDown() override { EXPECT_TRUE(suite_->Unchanged()) << "the program folder was written"; }

  static ReadOnlySuite* suite_;
};

ReadOnlySuite* ReadOnlyFolder::suite_ = nullptr;

// What a Windows program tries to write there is refused; the folder's contents are checked after each test.
TEST_F(ReadOnlyFolder, RefusesAWindowsProgramsWrites) {
  const Desktop desktop;
  desktop.Start("cmd.exe", "/c echo written>\"" + suite_->WindowsPath("probe.txt") + "\"").WaitForExit();
  desktop.Start("cmd.exe", "/c mkdir \"" + suite_->WindowsPath("made") + "\"").WaitForExit();
  desktop.Start("cmd.exe", "/c echo written>>\"" + suite_->WindowsPath("RGB.TXT") + "\"").WaitForExit();
  desktop.Start("cmd.exe", "/c del \"" + suite_->WindowsPath("us.kmp") + "\"").WaitForExit();
  EXPECT_FALSE(FileIsThere(suite_->Path("probe.txt")));
  EXPECT_FALSE(FileIsThere(suite_->Path("made")));
  EXPECT_TRUE(FileIsThere(suite_->Path("us.kmp")));
}

// The compiled directories of the server's font folders, which the server keeps for the user.
std::map<std::string, std::string> CompiledFontFolders(const TempFolder& userFolder) {
  std::map<std::string, std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(userFolder.Path())) {
    if (entry.path().parent_path().filename() == "compiled") {
      found[entry.path().filename().string()] = ReadFileText(entry.path().string()).value_or("");
    }
  }
  return found;
}

// The server reads its font folders from beside itself, draws a client's text with them, and keeps their compiled
// directories in the user's font cache folder, where it finds them at the next start.
TEST_F(ReadOnlyFolder, TheXServerServesAClientAndCompilesItsFontFoldersForTheUser) {
  XServer server{{.start = false}};
  const auto start = [&](const std::string& arguments, int port) {
    const Program program = server.TheDesktop().Start(suite_->Path("ZT.exe"), arguments);
    WaitFor([&] { return TcpConnection::TryConnect(port).has_value(); }, "the X server to listen");
    return program;
  };
  const Program first = start("-nm", server.Port());
  XServer::LinkedClientStarter();
  const CommandResult fonts = server.Run("xlsfonts -fn fixed");
  EXPECT_EQ(fonts.status, 0);
  EXPECT_EQ(fonts.output, "fixed\n");
  EXPECT_EQ(server.Run("xterm -fn fixed -e true").status, 0);

  const auto compiled = CompiledFontFolders(server.UserDirectory());
  ASSERT_EQ(compiled.size(), 2u);
  EXPECT_TRUE(compiled.begin()->first.ends_with("_fonts_75dpi.fnt")) << compiled.begin()->first;
  EXPECT_TRUE(compiled.rbegin()->first.ends_with("_fonts_misc.fnt")) << compiled.rbegin()->first;
  first.Kill();
  first.WaitForExit();

  // A damaged copy is read, put away and written anew.
  const std::string misc = compiled.rbegin()->first;
  for (const auto& entry : fs::recursive_directory_iterator(server.UserDirectory().Path())) {
    if (entry.path().filename() == misc) WriteFileText(entry.path().string(), "damaged");
  }
  // The address of a server that was ended may stay taken for a while, so the second start has a display of its own.
  constexpr int kFirstDisplayPort = 6000;
  const int secondPort = FreePort();
  XServer::Set(Setting::DisplayNumber, secondPort - kFirstDisplayPort);
  start("-nm -nfcs", secondPort);
  WaitFor([&] { return CompiledFontFolders(server.UserDirectory()) == compiled; }, "the copy to be written anew");
  const std::string secondDisplay = "127.0.0.1:" + std::to_string(secondPort - kFirstDisplayPort);
  EXPECT_EQ(server.Run("DISPLAY=" + secondDisplay + " xlsfonts -fn fixed").output, "fixed\n");
}

// The terminal registers its TrueType faces through files of the user's own, and the session is one of a new user.
TEST_F(ReadOnlyFolder, TheTerminalRegistersItsFacesAndReachesTheHost) {
  const TelnetServer host{TelnetServer::Login::Required};
  const Desktop desktop;
  desktop.Start(suite_->Path("KESTA.exe"), "telnet://127.0.0.1:" + std::to_string(host.Port()));
  const terminal::TerminalProgram session{Desktop::WaitForWindow({.className = "ksWindow"})};
  session.WaitForText("login:");
  const auto resourceFile = Desktop::ReadRegistry(R"(HKCU\Software\Vantorel\Kesta\Font Locations)", "ResourceFile0");
  ASSERT_TRUE(resourceFile);
  // In the user's local application data, not among the fonts of Windows, which a user may not write either.
  EXPECT_TRUE(resourceFile->ends_with("\\AppData\\Local\\Vantorel\\Kesta\\v_ansi.FOT")) << *resourceFile;
}

TEST_F(ReadOnlyFolder, TheFtpClientFetchesAFile) {
  const FtpServer site;
  site.Home().Write("notes.txt", "twelve bytes");
  const Desktop desktop;
  desktop.Folder().Write("fetch.vfs", "lcd " + desktop.Folder().WindowsPath() + "\r\nget notes.txt\r\n");
  const Program ftp =
      desktop.Start(suite_->Path("vFtpC.exe"), "/W ftp://" + std::string{kPeerUser} + ":" + kPeerPassword +
                                                   "@127.0.0.1:" + std::to_string(site.Port()) + "/ /VFS fetch.vfs");
  EXPECT_EQ(ftp.WaitForExit(), 0);
  EXPECT_EQ(desktop.Folder().Read("notes.txt"), "twelve bytes");
}

TEST_F(ReadOnlyFolder, TheHostSessionShellOpensItsWindow) {
  const Desktop desktop;
  desktop.Start(suite_->Path("q7win.exe"), "/n");
  const Window main = Desktop::WaitForWindow({.className = "VANTOREL_SEVEN"});
  EXPECT_TRUE(main.Visible());
}

TEST_F(ReadOnlyFolder, TheDaemonOpensTheServerManager) {
  const Desktop desktop;
  desktop.Start(suite_->Path("VQINETD.exe"), "/x");
  Desktop::WaitForWindow({.className = "SERVERMANAGER", .hiddenToo = true}).Command(IDM_OPEN_MANAGER);
  const Window manager = Desktop::WaitForDialog("Vantorel Server Manager");
  EXPECT_TRUE(manager.Visible());
}

}  // namespace
}  // namespace testing
