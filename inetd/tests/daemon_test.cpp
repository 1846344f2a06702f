#include <aclapi.h>
#include <gtest/gtest.h>

#include <list>
#include <map>
#include <thread>

#include "base/byte_reader.h"
#include "base/text.h"
#include "inetd/common/service_configuration.h"
#include "inetd/companions/VQSRVMGR/ids.h"
#include "inetd/resources/ids.h"
#include "inetd/tests/fixture.h"
#include "testing/host_process.h"

namespace inetd {
namespace {

using namespace testing;

class Daemon : public Test, public DaemonFixture {
 protected:
  static std::string ExampleLibrary() { return ToWindowsPath(TestBinaryPath("vqexample.dll")); }

  static void AddExampleServer(const std::string& name, uint32_t displayNameId, bool automatic = true) {
    AddServer(name,
              {.displayNameId = displayNameId,
               .kind = ServerKind::Library,
               .libraryName = ExampleLibrary(),
               .functions = {.configure = "ExampleConfigure",
                             .start = "ExampleStart",
                             .stop = "ExampleStop",
                             .query = "ExampleIsRunning"}},
              automatic);
  }

  static win::Handle ExampleMark() { return win::Handle{OpenEventA(EVENT_MODIFY_STATE, FALSE, "VqExampleRunning")}; }
};

TEST_F(Daemon, AnEmptyListReceivesTheDefaultsAndThoseWithALibraryAreLoaded) {
  WriteSuiteBool(Root::Machine, "Server Manager\\Servers Enabled", "discard", false);
  const win::Handle dataReady{CreateEventA(nullptr, TRUE, FALSE, kDataReadyEventName)};
  StartDaemon();
  EXPECT_EQ(WaitForSingleObject(dataReady, 0), WAIT_OBJECT_0);
  EXPECT_EQ(ServerList().ValueNames().size(), 11u);

  const auto ftp = ServerList().ReadBinary("FTP Server").value();
  ASSERT_EQ(ftp.size(), 1000u);
  EXPECT_EQ(base::ByteReader{ftp}.U32(), 1005u);
  EXPECT_STREQ(reinterpret_cast<const char*>(&ftp[602]), "VqFtpsFlagServerToTerminateAskUser");
  EXPECT_EQ(ftp[992], 1);

  const StatusView status;
  ASSERT_EQ(+status->serverCount, 4u);
  EXPECT_STREQ(status->servers[0].displayName, "Identification Daemon");
  EXPECT_TRUE(IsStopped(0));
}

TEST_F(Daemon, TheSimpleServicesAnswer) {
  const int echo = AddListener("a", "TCPecho");
  const int udpEcho = AddListener("b", "UDPEcho", Protocol::Udp);
  const int chargen = AddListener("c", "TCPCharGen");
  const int discard = AddListener("d", "TCPDiscard");
  const int ident = AddListener("e", "Identification");
  StartDaemon();

  auto line = TcpConnection::Connect(echo);
  EXPECT_TRUE(Echoes(line));
  const auto datagrams =
      base::Format("exec 3<>/dev/udp/127.0.0.1/%d; for x in hi ho; do printf $x >&3; head -c2 <&3; done", udpEcho);
  EXPECT_EQ(RunCommand(datagrams).output, "hiho");

  const std::string lines = TcpConnection::Connect(chargen).Receive(2 * 74);
  EXPECT_EQ(lines.substr(0, 3) + lines.substr(70, 7), " !\"fg\r\n!\"#");

  auto sink = TcpConnection::Connect(discard);
  sink.Send("anything");
  sink.FinishSending();
  EXPECT_EQ(sink.ReceiveToEnd(), "");

  sockaddr_in own{};
  int size = sizeof own;
  getsockname(line.Descriptor(), reinterpret_cast<sockaddr*>(&own), &size);
  auto asker = TcpConnection::Connect(ident);
  asker.Send(base::Format("%d, %d\r\n1, 2\r\n70000, 2\r\n", ntohs(own.sin_port), echo));
  EXPECT_PRED_FORMAT2(IsSubstring, ": USERID : WIN32 : ", asker.ReceiveUntil("\n"));
  EXPECT_EQ(asker.ReceiveUntil("\n"), "1 , 2 : ERROR : NO-USER\r\n");
  EXPECT_EQ(asker.ReceiveUntil("\n"), "0 , 2 : ERROR : INVALID-PORT\r\n");
}

TEST_F(Daemon, AtMostThirtyTwoServersAreLoadedAndATextualStartTypeCounts) {
  const int port = AddListener("00", "TCPecho", Protocol::Tcp, "vqsimple.dll", FreePort(), IDS_TCP_ECHO);
  WriteSuiteText(Root::Machine, "Server Manager\\Startup Type", "TCP Echo Server", "true");
  for (int i = 1; i < 33; ++i) {
    AddServer(base::Format("%02d", i),
              {.displayNameId = IDS_FINGER, .libraryName = "vqsimple.dll", .functions = {.connection = "TCPecho"}},
              false);
  }
  StartDaemon();

  const StatusView status;
  ASSERT_EQ(+status->serverCount, 32u);
  EXPECT_STREQ(status->servers[0].displayName, "TCP Echo Server");
  EXPECT_STREQ(status->servers[31].displayName, "Finger Server");
  EXPECT_TRUE(status->servers[0].automatic && !IsStopped(0));
  EXPECT_TRUE(!status->servers[31].automatic && IsStopped(31));
  auto line = TcpConnection::Connect(port);
  EXPECT_TRUE(Echoes(line));
}

TEST_F(Daemon, InteractiveUsersMayOnlyReadTheStatusArea) {
  StartDaemon();
  const win::Handle mapping{OpenFileMappingA(READ_CONTROL, FALSE, kStatusAreaName)};
  ACL* acl = nullptr;
  win::LocalMemory descriptor;
  ASSERT_EQ(GetSecurityInfo(mapping, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &acl, nullptr,
                            descriptor.Put()),
            static_cast<DWORD>(ERROR_SUCCESS));
  ASSERT_TRUE(acl);

  std::map<WELL_KNOWN_SID_TYPE, ACCESS_MASK> granted;
  for (DWORD i = 0; i < acl->AceCount; ++i) {
    void* ace = nullptr;
    ASSERT_TRUE(GetAce(acl, i, &ace));
    const auto& allowed = *static_cast<const ACCESS_ALLOWED_ACE*>(ace);
    ASSERT_EQ(allowed.Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
    auto* sid = const_cast<DWORD*>(&allowed.SidStart);
    for (const auto kind : {WinLocalSystemSid, WinBuiltinAdministratorsSid, WinInteractiveSid})
      if (IsWellKnownSid(sid, kind)) granted[kind] = allowed.Mask;
  }
  EXPECT_EQ(granted.size(), acl->AceCount) << "only the system, administrators and interactive users";
  constexpr ACCESS_MASK kReading = GENERIC_READ | SECTION_QUERY | SECTION_MAP_READ | READ_CONTROL | SYNCHRONIZE;
  ASSERT_TRUE(granted.contains(WinInteractiveSid));
  EXPECT_EQ(granted[WinInteractiveSid] & ~kReading, 0u) << std::hex << granted[WinInteractiveSid];
  EXPECT_NE(granted[WinInteractiveSid] & (GENERIC_READ | SECTION_MAP_READ), 0u);
}

TEST_F(Daemon, AStaleServiceMarkDoesNotMisleadAnOrdinaryStart) {
  const int port = AddListener("echo", "TCPecho");
  // A service that was ended without its stop leaves its mark until the machine restarts.
  win::Owner<HKEY, RegCloseKey> mark;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Vantorel\\NT Service", 0, nullptr, REG_OPTION_VOLATILE,
                            KEY_ALL_ACCESS, nullptr, mark.Put(), nullptr),
            ERROR_SUCCESS);
  const Program daemon = StartDaemon();
  desktop.WaitForWindow({.className = "SERVERTHREAD", .hiddenToo = true});
  auto line = TcpConnection::Connect(port);
  EXPECT_TRUE(Echoes(line));

