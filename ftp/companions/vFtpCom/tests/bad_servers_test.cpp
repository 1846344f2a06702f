// A server that stalls, lies or breaks off gives an error and damages nothing.
#include "base/win/files.h"
#include "ftp/companions/vFtpCom/tests/engine_fixture.h"

namespace ftp {
namespace {

// Each test starts with target/f as the one local file and with target as the engine's local
// directory. The checks in TearDown then cover all tests: the file must keep its content, and no
// other file may be left in the temporary folder.
class BadServerTest : public testing::Test {
 protected:
  void SetUp() override {
    local.Write("target/f", "precious");
    ftp.shell->SetLocalDirectory(local.WindowsPath("target").c_str());
  }
  void TearDown() override {
    // Windows does not remove a directory that is a process's current one, so the process steps
    // out before the temporary folder goes.
    SetCurrentDirectoryA("C:\\");
    EXPECT_EQ(local.Read("target/f"), "precious");
    EXPECT_EQ(testing::RunCommand("find " + local.Path() + " -type f | wc -l").output, "1\n");
  }

  // The order of these members matters. The apartment must exist before the engine is created and
  // must outlast it, and the reference to the folder needs the desktop to be there first.
  com::Apartment apartment;
  testing::Desktop desktop;
  const testing::TempFolder& local = desktop.Folder();
  EngineDriver ftp;
};

// Sends a part of the file and then leaves the data connection open until the client closes it.
// The final reply comes after that, so the client finds the end of this transfer on the control
// connection.
void Stall(ScriptedServer& server) {
  auto data = server.OpenData();
  data.Send("half");
  if (data.WaitForClose()) server.Say("426 Aborted");
}

TEST_F(BadServerTest, DownloadsFail) {
  const struct {
    ScriptedServer::Handler retrieve;
    const char* error;
    // Whether the session outlives the failure. A transfer that got its final reply can be
    // followed by other commands; a missing or endless reply, or a 421, ends the session.
    bool staysConnected;
  } cases[] = {
      {[](ScriptedServer&) {}, "in time", false},
      {Stall, "in time", true},
      {[](ScriptedServer& s) { s.OpenData().Send("half"), s.Say("426 Cut"); }, "426 Cut", true},
      {[](ScriptedServer& s) { s.OpenData("150 Go (9 bytes)").Send("half"), s.Say("226 Done"); }, "only a part", true},
      {[](ScriptedServer& s) { s.Say("421 Closing"); }, "421", false},
      {[](ScriptedServer& s) {
         // "150-" opens a reply of many lines that is never closed. The loop ends when Say fails,
         // which is when the client has hung up.
         while (s.Say("150-" + std::string(4000, 'x'))) {
         }
       },
       "endless", false},
  };
  IfExists mode = IfExists::Append;
  for (const auto& row : cases) {
    ScriptedServer server{{{"RETR", row.retrieve}}};
    CFtpSite site = server.Site();
    site.sessionTimeout = 1;
    ASSERT_EQ(ftp.Connect(site), S_OK);
    // Switches before each row: the first runs with Overwrite, the second with Append, and so on.
    // In both modes a failed download must leave "precious" as it was.
    ftp.engine->SetIfExistsMode(mode = mode == IfExists::Append ? IfExists::Overwrite : IfExists::Append);
    EXPECT_EQ(ftp.Run("get f"), E_FAIL);
    const std::string errors = ftp.Errors();
    EXPECT_NE(errors.find(row.error), errors.npos) << errors;
    EXPECT_EQ(HasState(ftp.engine.Get(), kStateConnected), row.staysConnected) << row.error;
    ftp.engine->Disconnect();
  }
  // One event for each row, also where the engine had dropped the connection before Disconnect was
  // called.
  EXPECT_EQ(ftp.events->counts[EngineEvent::Disconnected], std::size(cases));
}

// The count of files in TearDown shows that neither stays behind.
TEST_F(BadServerTest, ABrokenDownloadLeavesNoNewFile) {
  // The plus turns the lambda into a plain function pointer, so that both elements of the list
  // have the same type.
  for (const auto retrieve : {Stall, +[](ScriptedServer& s) { s.OpenData().Send("half"), s.Say("426 Cut"); }}) {
    ScriptedServer server{{{"RETR", retrieve}}};
    CFtpSite site = server.Site();
    site.sessionTimeout = 1;
    ASSERT_EQ(ftp.Connect(site), S_OK);
    EXPECT_EQ(ftp.Run("get f " + local.WindowsPath("target\\new")), E_FAIL);
    EXPECT_FALSE(win::FileExists(local.WindowsPath("target\\new")));
    ftp.engine->Disconnect();
  }
}

// The server ends the data connection half way and reports success; the size that it gave before, in
// its listing or its answer to SIZE, shows the lie. Overwriting is allowed, and the file stays.
TEST_F(BadServerTest, AShortDownloadThatTheServerCallsCompleteFails) {
  const auto half = [](ScriptedServer& s) { s.OpenData().Send(std::string(5000, 'h')), s.Say("226 Done"); };
  const auto dropOnTarget = [&](EngineDriver& driver) {
    // The file is taken from the site's folder as a data object and handed to the drop handler, so
    // this route runs without a command line.
    const auto data = UiObjectOf<IDataObject>(driver.Folder().Get(), "f");
    com::Ptr<IFtpDropHandler> dropper;
    CoCreateInstance(kDropHandlerClassId, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IFtpDropHandler), dropper.PutVoid());
    const CItemIdList target{PathToItemIdList(local.WindowsPath("target")).get()};
    return dropper->DropData(data.Get(), DesktopFolder().Get(), target, nullptr, driver.engine.Get());
  };
  // Where SIZE answers, the listing gives a wrong 10, and the error must still say 10000: the
  // answer to SIZE wins. In the mget row SIZE is refused, which leaves the listing as the source.
  const struct {
    const char* route;
    const char* listedSize;
    const char* sizeReply;
    std::function<HRESULT(EngineDriver&)> download;
  } cases[] = {
      {"get, told by SIZE", "10", "213 10000", [](EngineDriver& d) { return d.Run("get f"); }},
      {"mget, told by the listing", "10000", "502 Unknown", [](EngineDriver& d) { return d.Run("mget f"); }},
      {"a drop from the site's folder, told by SIZE", "10", "213 10000", dropOnTarget},
  };
  for (const auto& row : cases) {
    const std::string listing = std::string{"-rw-r--r-- 1 a b "} + row.listedSize + " Jan 1 2000 f\r\n";
    ScriptedServer server{{{"LIST", [&](ScriptedServer& s) { s.SendData(listing); }},
                           {"SIZE", [&](ScriptedServer& s) { s.Say(row.sizeReply); }},
                           {"RETR", half}}};
    ASSERT_EQ(ftp.Connect(server.Site()), S_OK);
    ftp.engine->SetIfExistsMode(IfExists::Overwrite);
    EXPECT_EQ(row.download(ftp), E_FAIL) << row.route;
    const std::string errors = ftp.Errors();
    EXPECT_NE(errors.find("only a part of the file: 5000 of 10000 bytes"), errors.npos) << row.route << ": " << errors;
    EXPECT_EQ(ftp.events->texts[EngineEvent::Progress].find("Received"), std::string::npos) << row.route;
    // Shows that the failure came from the transfer and not from a check before it.
    EXPECT_NE(server.Commands().find("RETR f"), std::string::npos) << row.route;
    ftp.engine->Disconnect();
  }
}

TEST_F(BadServerTest, ListedNamesNeverLeaveTheTargetFolder) {
  // Each name would lead out of the target if it were joined to it. Windows drops trailing spaces
  // from a name, so ".. " can become the parent.
  for (const std::string name : {"..\\x", "../x", "C:\\x", ".. "}) {
    ScriptedServer server{
        {{"LIST", [&](ScriptedServer& s) { s.SendData("-rw-r--r-- 1 a b 1 Jan 1 2000 " + name + "\r\n"); }},
         {"RETR", [](ScriptedServer& s) { s.SendData("x"); }}}};
    ftp.Connect(server.Site());
    EXPECT_EQ(ftp.Run("getdir d"), E_FAIL) << name;
    EXPECT_NE(ftp.Errors().find(name), std::string::npos);
    ftp.engine->Disconnect();
  }
}

TEST_F(BadServerTest, AFileIsSeenInAListingThatNoParserReads) {
  // The names that NLST gives, and whether the upload must go out. With "f" listed the file exists
  // and Skip makes the command succeed without STOR; with "g" it is sent.
  for (const auto& [names, sent] : {std::pair{"f\r\n", false}, {"g\r\n", true}}) {
    ScriptedServer server{{
        {"LIST", [](ScriptedServer& s) { s.SendData("?? a line of no known style\r\n"); }},
        {"NLST", [&](ScriptedServer& s) { s.SendData(names); }},
        {"SIZE", [](ScriptedServer& s) { s.Say("502 Unknown"); }},
        {"STOR",
         [](ScriptedServer& s) { s.Say(s.OpenData().ReceiveToEnd() == "precious" ? "226 Done" : "451 Short"); }},
    }};
    ASSERT_EQ(ftp.Connect(server.Site()), S_OK);
    ftp.engine->SetIfExistsMode(IfExists::Skip);
    EXPECT_EQ(ftp.Run("put f"), S_OK) << ftp.Errors();
    EXPECT_EQ(server.Commands().find("STOR") != std::string::npos, sent) << server.Commands();
    ftp.engine->Disconnect();
  }
}

// A listing that fails for the moment, as when the data connection cannot be made, is asked for again:
// only a server that refuses "-a" itself is listed without hidden files.
TEST_F(BadServerTest, HiddenFilesAreGivenUpOnlyWhenTheServerRefusesThem) {
  const struct {
    const char* refusal;
    // 99 is more than the two listings can use up, so that row refuses "-a" for good.
    int refusals;
    const char* names;
    // After one passing failure, the first listing asks twice and the second once, which makes 3.
    // After the 501 the first listing falls back to a plain LIST and the second does not try "-a"
    // again, which makes 1.
    size_t asked;  // listings with "-a"
  } cases[] = {
      {"425 Cannot open data connection.", 1, ".hidden|g|", 3},
      {"426 Connection closed; transfer aborted.", 1, ".hidden|g|", 3},
      {"501 Unknown option -a.", 99, "g|", 1},
  };
  for (const auto& [refusal, refusals, names, asked] : cases) {
    int left = refusals;
    ScriptedServer server{{
        {"SYST", [](ScriptedServer& s) { s.Say("215 UNIX Type: L8"); }},
        {"LIST",
         [&](ScriptedServer& s) {
           // The command being answered is already in the record, because the server stores each
           // line before it calls the handler.
           const bool all = s.Commands().ends_with("LIST -a|");
           // OpenData also accepts the client's data connection and drops it at once. Left
           // waiting, it would be taken for the connection of the next listing.
           if (all && left-- > 0) return void(s.OpenData(refusal));
           s.SendData(std::string{all ? "-rw-r--r-- 1 a b 1 Jan 1 2000 .hidden\r\n" : ""} +
                      "-rw-r--r-- 1 a b 1 Jan 1 2000 g\r\n");
         }},
    }};
    ASSERT_EQ(ftp.Connect(server.Site()), S_OK);
    for (int listing = 0; listing < 2; ++listing) EXPECT_EQ(NamesIn(ftp.Folder().Get()), names) << refusal;
    const std::string commands = server.Commands();
    size_t count = 0;
    for (size_t at = commands.find("LIST -a|"); at != commands.npos; at = commands.find("LIST -a|", at + 1)) ++count;
    EXPECT_EQ(count, asked) << commands;
    ftp.engine->Disconnect();
  }
}

TEST_F(BadServerTest, TheProgressWindowStopsAStalledTransfer) {
  ScriptedServer server{{{"RETR", Stall}}};
  ftp.Connect(server.Site());
  HRESULT nested = S_OK;
  ftp.events->onEvent = [&](EngineEvent event) {
    // Calls back into the engine while the transfer is still running, which must be refused and
    // not start a second operation.
    if (event == EngineEvent::Reply) nested = ftp.shell->GoToParent();
  };
  const auto stop = [] {
    const auto progress = testing::Desktop::WaitForDialog("FTP Progress");
    progress.Child({.text = "Receiving f"});
    progress.Item(IDCANCEL).Click();
  };
  EXPECT_EQ(WithUser([&] { return ftp.Run("get f"); }, stop), kEngineCancelled);
  EXPECT_EQ(nested, kEngineBusy);
  // The session is still usable after the cancel: NOOP gets its own reply and not the rest of the
  // stopped transfer.
  EXPECT_EQ(ftp.Run("quote NOOP"), S_OK);
}

// A line that arrives while a transfer runs is refused aloud, to the command window and the log only.
TEST_F(BadServerTest, ALineTypedDuringATransferIsRefusedAloud) {
  ScriptedServer server{{{"RETR", Stall}}};
  ftp.Connect(server.Site());
  std::optional<HRESULT> nested;
  ftp.events->onEvent = [&](EngineEvent event) {
    // The optional limits this to the first reply, so one line is tried however many replies
    // follow.
    if (event == EngineEvent::Reply && !nested) nested = ftp.Run("cd elsewhere", CommandSource::CommandWindow);
  };
  const auto stop = [] {
    const auto progress = testing::Desktop::WaitForDialog("FTP Progress");
    progress.Item(IDCANCEL).Click();
  };
  const int sent = ftp.events->counts[EngineEvent::Command];
  EXPECT_EQ(WithUser([&] { return ftp.Run("get f"); }, stop), kEngineCancelled);
  EXPECT_EQ(nested, kEngineBusy);
  const std::string errors = ftp.Errors();
  EXPECT_NE(errors.find("The command was not run: another one is still running."), std::string::npos) << errors;
  EXPECT_EQ(ftp.events->counts[EngineEvent::Command], sent + 1) << "only the transfer was sent";
}

// A server that takes the connection and says nothing is given up after the connect time-out.
TEST_F(BadServerTest, ASilentServerTimesOut) {
  // The system completes connections to a listening port even if nobody accepts them. The client
  // therefore connects and then waits in vain for the greeting.
  const testing::TcpListener silent;
  CFtpSite site = LoopbackSite(silent.Port());
  site.connectTimeout = 1;
  EXPECT_EQ(ftp.Connect(site), E_FAIL);
  EXPECT_NE(ftp.Errors().find("in time"), std::string::npos);
  EXPECT_FALSE(HasState(ftp.engine.Get(), kStateConnected));
  EXPECT_EQ(ftp.events->counts[EngineEvent::Connected], 0);
}

// The time-out of a session counts from the last byte that arrived, so a slow transfer is not cut.
TEST_F(BadServerTest, ASlowServerIsWaitedFor) {
  std::string sent;
  // Eight blocks of 1000 bytes, from "a" to "h", so that a lost or misplaced block shows in the
  // comparison.
  for (int i = 0; i < 8; ++i) sent += std::string(1000, static_cast<char>('a' + i));
  ScriptedServer server{{{"RETR", [&](ScriptedServer& s) {
                            auto data = s.OpenData();
                            for (size_t i = 0; i < sent.size(); i += 1000) {
                              // The eight pauses add up to 2.4 seconds, more than the time-out of
                              // one second, while each pause alone stays well below it.
                              std::this_thread::sleep_for(std::chrono::milliseconds{300});
                              data.Send(sent.substr(i, 1000));
                            }
                            // The end of the data connection marks the end of the file, so it must
                            // close before the reply that reports success.
                            data.Close();
                            s.Say("226 Done");
                          }}}};
  CFtpSite site = server.Site();
  site.sessionTimeout = 1;
  ASSERT_EQ(ftp.Connect(site), S_OK);
  EXPECT_EQ(ftp.Run("get slow"), S_OK) << ftp.Errors();
  EXPECT_EQ(local.Read("target/slow"), sent);
  // TearDown accepts no file besides target/f.
  DeleteFileA(local.WindowsPath("target\\slow").c_str());
}

TEST_F(BadServerTest, NobodyListens) {
  // Nothing listens on this port, so the system refuses at once and no time-out is involved. No
  // session came about, so no Disconnected event may follow.
  EXPECT_EQ(ftp.Connect(LoopbackSite(testing::FreePort())), E_FAIL);
  EXPECT_NE(ftp.Errors().find("refused"), std::string::npos);
  EXPECT_EQ(ftp.events->counts[EngineEvent::Disconnected], 0);
}

}  // namespace
}  // namespace ftp
