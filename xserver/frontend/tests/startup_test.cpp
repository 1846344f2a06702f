// A first start with its options, and a second start that hands its options to the first.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "base/text.h"
#include "xserver/testing/x_server.h"

namespace testing {
namespace {

constexpr int kAboutList = 11011;
// Together with the header ids this drives the one list that the box's pages share: selecting an
// entry here refills the list, so a test has to wait for the new page's content before it reads
// lines.
constexpr int kAboutPages = 11010;
constexpr int kAboutBuildDate = 11003;
// The column headers have consecutive ids from here on, so the header of column n, counted from
// zero, is this id plus n.
constexpr int kAboutFirstHeader = 11022;
// Display n listens on port 6000 + n, so a test server on port 6012 is display 12.
constexpr int kFirstDisplayPort = 6000;

// The second process exits with 1 once it has handed its options over, and the process id of the
// box shows that the first server opened it. Without that check, a box opened by the second
// process would pass as well.
TEST(Startup, ASecondStartShowsTheAboutBoxOfTheFirst) {
  const XServer server;
  EXPECT_EQ(server.TheDesktop().Start("ZT.exe", "-fa").WaitForExit(), 1);
  const Window about = Desktop::WaitForDialog("About Vantorel X");
  EXPECT_EQ(about.ProcessId(), server.Process().Id());
  // The build's time and then its date, in the form of the English user interface.
  const std::string built = about.Item(kAboutBuildDate).Text();
  // The pattern wants a two-digit day: "14:03:59 Mar 07 2024" matches, while a day padded with a
  // blank, as the compiler's __DATE__ writes it, does not.
  EXPECT_TRUE(
      std::regex_match(built, std::regex("[0-2][0-9]:[0-5][0-9]:[0-5][0-9] [A-Z][a-z][a-z] [0-3][0-9] 20[0-9][0-9]")))
      << built;
  const std::vector<std::string> lines = about.Item(kAboutList).Items();
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(lines[0].starts_with("Internet address\t")) << lines[0];
  // The address shown is kept as the host's address.
  EXPECT_EQ(XServer::Stored(static_cast<int>(StringSetting::HostTcpAddress)),
            std::string(base::Trim(lines[0].substr(lines[0].find('\t') + 1))));
  about.Item(kAboutPages).Select("Modules in the server");
  // The list had lines on the previous page too, so a filled list alone would not show that the
  // page has changed. The visible header is waited for along with it.
  WaitFor([&] { return about.Item(kAboutFirstHeader).Visible() && !about.Item(kAboutList).Items().empty(); });
  EXPECT_EQ(about.Item(kAboutFirstHeader).Text(), "Name");
  EXPECT_EQ(about.Item(kAboutFirstHeader + 3).Text(), "Path");
  // The list moves down below its headers.
  EXPECT_GE(about.Item(kAboutList).Frame().y,
            about.Item(kAboutFirstHeader).Frame().y + about.Item(kAboutFirstHeader).Frame().height);
  const auto modules = about.Item(kAboutList).Items();
  // The tab ends the name column, so that a module whose name merely begins with ZT does not count
  // as the program itself.
  EXPECT_TRUE(std::ranges::any_of(modules, [](const std::string& line) { return line.starts_with("ZT\t"); }));
  about.Close();
  about.WaitUntilGone();
  // A round trip on a new connection shows that closing the box has not taken the server down with
  // it.
  EXPECT_TRUE(server.Connect().Sync());
}

// On a display as large and deep as this one, the box shows the logo; a double click on it shows the splash window.
TEST(Startup, TheAboutBoxShowsTheLogoWhoseDoubleClickShowsTheSplash) {
  constexpr unsigned kDoubleClick = 0x0203;
  const XServer server;
  EXPECT_EQ(server.TheDesktop().Start("ZT.exe", "-fa").WaitForExit(), 1);
  const Window about = Desktop::WaitForDialog("About Vantorel X");
  const Window logo = about.Child({.className = "picture"});
  const Rect frame = logo.Frame();
  EXPECT_GT(frame.width, 40);
  EXPECT_GT(frame.height, 20);
  // The logo has the same class but is a child of the box, and this search does not report it. The
  // wait for a "picture" window below can therefore be met by the splash window and not by the
  // logo.
  EXPECT_TRUE(Desktop::FindAll({.className = "picture"}).empty());
  // The last argument packs the position in the way of Windows mouse messages, y in the high word
  // and x in the low one: 5 << 16 | 5 is the point (5, 5), which lies inside a logo larger than 40
  // by 20.
  logo.Post(kDoubleClick, 0, 5 << 16 | 5);
  const Window splash = Desktop::WaitForWindow({.className = "picture"});
  EXPECT_EQ(splash.ProcessId(), server.Process().Id());
  EXPECT_TRUE(about.Exists());
}

TEST(Startup, TheSystemMenuOfAnXWindowOpensTheAboutBox) {
  // Windows uses the low four bits of a system command for itself, so an application's own command
  // keeps them zero, as 0x30 does.
  constexpr int kAboutCommand = 0x30;
  const XServer server;
  const XClient client = server.Connect();
  const xcb_window_t window = client.CreateWindow(client.Root(), {10, 10, 120, 80});
  // The title is set before mapping because the Windows window is looked up by it below.
  client.SetTitle(window, "with a menu");
  client.MapAndWait(window);
  XServer::TopLevel("with a menu").Post(kWmSysCommand, kAboutCommand);
  EXPECT_EQ(Desktop::WaitForDialog("About Vantorel X").ProcessId(), server.Process().Id());
}

TEST(Startup, ADirectQueryShowsWhatItWaitsFor) {
  constexpr int kNoticeText = 31101;
  // The server is held back at construction so that the test can pass its own option to the start.
  XServer server{{.start = false}};
  server.Start("-d 127.0.0.1");  // where no display manager answers
  const Window notice = Desktop::WaitForDialog("Vantorel X");
  EXPECT_EQ(notice.ProcessId(), server.Process().Id());
  EXPECT_EQ(notice.Item(kNoticeText).Text(), "Waiting for an XDMCP host to answer...");
}

TEST(Startup, APlainStartBringsUpTheClientStarter) {
  XServer server{{.start = false}};
  // This start goes through the desktop and not through the server object, so the test holds the
  // process itself and has to end it, which it does by closing the command window.
  const Program plain = server.TheDesktop().Start("ZT.exe", "-nm");
  const Window starter = Desktop::WaitForWindow({.className = "ZTStartClass"});
  EXPECT_NE(starter.ProcessId(), plain.Id());
  EXPECT_FALSE(starter.Item(1).Items().empty());
  // The command window is hidden, so it is found only with hiddenToo. Closing it ends the server.
  Desktop::WaitForWindow({.className = "ZTCommandClass", .hiddenToo = true}).Close();
  plain.WaitForExit();
  starter.WaitUntilGone();  // it ends with the server
}

// Nothing on the loopback network answers the broadcast; with the terminal emulator hidden the user gets the client
// starter, and the broadcast is not made again.
TEST(Startup, ABroadcastAtStartThatNobodyAnswersBringsUpTheClientStarter) {
  // The broadcast is switched on in the stored settings and not by an option, which is what lets
  // the test read below that the server has switched it off again.
  XServer server{
      {.numbers = {{Setting::StartupXdmcpBroadcast, 1}, {Setting::HideTerminalEmulator, 1}}, .start = false}};
  const Program plain = server.TheDesktop().Start("ZT.exe", "-nm");
  const Window starter = Desktop::WaitForWindow({.className = "ZTStartClass"});
  EXPECT_NE(starter.ProcessId(), plain.Id());
  Desktop::WaitForWindow({.className = "ZTCommandClass", .hiddenToo = true}).Close();
  plain.WaitForExit();
  // Read after the process has ended, so that a value written as late as its shutdown is seen too.
  EXPECT_EQ(XServer::Stored(static_cast<int>(Setting::StartupXdmcpBroadcast)), "0");
}

// With a terminal emulator installed the user is asked, and the client starter starts it.
TEST(Startup, ABroadcastAtStartThatNobodyAnswersOffersTheInstalledTerminalEmulator) {
  // The registry key where COM looks up the program that serves a class. The command written into
  // it below does nothing but exit, which is enough to count as an installed emulator.
  constexpr char kTerminalServer[] =
      "HKLM\\Software\\Classes\\CLSID\\{F29799A0-4B0C-101B-AC7B-04021C007002}\\LocalServer32";
  constexpr int kStarterLog = 1;
  XServer server{{.numbers = {{Setting::StartupXdmcpBroadcast, 1}}, .start = false}};
  Desktop::WriteRegistry(kTerminalServer, "", "C:\\windows\\system32\\cmd.exe /c exit");
  const Program plain = server.TheDesktop().Start("ZT.exe", "-nm");
  // Answering returns the text of the box, so this one line both checks the question and agrees to
  // it.
  EXPECT_NE(Desktop::AnswerMessageBox(kXYes).find("start a terminal session"), std::string::npos);
  const Window starter = Desktop::WaitForWindow({.className = "ZTStartClass"});
  // The starter's window can be there before it has started anything, so its notes are read again
  // until the command shows up in one of them.
  WaitFor(
      [&] {
        const auto notes = starter.Item(kStarterLog).Items();
        return std::ranges::any_of(notes, [](const std::string& note) {
          return note.find("cmd.exe /c exit has been started") != std::string::npos;
        });
      },
      "the client starter to start the terminal emulator");
  Desktop::WaitForWindow({.className = "ZTCommandClass", .hiddenToo = true}).Close();
  plain.WaitForExit();
}

// The serial-link library finds the server's paths, configuration and display in a named block: NUL-ended texts, then
// the display number at the next multiple of four.
TEST(Startup, TheSerialLinkBlockNamesTheServersLibrariesAndDisplay) {
  constexpr int kBlockSize = 787;
  const XServer server;
  const std::string output = server.UserDirectory().Path("block.bin");
  const std::string arguments = "zyv_kolvex_info " + std::to_string(kBlockSize) + " \"" + ToWindowsPath(output) + "\"";
  ASSERT_EQ(server.TheDesktop().Start("shared_block.exe", arguments).WaitForExit(), 0);
  const std::string block = ReadFileText(output).value_or("");
  // Stops here when the copy failed or came out short, since the steps below index into the block.
  ASSERT_EQ(block.size(), kBlockSize);
  std::vector<std::string> texts;
  size_t at = 0;
  // Each text ends at its NUL and the next begins one byte later. After the fourth, at stands just
  // behind the last NUL, which is where the alignment below starts from.
  for (int field = 0; field < 4; ++field) {
    const size_t end = block.find('\0', at);
    ASSERT_NE(end, std::string::npos);
    texts.push_back(block.substr(at, end - at));
    at = end + 1;
  }
  EXPECT_TRUE(texts[0].ends_with("\\ZTSERIAL.DLL")) << texts[0];
  EXPECT_TRUE(texts[1].ends_with("\\ztres.dll")) << texts[1];
  EXPECT_EQ(texts[3], "Default");
  // Rounds up to a multiple of four: 61 becomes 64, and 64 stays 64.
  at = (at + 3) / 4 * 4;
  // The step through uint8_t matters where char is signed: a byte 0x80 would otherwise widen to
  // 0xFFFFFF80 and spoil the bits above it. The number is put together low byte first, so 05 00 00
  // 00 is display 5, on port 6005.
  const auto byte = [&](size_t index) { return static_cast<uint32_t>(static_cast<uint8_t>(block[at + index])); };
  EXPECT_EQ(byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24, static_cast<uint32_t>(server.Port() - 6000));
}

TEST(Startup, WithoutTheRightToQuitTheServerStays) {
  const XServer server{{.arguments = "-nq"}};
  server.CommandWindow().Close();
  EXPECT_EQ(Desktop::AnswerMessageBox(kXOk), "Closing the X server has been disabled. (ZT1203)");
  // The refused close must leave a server that still answers requests.
  EXPECT_TRUE(server.Connect().Sync());
}

TEST(Startup, WithoutTheSettingsDialogAForwardedRequestOpensNothing) {
  const XServer server{{.arguments = "-ns"}};
  // Both requests travel in one command line. The About box, which is allowed, gives the test
  // something to wait for, and the count of one then shows that the settings request opened no
  // dialog beside it.
  EXPECT_EQ(server.TheDesktop().Start("ZT.exe", "-fs -fa").WaitForExit(), 1);
  Desktop::WaitForDialog("About Vantorel X");
  const auto dialogs = Desktop::FindAll({.className = kDialogClass});
  EXPECT_EQ(dialogs.size(), 1u);
}

TEST(Startup, OptionProblemsAreWarningsAndTheServerStarts) {
  XServer server{{.start = false}};
  // The -d stands last so that no word follows it that could be taken for its host. The warnings
  // are answered in the order of the options.
  server.Start("-zz -d");
  EXPECT_EQ(Desktop::AnswerMessageBox(kXOk), "The option -zz is not known and has been ignored. (ZT264)");
  EXPECT_EQ(Desktop::AnswerMessageBox(kXOk), "The option -d needs the name of the host to query. (ZT263)");
  server.WaitUntilReady();
}

TEST(Startup, ASettingsFileBecomesAConfiguration) {
  XServer server{{.start = false}};
  // The keys are written both ways, by name and by number. The width of 321 comes from a name and
  // the height of 123 from a number, so the size that xdpyinfo reports shows that both kinds were
  // read.
  const std::string file = "[Settings]\n; what the test needs, then what it checks\nDisplayNumber=" +
                           std::to_string(server.Port() - kFirstDisplayPort) +
                           "\nBindAnyAddress=0\n2083=127.0.0.1\nUserDirectory=" + server.UserDirectory().WindowsPath() +
                           "\nScreenWidthMm=321\n1073=123\n";
  server.UserDirectory().Write("site.ini", file);
  // Given in another case than the file was written, and without -s: a bare file name is accepted,
  // whatever its case.
  server.Start("Site.INI");
  server.WaitUntilReady();
  EXPECT_NE(server.Run("xdpyinfo").output.find("(321x123 millimeters)"), std::string::npos);
  // Reading the file in renames it, from site.ini to site.000, so the same name does not lead to a
  // file at a later start.
  EXPECT_FALSE(FileIsThere(server.UserDirectory().Path("site.ini")));
  EXPECT_TRUE(FileIsThere(server.UserDirectory().Path("site.000")));
}

// The settings file that a server needs on this test's display, in its user directory.
std::string SettingsFileFor(const XServer& server, int displayPort) {
  // The display number is derived from the port, 6012 giving 12, so that the server listens where
  // the test waits for it.
  return "[Settings]\nDisplayNumber=" + std::to_string(displayPort - kFirstDisplayPort) +
         "\nBindAnyAddress=0\n2083=127.0.0.1\nUserDirectory=" + server.UserDirectory().WindowsPath() + "\n";
}

// Returns what stands between the label and the message number, in the order of the log, so the
// last entry belongs to the latest start. The dot does not match a line end, which keeps each
// match within one line.
std::vector<std::string> LoggedCommandLines(const std::string& log) {
  static const std::regex kLine{"Command line: (.*) \\(ZT280\\)\r\n"};
  std::vector<std::string> lines;
  for (std::sregex_iterator at{log.begin(), log.end(), kLine}, end; at != end; ++at) lines.push_back((*at)[1]);
  return lines;
}

// The settings file has been renamed by then; the new server must find the configuration by its name.
TEST(Startup, ARestartNamesTheConfigurationThatTheSettingsFileBecame) {
  constexpr int kPageList = 20101;
  constexpr int kTcpAddressField = 20207;
  // Both ways of naming the file have to end in the same kind of restart. Each round has a server
  // object of its own and writes the file anew, since the first start renames it.
  for (const std::string& option : {"-s site.ini", "Site.INI"}) {
    SCOPED_TRACE(option);
    XServer server{{.start = false}};
    server.UserDirectory().Write("site.ini", SettingsFileFor(server, server.Port()));
    server.Start(option);
    server.WaitUntilReady();
    EXPECT_EQ(server.TheDesktop().Start("ZT.exe", "-fs").WaitForExit(), 1);
    const Window dialog = Desktop::WaitForDialog("Vantorel X Settings");
    dialog.Item(kPageList).Select("Network");
    // As text this differs from the stored address, so it counts as a change that needs a restart,
    // yet the new server still listens where the test can reach it.
    dialog.Item(kTcpAddressField).SetText("127.0.0.001");  // the same address, written otherwise
    dialog.Item(kIdOk).Click();
    EXPECT_NE(Desktop::AnswerMessageBox(kXOk).find("the local TCP/IP address"), std::string::npos);
    // The old server has to be gone before the port is tried, or its own answer would be taken for
    // that of the new one.
    server.Process().WaitForExit();
    WaitFor([&] { return TcpConnection::TryConnect(server.Port()).has_value(); }, "the new server");
    const std::vector<std::string> lines = LoggedCommandLines(server.Log());
    ASSERT_FALSE(lines.empty()) << server.Log();
    // The restart must name the configuration, such as "-nfcs -nm -s config07", and not the file,
    // which no longer exists under its old name.
    EXPECT_TRUE(std::regex_match(lines.back(), std::regex("-nfcs -nm -s config[0-9][0-9]"))) << lines.back();
    EXPECT_FALSE(Desktop::MessageBoxText());
  }
}

// A file that names no setting, like a missing one, leaves the server with the fallback configuration, and no warning
// says that the file is missing, since configurations are no files here.
TEST(Startup, ASettingsFileWithoutSettingsGivesTheFallbackConfiguration) {
  XServer server{{.start = false}};
  // The fallback configuration is called "config". It gets the test's settings beforehand, so the
  // server becomes ready at the expected place only if it really falls back to it.
  server.WriteSettingsInto("HKCU\\Software\\Vantorel\\X\\Configurations\\config");
  server.UserDirectory().Write("empty.ini", "[Settings]\n; nothing yet\n");
  server.Start("-s empty.ini");
  server.WaitUntilReady();
  EXPECT_FALSE(Desktop::MessageBoxText());
  // Unlike a file that was taken in as a configuration, this one keeps its name.
  EXPECT_TRUE(FileIsThere(server.UserDirectory().Path("empty.ini")));
}

}  // namespace
}  // namespace testing