  desktop.Start("VQINETD.exe", "/u");
  EXPECT_EQ(daemon.WaitForExit(), 0);
  EXPECT_TRUE(line.WaitForClose());
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\Vantorel\\NT Service");
}

TEST_F(Daemon, TheSixtyFifthConnectionIsClosedAndUnloadingEndsTheRest) {
  const int port = AddListener("echo", "TCPecho");
  const Program daemon = StartDaemon();
  std::list<TcpConnection> lines;
  while (lines.size() < 64) ASSERT_TRUE(Echoes(lines.emplace_back(TcpConnection::Connect(port))));
  EXPECT_TRUE(TcpConnection::Connect(port).WaitForClose());
  EXPECT_TRUE(Reported(25025));

  EXPECT_EQ(desktop.Start("VQINETD.exe", "/x").WaitForExit(), 0);
  EXPECT_TRUE(Echoes(lines.front()));
  desktop.Start("VQINETD.exe", "-Unload");
  EXPECT_EQ(daemon.WaitForExit(), 0);
  EXPECT_TRUE(Reported(25003));
}

TEST_F(Daemon, StoppingAndStartingOneServerLeavesAnotherUndisturbed) {
  const int toggled = AddListener("a", "TCPecho");
  const int steady = AddListener("b", "TCPecho");
  StartDaemon();
  auto kept = TcpConnection::Connect(steady);
  // Clients keep coming to the server that goes and comes back, so that it is often stopped with one in hand.
  std::atomic<int> served = 0;
  const std::jthread clients{[&](const std::stop_token& stop) {
    while (!stop.stop_requested())
      if (auto line = TcpConnection::TryConnect(toggled); line && Echoes(*line)) ++served;
  }};
  for (int round = 0; round < 100; ++round) {
    auto line = TcpConnection::Connect(toggled);
    ASSERT_TRUE(Echoes(line));
    if (round != 0) line.Close();
    Ask(kStopServerRequest, 0);
    ASSERT_TRUE(IsStopped(0));
    if (round == 0) {
      ASSERT_FALSE(TcpConnection::TryConnect(toggled));
    }
    auto fresh = TcpConnection::Connect(steady);
    Ask(kStartServerRequest, 0);
    ASSERT_TRUE(!IsStopped(0) && Echoes(fresh) && Echoes(kept));
  }
  EXPECT_GT(served, 0);
  EXPECT_FALSE(Reported(25023)) << "the listener gave up";
}

// The value names sort the oversized record first; a record without a text has an empty display name.
TEST_F(Daemon, ARecordThatCannotBeReadEndsTheReadingAndNoServerIsLoaded) {
  const int port = AddListener("b echo", "TCPecho");
  ServerList().WriteBinary("a oversized", base::ByteVector(2000));
  const Program daemon = StartDaemon();
  EXPECT_EQ(
      +StatusView {} -> serverCount, 0u);
  EXPECT_TRUE(Reported(25010));
  EXPECT_FALSE(TcpConnection::TryConnect(port));

  ServerList().DeleteValue("a oversized");
  desktop.Start("VQINETD.exe", "/u");
  EXPECT_EQ(daemon.WaitForExit(), 0);
  StartDaemon();
  ASSERT_EQ(
      +StatusView {} -> serverCount, 1u);
  EXPECT_STREQ(
      StatusView {} -> servers[0].displayName, "");
  auto line = TcpConnection::Connect(port);
  EXPECT_TRUE(Echoes(line));
}

TEST_F(Daemon, EachFaultIsReportedAndStopsNoOtherServer) {
  const TcpListener busy;
  AddListener("a missing function", "Absent");
  AddListener("b busy port", "TCPecho", Protocol::Tcp, "vqsimple.dll", busy.Port());
  desktop.Folder().Write("planted.dll", "");
  AddListener("c only in the current folder", "TCPecho", Protocol::Tcp, "planted.dll");
  AddListener("d no library", "TCPecho", Protocol::Tcp, desktop.Folder().WindowsPath("planted.dll"));
  const int port = AddListener("e greeter", "ExampleGreet", Protocol::Tcp, ExampleLibrary(), FreePort(), IDS_WEB);
  StartDaemon();

  EXPECT_EQ(TcpConnection::Connect(port).ReceiveToEnd(), "Web Server");
  const StatusView status;
  EXPECT_EQ(+status->serverCount, 4u);
  EXPECT_TRUE(IsStopped(0) && IsStopped(1) && IsStopped(2));
  Ask(kStartServerRequest, 0);
  Ask(kStopServerRequest, -1);
  Ask(kStartTypeRequest, 4);
  for (const int event : {25029, 25031, 25020, 25019, 25016, 25017, 25018}) EXPECT_TRUE(Reported(event)) << event;
}

TEST_F(Daemon, ALibraryServerIsStartedStoppedAndSeenToEnd) {
  AddExampleServer("example", IDS_FINGER);
  AddExampleServer("manual", IDS_WEB, /*automatic=*/false);
  const Program daemon = StartDaemon();
  EXPECT_TRUE(ExampleMark());
  // The manual one was never bound: stopping it touches nothing, not even the same library's other server.
  Ask(kStopServerRequest, 1);
  EXPECT_TRUE(IsStopped(1) && ExampleMark());
  EXPECT_FALSE(Reported(25017));
  Ask(kStopServerRequest, 0);
  Ask(kStopServerRequest, 0);
  EXPECT_TRUE(IsStopped(0) && !ExampleMark());

  Ask(kStartServerRequest, 0);
  SetEvent(ExampleMark());
  EXPECT_FALSE(IsStopped(0));
  Ask(kRefreshRequest, 0);
  EXPECT_TRUE(IsStopped(0));

  Ask(kStartTypeRequest, 0, 2);
  EXPECT_EQ(desktop.ReadRegistry("HKLM\\Software\\Vantorel\\Server Manager\\Startup Type", "Finger Server"),
            std::string(1, '\0'));
  StatusView{}.Post(WM_CLOSE);
  EXPECT_EQ(daemon.WaitForExit(), 0);
}

TEST_F(Daemon, RunsAsAServiceAndReportsAFailedStart) {
  const int port = AddListener("echo", "TCPecho");
  ASSERT_TRUE(InstallService(ToWindowsPath(DistPath("VQINETD.exe")), false));
  EXPECT_TRUE(SetServiceAutomatic(true) && IsServiceAutomatic());
  const win::ServiceHandle manager{OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT)};
  const win::ServiceHandle service{OpenServiceA(manager, kServiceName, SERVICE_ALL_ACCESS)};
  SERVICE_STATUS status{};
  const auto waitForState = [&](DWORD state) {
    WaitFor([&] { return QueryServiceStatus(service, &status) && status.dwCurrentState == state; },
            "the service's state");
  };

