// Logging in, commands and events, against vsftpd.
#include "base/text.h"
#include "base/win/files.h"
#include "ftp/common/registry_values.h"
#include "ftp/common/socks_settings.h"
#include "ftp/companions/vFtpCom/tests/engine_fixture.h"

namespace ftp {
namespace {

using testing::Desktop;

// The members are built in the order they are declared and destroyed in reverse, so the engine
// driver goes away while the COM apartment and the server still exist. Keep the apartment first
// when adding members.
class SessionTest : public testing::Test {
 protected:
  // Commands such as lcd can leave the process inside the test's folder, and Windows does not
  // remove a directory that is a process's current one. This runs before the members are
  // destroyed.
  void TearDown() override { SetCurrentDirectoryA("C:\\"); }

  com::Apartment apartment;
  Desktop desktop;
  testing::FtpServer server;
  EngineDriver ftp;
};

template <class Method>
size_t SlotOf(Method method) {
  // In the Itanium C++ ABI a pointer to a virtual method is two words, the first holding the
  // method's byte offset in the table plus one. The division drops the one: with 8-byte pointers,
  // slot 27 is stored as 27 * 8 + 1 = 217, and 217 / 8 = 27. A method that is not virtual would
  // give an address instead.
  return std::bit_cast<std::array<size_t, 2>>(method)[0] / sizeof(void*);
}

// Callers built against these interfaces call by position in the table, so a method inserted,
// removed or moved ahead of one of these breaks them although the code still compiles. Slots count
// from zero and include inherited methods.
TEST(EngineInterfaces, KeepTheirSlots) {
  EXPECT_EQ(SlotOf(&IFtpEngine::ExecuteCommandLine), 27);
  EXPECT_EQ(SlotOf(&IFtpEngine::SetIfExistsMode), 94);
  EXPECT_EQ(SlotOf(&IFtpEngine::GetBanner), 128);
  EXPECT_EQ(SlotOf(&IFtpEngine::GetScriptErrorMode), 155);
  EXPECT_EQ(SlotOf(&IFtpEngineShell::SetOption), 27);
  EXPECT_EQ(SlotOf(&IFtpEngineFolder::RenameItem), 16);
}

TEST_F(SessionTest, ASavedPasswordLogsInAndIsNeverShown) {
  server.Home().MakeFolder("pub");
  CFtpSite site = LoopbackSite(server.Port(), "A");
  // A relative home directory; the engine has to report the absolute /pub after the login.
  site.homeDirectory = "pub";
  site.Save();
  EXPECT_NE(ftp.engine->SelectSite(com::MakeBstr("missing")), S_OK);
  ASSERT_EQ(ftp.engine->SelectSite(com::MakeBstr("A")), S_OK);
  ASSERT_EQ(ftp.shell->ConnectSite(), S_OK) << ftp.Errors();
  EXPECT_TRUE(HasState(ftp.engine.Get(), kStateDirectoryKnown));
  EXPECT_EQ(EngineText(ftp.engine.Get(), &IFtpEngine::GetRemoteDirectory), "/pub");
  EXPECT_TRUE(EngineText(ftp.engine.Get(), &IFtpEngine::GetBanner).starts_with("(vsFTPd"));

  // Three ways to send the password by hand over the open session. What matters for the last two
  // is the text they leave in the events, so their results are not checked.
  EXPECT_EQ(ftp.Run("user tester pw"), S_OK);
  ftp.Run("quote PASS pw");
  ftp.Run("pass pw");
  // Goes through the texts of every event recorded, not just the commands sent. The search
  // respects case, so a PWD command would not count as the password.
  for (const auto& [event, text] : ftp.events->texts) EXPECT_EQ(text.find("pw"), text.npos) << text;
  ftp.engine->Disconnect();
  EXPECT_EQ(ftp.events->counts[EngineEvent::Disconnected], 1);
  EXPECT_FALSE(HasState(ftp.engine.Get(), kStateConnected));
}

TEST_F(SessionTest, AsksForAMissingPasswordAndReportsAWrongOne) {
  ftp.engine->SetAddress(com::MakeBstr("localhost"));
  ftp.engine->SetPort(static_cast<WORD>(server.Port()));
  ftp.engine->SetUser(com::MakeBstr("tester"));
  // ConnectSite does not return until the login dialog is answered, so the second function plays
  // the user while the first one waits. The password goes into the dialog's third edit control.
  const auto logIn = [&](const char* password) {
    return WithUser([&] { return ftp.shell->ConnectSite(); },
                    [&] {
                      const auto dialog = Desktop::WaitForDialog("Log In");
                      dialog.FindAll({"Edit"}).at(2).SetText(password);
                      dialog.Item(IDOK).Click();
                    });
  };
  EXPECT_EQ(logIn("wrong"), E_FAIL);
  const std::string refusal = ftp.Errors();
  EXPECT_TRUE(refusal.starts_with("530")) << refusal;
  EXPECT_NE(refusal.find("Check the user name and password"), std::string::npos) << refusal;
  // The dialog has to appear again here, which shows that the wrong password was not kept for the
  // next attempt.
  EXPECT_EQ(logIn("pw"), S_OK);
  EXPECT_EQ(ftp.Run("cd missing"), E_FAIL);
  const std::string missing = ftp.Errors();
  EXPECT_TRUE(missing.starts_with("550")) << missing;
  // The message quotes the command as it was typed, then the server's reply after an empty line.
  EXPECT_NE(missing.find("The server refused this command:\r\ncd missing\r\n\r\n550"), std::string::npos) << missing;
  CFtpSite site;
  ftp.engine->GetSite(&site);
  // Typing a user and password makes the site a named login, but must not mark the password for
  // saving.
  EXPECT_FALSE(site.anonymous || site.savePassword);
  EXPECT_EQ(ftp.events->texts[EngineEvent::SiteName], "<localhost>");
}

TEST_F(SessionTest, RecordedCommandsReplay) {
  // The name is split in two literals because a hex escape takes in every hex digit after it, and
  // the b that follows is one. The file is called a 'b.dat, so the script has to cope with an
  // apostrophe, a space and, below, double quotes.
  desktop.Folder().Write(
      "a \x27"
      "b.dat",
      "data");
  LoopbackSite(server.Port(), "My Site").Save();
  ftp.engine->SelectSite(com::MakeBstr("My Site"));
  ftp.shell->ConnectSite();
  ftp.shell->SetLocalDirectory(desktop.Folder().WindowsPath().c_str());
  ftp.engine->MakeDirectory(com::MakeBstr("say \"hi\""));
  ftp.engine->ChangeDirectory(com::MakeBstr("say \"hi\""));
  ftp.Run("mput *.dat");
  ftp.shell->GoToParent();
  ftp.engine->RenameFile(com::MakeBstr("/say \"hi\""), com::MakeBstr("new name"));
  const std::string script = ftp.events->texts[EngineEvent::Command];
  // The result of the first run must be gone, or the final check could pass on its leftovers
  // without the replay doing anything.
  ASSERT_EQ(ftp.Run("deltree new name"), S_OK) << ftp.Errors();
  ASSERT_FALSE(server.Home().Has("new name"));

  // A new engine with no site and no connection, so the recorded script has to contain the
  // selection and the login as well.
  EngineDriver replay;
  for (const std::string_view line : base::SplitWords(script, "\r\n"))
    EXPECT_EQ(replay.Run(std::string{line}), S_OK) << line;
  EXPECT_EQ(server.Home().Read("new name/a 'b.dat"), "data");
}

TEST_F(SessionTest, CommandLines) {
  server.Home().Write("pub/one.txt", "1");
  server.Home().Write("pub/two.bin", "2");
  const std::string open = base::Format("open 127.0.0.1 %d tester pw", server.Port());
  // The order matters, as each line works on what the earlier ones left. Before the open, local
  // commands work and get fails; the second LMD fails because the folder exists; the rename fails
  // because two.bin exists, which leaves that file for the get into the folder c d.
  const std::pair<std::string, bool> lines[] = {
      {"get x", false},
      {"; comment", true},
      {"LCD " + desktop.Folder().WindowsPath(), true},
      {"LMD my folder", true},
      {"LMD my folder", false},
      {R"(LRENAME "my folder" "c d")", true},
      {"lcd nowhere", false},
      {open, true},
      {"mget pub/*.txt", true},
      {"cd pub", true},
      {"rename one.txt two.bin", false},
      {R"(get two.bin "c d")", true},
      {"get missing", false},
      {"rename one.txt", false},
      {"mdelete *.bin", true},
      {"mkdir a\r\nDELE one.txt", false},
      {"dir", true},
      {"frobnicate", false},
      {"bye", true},
  };
  for (const auto& [line, good] : lines) {
    EXPECT_EQ(ftp.Run(line) == S_OK, good) << line;
    // A failing line has to report an error and a good one none, even right after a failure.
    EXPECT_EQ(ftp.Errors().empty(), good) << line;
  }
  EXPECT_EQ(desktop.Folder().Read("one.txt"), "1");
  EXPECT_EQ(desktop.Folder().Read("c d/two.bin"), "2");
  EXPECT_FALSE(desktop.Folder().Has("missing") || server.Home().Has("pub/two.bin"));
  // The dir comes after the mkdir line with DELE behind its line break, so finding one.txt here
  // shows that the text after the break was not run as a command.
  EXPECT_NE(ftp.events->texts[EngineEvent::Listing].find(" one.txt\r\n"), std::string::npos);
}

// A choice is answered with the words that the client's status bar gives it, a local folder with its full path.
TEST_F(SessionTest, SettingCommandsAnswerWithWhatTheyChose) {
  desktop.Folder().MakeFolder("sub");
  // An empty answer marks a line that has to fail and list nothing. The lcd lines build on each
  // other: into sub, back up with two dots, then without an argument, which reports the folder and
  // stays there.
  const std::pair<std::string, std::string> lines[] = {
      {"binary", "Binary"},
      {"type tenex", "Tenex"},
      {"ASCII", "ASCII"},
      {"smart", "Smart"},
      {"ifexists overwrite", "Overwrite"},
      {"ifexists ASK", "Ask User"},
      {"ifexists unique", "Unique"},
      {"lcd " + desktop.Folder().WindowsPath("sub"), desktop.Folder().WindowsPath("sub")},
      {"lcd ..", desktop.Folder().WindowsPath()},
      {"lcd", desktop.Folder().WindowsPath()},
      {"type nothing", ""},
      {"ifexists nothing", ""},
      {"lcd nowhere", ""},
  };
  for (const auto& [line, answer] : lines) {
    // The driver appends texts of the same event, so the previous answer has to be cleared before
    // the comparison.
    ftp.events->texts[EngineEvent::Listing].clear();
    EXPECT_EQ(ftp.Run(line) == S_OK, !answer.empty()) << line;
    EXPECT_EQ(ftp.events->texts[EngineEvent::Listing], answer.empty() ? "" : answer + "\r\n") << line;
  }
  SetCurrentDirectoryA("C:\\");
}

TEST_F(SessionTest, DeletesLocalFilesOnlyByFullPath) {
  desktop.Folder().Write("x", "");
  ftp.shell->SetLocalDirectory(desktop.Folder().WindowsPath().c_str());
  // The list of paths ends with an empty one, hence two zero bytes: one written out and one that
  // the literal adds. The local directory contains x, so the refusal is due to the relative name
  // and not to a missing file.
  EXPECT_NE(ftp.shell->DeleteItems("x\0", TRUE), S_OK);
  EXPECT_TRUE(desktop.Folder().Has("x"));
  EXPECT_EQ(ftp.shell->DeleteItems((desktop.Folder().WindowsPath("x") + '\0').c_str(), TRUE), S_OK);
  EXPECT_FALSE(desktop.Folder().Has("x"));
}

TEST_F(SessionTest, ConvertsASettingsFile) {
  // 601 characters with the slash, well past the 260 of MAX_PATH, to show that a long directory is
  // not cut.
  const std::string home = "/" + std::string(600, 'h');
  desktop.Folder().Write(
      "old.ini", "[Site]\r\nAddress=host\r\nTCP Port=2121\r\nUser Name=me\r\nServer HomeDirectory=" + home + "\r\n");
  EXPECT_NE(ftp.shell->ConvertSettingsFile("missing.ini"), S_OK);
  ASSERT_EQ(ftp.shell->ConvertSettingsFile(desktop.Folder().WindowsPath("old.ini").c_str()), S_OK);
  CFtpSite site;
  ftp.engine->GetSite(&site);
  EXPECT_TRUE(site.address.View() == "host" && site.port == 2121 && !site.anonymous);
  EXPECT_EQ(site.homeDirectory.View(), home);
}

TEST_F(SessionTest, PassthroughLogins) {
  // The commands the gateway should receive, each ended by a bar. Both styles log in to the
  // gateway first; then one names the target in a SITE command, the other appends it to the user
  // name.
  const std::pair<PassthroughStyle, const char*> cases[] = {
      {PassthroughStyle::SiteCommand, "USER gate|PASS secret|SITE far 2121|USER tester|PASS pw|"},
      {PassthroughStyle::UserAtServer, "USER gate|PASS secret|USER tester@far:2121|PASS pw|"},
  };
  for (const auto& [style, commands] : cases) {
    ScriptedServer gateway{{}};
    CFtpSite site = gateway.Site();
    // Takes the gateway's own port, so it has to come before site.port is set to that of the
    // target.
    site.passthrough.serverName = base::Format("127.0.0.1:%d", site.port);
    site.passthrough.style = style;
    site.passthrough.authentication = TRUE;
    site.passthrough.userName = "gate";
    site.passthrough.password = "secret";
    site.proxy = ProxyKind::Passthrough;
    site.address = "far";
    site.port = 2121;
    EXPECT_EQ(ftp.Connect(site), S_OK);
    EXPECT_TRUE(gateway.Commands().starts_with(commands)) << gateway.Commands();
    ftp.engine->Disconnect();
  }
  // The gateway did receive this password, as the expected commands show, but the event that
  // reports sent commands must not contain it.
  EXPECT_EQ(ftp.events->texts[EngineEvent::Sent].find("secret"), std::string::npos);
}

}  // namespace
}  // namespace ftp