namespace testing {
namespace {

TEST(Startup, TheSettingsAreLoggedWithoutSecrets) {
  constexpr char kCookie[] = "0123456789abcdef0123456789abcdef";
  const XServer server{
      {.strings = {{StringSetting::LocalCookie, kCookie}, {StringSetting::PrintAccessText, "opensesame"}},
       .arguments = "-lc"}};
  const std::string log = server.Log();
  EXPECT_NE(log.find("(ZT271)\r\n"), std::string::npos) << log;
  // The first two options are there although the test gave only -lc: they are put in front of its
  // own arguments.
  EXPECT_NE(log.find("Command line: -nfcs -nm -lc (ZT280)\r\n"), std::string::npos) << log;
  // The setting's name stays in the log with its value masked. The searches below then make sure
  // that neither secret appears anywhere else in the log, such as in another message.
  EXPECT_NE(log.find("LocalCookie = ********"), std::string::npos) << log;
  EXPECT_EQ(log.find(kCookie), std::string::npos);
  EXPECT_EQ(log.find("opensesame"), std::string::npos);
}

// The network page counts the clients as they come and go.
// The system page follows the server's state: a window manager that makes itself known shows at once.
TEST(Startup, TheAboutBoxFollowsTheWindowManager) {
  constexpr int kAboutList = 11011;
  const XServer server;
  EXPECT_EQ(server.TheDesktop().Start("ZT.exe", "-fa").WaitForExit(), 1);
  const Window about = Desktop::WaitForDialog("About Vantorel X");
  about.Item(kAboutPages).Select("System");
  // Reads the list afresh at each call. While the page has no such line the result is empty, which
  // matches neither expected name, so the waits simply go on.
  const auto manager = [&] {
    for (const std::string& line : about.Item(kAboutList).Items())
      if (line.starts_with("Window manager\t")) return line.substr(line.find('\t') + 1);
    return std::string();
  };
  WaitFor([&] { return manager() == "Windows desktop"; }, "the desktop as the manager");
  const XClient client = server.Connect();
  const std::string geometry = "0";
  // The checked form of the request lets an error from the server surface here, and not as a
  // puzzling timeout in the wait below.
  client.Check(xcb_change_property_checked(client, XCB_PROP_MODE_REPLACE, client.Root(),
                                           client.Atom("DEC_WM_DECORATION_GEOMETRY"), XCB_ATOM_STRING, 8,
                                           geometry.size(), geometry.data()));
  // The page is not selected again, so the new name can appear only if the open page refreshes
  // itself.
  WaitFor([&] { return manager() == "DECwindows"; }, "the DECwindows manager on the page");
}

// The counters page has a column for each transport that is up, and counts a connection as it comes and goes.
TEST(Startup, TheAboutBoxCountsTheConnectionsOfEachTransport) {
  constexpr int kAboutList = 11011;
  const XServer server;
  EXPECT_EQ(server.TheDesktop().Start("ZT.exe", "-fa").WaitForExit(), 1);
  const Window about = Desktop::WaitForDialog("About Vantorel X");
  about.Item(kAboutPages).Select("Network counters");
  // The sum of the counts on the line with the label.
  const auto count = [&](const std::string& label) -> std::optional<int> {
    for (const std::string& line : about.Item(kAboutList).Items()) {
      if (!line.starts_with(label + "\t")) continue;
      int sum = 0;
      const std::string cells = line.substr(label.size() + 1);
      for (const std::string_view cell : base::Split(cells, '\t')) sum += base::ParseNumber(cell).value_or(0);
      return sum;
    }
    return std::nullopt;
  };
  WaitFor([&] { return count("Connections accepted").has_value(); }, "the counters page");
  const std::vector<std::string> lines = about.Item(kAboutList).Items();
  // A heading above each column of counts, beginning with TCP/IP.
  const auto sockets =
      std::ranges::find_if(lines, [](const std::string& line) { return line.starts_with("Open sockets"); });
  ASSERT_NE(sockets, lines.end());
  // Each count follows a tab, so the number of tabs in the line is the number of columns: two tabs
  // mean two transports, with the last header at the first id plus one.
  const auto columns = std::ranges::count(*sockets, '\t');
  EXPECT_EQ(about.Item(kAboutFirstHeader).Text(), "TCP/IP");
  for (int header = 0; header < columns; ++header) EXPECT_TRUE(about.Item(kAboutFirstHeader + header).Visible());
  EXPECT_EQ(about.Item(kAboutFirstHeader + static_cast<int>(columns) - 1).Text(), "Loopback");
  // Taken before the test connects, since the server may have counted connections already. The
  // checks below compare with these numbers and not with zero.
  const int accepted = *count("Connections accepted");
  const int open = *count("Open connections");
  {
    // The connection lasts until the end of this block, and leaving the block is what closes it.
    const XClient client = server.Connect();
    client.Sync();
    // A count without a value equals no number, so a reading in the middle of a refresh only
    // prolongs the wait.
    WaitFor([&] { return count("Connections accepted") == accepted + 1 && count("Open connections") == open + 1; },
            "the new connection counted");
  }
  WaitFor([&] { return count("Open connections") == open; }, "the connection gone from the count");
  // The accepted connections are a running total, so this count stays one higher after the client
  // has gone, while the open ones fall back.
  EXPECT_EQ(count("Connections accepted"), accepted + 1);
}

TEST(Startup, TheClientStarterRegisteredForAnotherCopyIsTakenOverWhenTheUserAgrees) {
  static constexpr char kStarterServer[] =
      "HKLM\\Software\\Classes\\CLSID\\{0F4CB3CF-E27D-11D0-9C8B-00A0C922BA89}\\LocalServer32";
  constexpr int kComponentList = 25003;
  // Written before the start, because the server compares the registered starter with its own
  // while it comes up.
  Desktop::WriteRegistry(kStarterServer, "", "\"C:\\Other copy\\ztstart.exe\"");
  XServer server{{.start = false}};
  server.Start();
  // The question comes before the server is ready, so it has to be answered before the test waits
  // for that.
  const Window dialog = Desktop::WaitForDialog("Vantorel X Components");
  EXPECT_EQ(dialog.Item(kComponentList).Items(),
            std::vector<std::string>{"ztstart.exe\tbelongs to another copy of the server"});
  dialog.Item(kIdOk).Click();
  server.WaitUntilReady();
  const auto registered = Desktop::ReadRegistry(kStarterServer, "");
  ASSERT_TRUE(registered);
  EXPECT_NE(registered->find("dist\\ztstart.exe"), std::string::npos) << *registered;
}

TEST(Startup, TheClientStarterOfAnotherCopyStaysItsWhenTheUserDeclines) {
  // Static, because the member functions of the local struct below use it, and a local class
  // cannot use the automatic variables of its function.
  static constexpr char kStarterServer[] =
      "HKLM\\Software\\Classes\\CLSID\\{0F4CB3CF-E27D-11D0-9C8B-00A0C922BA89}\\LocalServer32";
  constexpr char kOtherCopy[] = "\"C:\\Other copy\\ztstart.exe\"";
  // The servers of the later tests are to find this copy's starter again.
  if (!Desktop::ReadRegistry(kStarterServer, "")) XServer{};  // a first start registers it
  // Remembers the registration when it is created, so it must stand before the line that
  // overwrites it. Being declared before the server, it is destroyed after it, and so puts the
  // value back once the server object is gone.
  struct Restore {
    std::optional<std::string> ours = Desktop::ReadRegistry(kStarterServer, "");
    ~Restore() {
      if (ours) Desktop::WriteRegistry(kStarterServer, "", *ours);
    }
  } restore;
  Desktop::WriteRegistry(kStarterServer, "", kOtherCopy);
  XServer server{{.start = false}};
  server.Start();
  Desktop::WaitForDialog("Vantorel X Components").Item(kIdCancel).Click();
  server.WaitUntilReady();
  // Declining must not stop the start, and the other copy's entry must still be there unchanged
  // once the server is ready.
  EXPECT_EQ(Desktop::ReadRegistry(kStarterServer, ""), kOtherCopy);
}

}  // namespace
}  // namespace testing