  ASSERT_TRUE(StartInstalledService());
  waitForState(SERVICE_RUNNING);
  ControlService(service, SERVICE_CONTROL_PAUSE, &status);
  waitForState(SERVICE_PAUSED);
  SERVICE_STATUS answer{};
  EXPECT_TRUE(ControlService(service, SERVICE_CONTROL_INTERROGATE, &answer));
  EXPECT_EQ(answer.dwCurrentState, static_cast<DWORD>(SERVICE_PAUSED));
  auto line = TcpConnection::Connect(port);
  EXPECT_TRUE(Echoes(line));
  StopInstalledService();
  waitForState(SERVICE_STOPPED);
  EXPECT_EQ(status.dwWin32ExitCode, 0u);
  EXPECT_TRUE(line.WaitForClose());
  EXPECT_FALSE(win::RegistryKey::Open(HKEY_LOCAL_MACHINE, "Software\\Vantorel\\NT Service"));

  StartDaemon();
  StartInstalledService();
  WaitFor([] { return Reported(25011); });
  waitForState(SERVICE_STOPPED);
  EXPECT_NE(status.dwWin32ExitCode, 0u);
  EXPECT_TRUE(RemoveService(kServiceName));
}

TEST_F(Daemon, AServicePathWithABlankIsQuotedOnce) {
  const auto storedPath = [] {
    struct {
      QUERY_SERVICE_CONFIGA fields;
      char texts[4096];
    } configuration{};
    DWORD needed = 0;
    const win::ServiceHandle manager{OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT)};
    const win::ServiceHandle service{OpenServiceA(manager, kServiceName, SERVICE_QUERY_CONFIG)};
    QueryServiceConfigA(service, &configuration.fields, sizeof configuration, &needed);
    return std::string{configuration.fields.lpBinaryPathName ? configuration.fields.lpBinaryPathName : ""};
  };
  ASSERT_TRUE(InstallService("C:\\Program Files\\Suite\\VQINETD.exe", false));
  EXPECT_TRUE(IsServiceInstalled() && !IsServiceAutomatic());
  EXPECT_EQ(storedPath(), "\"C:\\Program Files\\Suite\\VQINETD.exe\"");
  for (const char* path : {"\"C:\\Other Place\\VQINETD.exe\"", "C:\\Suite\\VQINETD.exe"}) {
    EXPECT_TRUE(SetServicePath(path));
    EXPECT_EQ(storedPath(), path);
  }
  EXPECT_TRUE(RemoveService(kServiceName));
  EXPECT_FALSE(IsServiceInstalled());
}

