// Per-user settings: the profile database names each user's profile file, which is laid over the settings at start
// and written back when the server ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "xserver/testing/x_server.h"

namespace testing {
namespace {

constexpr char kDatabaseKey[] = "HKLM\\Software\\Vantorel\\X\\ProfileDatabase";

class UserProfile : public ::testing::Test {
 protected:
  UserProfile() { Desktop::WriteRegistry(kDatabaseKey, "File", server_.UserDirectory().WindowsPath("db\\users.ini")); }

  void RunOnce(const std::string& arguments = "-userid alice") {
    server_.Start(arguments);
    server_.WaitUntilReady();
    server_.CommandWindow().Close();
    server_.Process().WaitForExit();
  }

  // The lines of the About box's system page, with the server started with these arguments.
  std::vector<std::string> SystemPage(const std::string& arguments) {
    constexpr int kAboutList = 11011, kAboutPages = 11010;
    server_.Start(arguments);
    server_.WaitUntilReady();
    EXPECT_EQ(server_.TheDesktop().Start("ZT.exe", "-fa").WaitForExit(), 1);
    const Window about = Desktop::WaitForDialog("About Vantorel X");
    about.Item(kAboutPages).Select("System");
    WaitFor([&] {
      const auto lines = about.Item(kAboutList).Items();
      return !lines.empty() && lines[0].starts_with("User directory\t");
    });
    return about.Item(kAboutList).Items();
  }

  std::string Database() const { return server_.UserDirectory().Read("db/users.ini").value_or(""); }
  std::string AliceProfile() const { return server_.UserDirectory().Read("db/users/alice.ini").value_or(""); }

  XServer server_{{.strings = {{StringSetting::ProfileMode, "Lsl"}}, .start = false}};
};

TEST_F(UserProfile, ANewUserIsAddedAndTheSettingsFollowTheUser) {
  XServer::Set(Setting::FramesInTaskBar, 0);
  RunOnce();
  const std::string database = Database();
  EXPECT_NE(database.find("Name=alice\r\nProfile=" + server_.UserDirectory().WindowsPath("db\\users\\alice.ini")),
            std::string::npos)
      << database;
  EXPECT_NE(AliceProfile().find("FramesInTaskBar=0\r\n"), std::string::npos) << AliceProfile();

  // Someone else changed the shared settings; alice's next start brings back her own.
  XServer::Set(Setting::FramesInTaskBar, 1);
  server_.Start("-userid ALICE");
  server_.WaitUntilReady();
  EXPECT_EQ(XServer::Stored(static_cast<int>(Setting::FramesInTaskBar)), "0");
  EXPECT_EQ(Database(), database);  // the same user, in any case
}

TEST_F(UserProfile, SecretsStayOutOfTheProfileFile) {
  XServer::Set(StringSetting::LocalCookie, "0123456789abcdef");
  RunOnce();
  EXPECT_NE(AliceProfile().find("ProfileMode=Lsl"), std::string::npos) << AliceProfile();
  EXPECT_EQ(AliceProfile().find("0123456789abcdef"), std::string::npos) << AliceProfile();
}

TEST_F(UserProfile, TheProfileIsLeftAloneWhenTheSettingsSaySo) {
  RunOnce();
  XServer::Set(Setting::FramesInTaskBar, 1);
  server_.UserDirectory().Write("db/users/alice.ini", "FramesInTaskBar=0\r\n");
  XServer::Set(Setting::IgnoreUserProfile, 1);
  server_.Start("-userid alice");
  server_.WaitUntilReady();
  EXPECT_EQ(XServer::Stored(static_cast<int>(Setting::FramesInTaskBar)), "1");
}

TEST_F(UserProfile, ADatabaseThatAddsNobodyStillLetsTheUserStart) {
  const std::string database = "[Options]\r\nDisableAutoAddUser=1\r\n";
  server_.UserDirectory().Write("db/users.ini", database);
  RunOnce();
  EXPECT_EQ(Database(), database);
  EXPECT_FALSE(server_.UserDirectory().Read("db/users/alice.ini"));
}

// The text kept with a user names the user's own folder, which a first start makes.
TEST_F(UserProfile, TheUsersOwnFolderComesFromTheDatabase) {
  const std::string folder = server_.UserDirectory().WindowsPath("alices");
  server_.UserDirectory().Write(
      "db/users.ini", "[User]\r\nName=alice\r\nProfile=" + server_.UserDirectory().WindowsPath("db\\users\\alice.ini") +
                          "\r\nText=" + folder + "\r\n");
  server_.Start("-userid alice");
  server_.WaitUntilReady();
  EXPECT_EQ(XServer::Stored(static_cast<int>(StringSetting::UserDirectory)), folder);
  EXPECT_TRUE(std::filesystem::is_directory(server_.UserDirectory().Path("alices")));
}

// The client starter learns the user's profile and its text when the server registers.
TEST_F(UserProfile, TheClientStarterIsToldTheUsersProfile) {
  const std::string profile = server_.UserDirectory().WindowsPath("db\\users\\alice.ini");
  const std::string folder = server_.UserDirectory().WindowsPath("alices");
  server_.UserDirectory().Write("db/users.ini",
                                "[User]\r\nName=alice\r\nProfile=" + profile + "\r\nText=" + folder + "\r\n");
  server_.Start("-userid alice");
  server_.WaitUntilReady();
  constexpr int kStarterLog = 1;
  const auto notes = XServer::LinkedClientStarter().Child({.id = kStarterLog, .hiddenToo = true}).Items();
  const auto registered = std::ranges::find_if(
      notes, [](const std::string& note) { return note.find("has registered") != std::string::npos; });
  ASSERT_NE(registered, notes.end());
  EXPECT_NE(registered->find("Its user profile is " + profile + ". The profile's text is " + folder + "."),
            std::string::npos)
      << *registered;
}

// The About box says who runs the server, and with which profile.
TEST_F(UserProfile, TheAboutBoxNamesTheUserAndTheProfile) {
  const auto lines = SystemPage("-userid alice");
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[2], "User\talice");
  EXPECT_EQ(lines[3], "Profile\talice");
}

// The report's lines are parted at "|" and its columns at tabs; a user name given on the command line makes neither.
TEST_F(UserProfile, AUserNameAddsNoLinesToTheAboutBox) {
  const auto lines = SystemPage("-userid \"a||b\tc\"");
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[2], "User\ta  b c");
  EXPECT_TRUE(lines[3].starts_with("Profile\t")) << lines[3];
  EXPECT_TRUE(lines[4].starts_with("Display driver\t")) << lines[4];
}

// A change made in the settings dialog reaches the user's profile when the dialog closes, before the server ends.
TEST_F(UserProfile, TheSettingsDialogWritesItsChangesIntoTheProfile) {
  constexpr int kPageList = 20101;
  constexpr int kFramesInTaskBarControl = 20200 + 2 * 3 + 1;  // the fourth field of the page
  XServer::Set(Setting::FramesInTaskBar, 1);
  server_.Start("-userid alice");
  server_.WaitUntilReady();
  EXPECT_EQ(server_.TheDesktop().Start("ZT.exe", "-fs").WaitForExit(), 1);
  const Window dialog = Desktop::WaitForDialog("Vantorel X Settings");
  dialog.Item(kPageList).Select("Window manager");
  dialog.Item(kFramesInTaskBarControl).SetChecked(false);
  dialog.Item(kIdOk).Click();
  dialog.WaitUntilGone();
  WaitFor([&] { return AliceProfile().find("FramesInTaskBar=0\r\n") != std::string::npos; }, "alice's profile");
}

}  // namespace
}  // namespace testing