TEST_F(Daemon, TheTrayOpensTheManagerWhichControlsTheServers) {
  AddExampleServer("example", IDS_FINGER);
  const Program daemon = StartDaemon();
  desktop.WaitForWindow({.className = "SERVERMANAGER", .hiddenToo = true}).Command(IDM_OPEN_MANAGER);
  const Window manager = desktop.WaitForDialog("Vantorel Server Manager");
  const auto shows = [&](const char* row) { return manager.Item(IDC_SERVERS).Items().at(0).starts_with(row); };
  EXPECT_TRUE(shows("Finger Server\tRunning\tAutomatic"));

  manager.Item(IDC_STOP).Click();
  manager.Item(IDC_AUTOMATIC).SetChecked(false);
  WaitFor([&] { return shows("Finger Server\tStopped\tManual"); });
  manager.Item(IDC_CONFIGURE).Click();
  EXPECT_EQ(desktop.AnswerMessageBox(), "There is nothing to configure.");
  manager.Item(IDC_STOP_DAEMON).Click();
  EXPECT_EQ(daemon.WaitForExit(), 0);
}

// The icon's double click opens the manager; a log-off takes the icon away, and the daemon serves on.
TEST_F(Daemon, TheTrayIconOpensTheManagerAndALogOffLeavesTheDaemonRunning) {
  constexpr unsigned kTrayNotification = 8989;
  constexpr int kTrayIcon = 1;
  const int port = AddListener("echo", "TCPecho");
  const Program daemon = StartDaemon();
  const Window main = desktop.WaitForWindow({.className = "SERVERMANAGER", .hiddenToo = true});
  main.Post(kTrayNotification, kTrayIcon, WM_LBUTTONDBLCLK);
  const Window manager = desktop.WaitForDialog("Vantorel Server Manager");
  manager.Close();
  manager.WaitUntilGone();

  main.Send(WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
  auto line = TcpConnection::Connect(port);
  EXPECT_TRUE(Echoes(line));
  desktop.Start("VQINETD.exe", "/U");
  EXPECT_EQ(daemon.WaitForExit(), 0);
}

TEST_F(Daemon, RegistryValuesAreReadLenientlyAndFallBackToTheDefaultUser) {
  for (const auto& [text, value] : {std::pair{"TRUE", true}, {"false", false}}) {
    WriteSuiteText(Root::User, "Test", "flag", text);
    EXPECT_EQ(ReadSuiteBool(Root::User, "Test", "flag", !value), value);
  }
  WriteSuiteText(Root::User, "Test", "flag", "yes");
  EXPECT_FALSE(ReadSuiteBool(Root::User, "Test", "flag", false));
  EXPECT_EQ(ListSuiteValueNames(Root::User, "Test"), std::vector<std::string>{"flag"});

  win::RegistryKey::Create(HKEY_USERS, ".Default\\Software\\Vantorel\\Test").WriteNumber("number", 7);
  WriteSuiteNumber(Root::User, "Test", "number", 8);
  EXPECT_EQ(ReadSuiteNumber(Root::User, "Test", "number", 0), 8u);
  EXPECT_TRUE(DeleteSuiteKey(Root::User, "Test"));
  EXPECT_EQ(ReadSuiteNumber(Root::User, "Test", "number", 0), 7u);
  EXPECT_EQ(ReadSuiteNumber(Root::Machine, "Test", "number", 0), 0u);
}

}  // namespace
}  // namespace inetd
