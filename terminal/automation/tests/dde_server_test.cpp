#include <windows.h>

#include <dde.h>
#include <ddeml.h>

#include <cstring>
#include <optional>
#include <string>

#include "terminal/testing/terminal_test.h"
#include "testing/tcp.h"

namespace terminal::automation {
namespace {

constexpr DWORD kTimeoutMs = 5000;

// A client of the Windows DDE management library, as other programs use it.
class DdemlClient {
 public:
  DdemlClient() {
    DdeInitializeA(&instance_, Callback, APPCMD_CLIENTONLY, 0);
    self_ = this;
  }
  ~DdemlClient() {
    if (conversation_) DdeDisconnect(conversation_);
    DdeUninitialize(instance_);
    self_ = nullptr;
  }

  bool Connect(const char* service, const char* topic) {
    const HSZ serviceName = Name(service);
    const HSZ topicName = Name(topic);
    conversation_ = DdeConnect(instance_, serviceName, topicName, nullptr);
    DdeFreeStringHandle(instance_, serviceName);
    DdeFreeStringHandle(instance_, topicName);
    return conversation_ != nullptr;
  }

  std::optional<std::string> Request(const char* item) { return Transact(item, XTYP_REQUEST); }
  // The window of the server that holds the other end of the conversation.
  HWND Partner() const {
    CONVINFO info{.cb = sizeof info};
    return DdeQueryConvInfo(conversation_, QID_SYNC, &info) ? info.hwndPartner : nullptr;
  }
  bool Advise(const char* item) { return Transact(item, XTYP_ADVSTART).has_value(); }

  bool Poke(const char* item, const std::string& text) {
    const HSZ itemName = Name(item);
    DWORD result = 0;
    const HDDEDATA answer = DdeClientTransaction(reinterpret_cast<LPBYTE>(const_cast<char*>(text.c_str())),
                                                 static_cast<DWORD>(text.size() + 1), conversation_, itemName, CF_TEXT,
                                                 XTYP_POKE, kTimeoutMs, &result);
    DdeFreeStringHandle(instance_, itemName);
    return answer != nullptr;
  }

  bool Execute(const std::string& commands) {
    DWORD result = 0;
    const HDDEDATA answer = DdeClientTransaction(reinterpret_cast<LPBYTE>(const_cast<char*>(commands.c_str())),
                                                 static_cast<DWORD>(commands.size() + 1), conversation_, nullptr, 0,
                                                 XTYP_EXECUTE, kTimeoutMs, &result);
    return answer != nullptr;
  }

  // Pumps messages until a hot link has brought data.
  std::string WaitForAdvise() {
    advised_.reset();
    WaitFor(
        [&] {
          MSG message;
          while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
          return advised_.has_value();
        },
        "data on the hot link");
    return *advised_;
  }

 private:
  HSZ Name(const char* text) const { return DdeCreateStringHandleA(instance_, text, CP_WINANSI); }

  std::optional<std::string> Transact(const char* item, UINT type) {
    const HSZ itemName = Name(item);
    DWORD result = 0;
    const HDDEDATA answer =
        DdeClientTransaction(nullptr, 0, conversation_, itemName, CF_TEXT, type, kTimeoutMs, &result);
    DdeFreeStringHandle(instance_, itemName);
    if (!answer) return std::nullopt;
    if (type != XTYP_REQUEST) return std::string{};
    const std::string text = Text(answer);
    DdeFreeDataHandle(answer);
    return text;
  }

  static std::string Text(HDDEDATA data) {
    const DWORD size = DdeGetData(data, nullptr, 0, 0);
    std::string text(size, '\0');
    DdeGetData(data, reinterpret_cast<LPBYTE>(text.data()), size, 0);
    return text.substr(0, text.find('\0'));
  }

  static HDDEDATA CALLBACK Callback(UINT type, UINT, HCONV, HSZ, HSZ, HDDEDATA data, ULONG_PTR, ULONG_PTR) {
    if (type == XTYP_ADVDATA && self_) {
      self_->advised_ = Text(data);
      return reinterpret_cast<HDDEDATA>(DDE_FACK);
    }
    return nullptr;
  }

  static inline DdemlClient* self_ = nullptr;
  DWORD instance_ = 0;
  HCONV conversation_ = nullptr;
  std::optional<std::string> advised_;
};

// A server of the Windows DDE management library with one topic and one item that it sends on change.
class DdemlServer {
 public:
  static constexpr char kService[] = "SEAMPEER";
  static constexpr char kTopic[] = "Clock";
  static constexpr char kItem[] = "Time";

  DdemlServer() {
    self_ = this;
    DdeInitializeA(&instance_, Callback, APPCLASS_STANDARD | CBF_SKIP_REGISTRATIONS | CBF_SKIP_UNREGISTRATIONS, 0);
    service_ = DdeCreateStringHandleA(instance_, kService, CP_WINANSI);
    topic_ = DdeCreateStringHandleA(instance_, kTopic, CP_WINANSI);
    item_ = DdeCreateStringHandleA(instance_, kItem, CP_WINANSI);
    DdeNameService(instance_, service_, nullptr, DNS_REGISTER);
  }
  ~DdemlServer() {
    DdeNameService(instance_, service_, nullptr, DNS_UNREGISTER);
    for (const HSZ name : {service_, topic_, item_}) DdeFreeStringHandle(instance_, name);
    DdeUninitialize(instance_);
    self_ = nullptr;
  }

  bool Linked() const { return linked_; }
  void Send(const std::string& value) {
    value_ = value;
    DdePostAdvise(instance_, topic_, item_);
  }

 private:
  static HDDEDATA CALLBACK Callback(UINT type, UINT format, HCONV, HSZ topic, HSZ item, HDDEDATA, ULONG_PTR,
                                    ULONG_PTR) {
    DdemlServer& self = *self_;
    const bool ours = DdeCmpStringHandles(topic, self.topic_) == 0;
    switch (type) {
      case XTYP_CONNECT:
        return reinterpret_cast<HDDEDATA>(static_cast<UINT_PTR>(ours));
      case XTYP_ADVSTART:
        self.linked_ = ours && DdeCmpStringHandles(item, self.item_) == 0 && format == CF_TEXT;
        return reinterpret_cast<HDDEDATA>(static_cast<UINT_PTR>(self.linked_));
      case XTYP_ADVSTOP:
        self.linked_ = false;
        return nullptr;
      case XTYP_ADVREQ:
        return DdeCreateDataHandle(self.instance_, reinterpret_cast<LPBYTE>(const_cast<char*>(self.value_.c_str())),
                                   static_cast<DWORD>(self.value_.size() + 1), 0, self.item_, CF_TEXT, 0);
      default:
        return nullptr;
    }
  }

  static inline DdemlServer* self_ = nullptr;
  DWORD instance_ = 0;
  HSZ service_ = nullptr;
  HSZ topic_ = nullptr;
  HSZ item_ = nullptr;
  bool linked_ = false;
  std::string value_;
};

// A server that speaks the DDE messages itself, so that a test sees what the terminal's client sends and can leave
// a message unanswered. It serves one topic and never answers a terminate.
class RawDdePeer {
 public:
  static constexpr char kService[] = "RAWPEER";
  static constexpr char kTopic[] = "Raw";

  RawDdePeer() {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "RawDdePeer";
    RegisterClassA(&windowClass);
    window_ = CreateWindowExA(0, windowClass.lpszClassName, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                              windowClass.hInstance, nullptr);
    SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~RawDdePeer() { DestroyWindow(window_); }

  bool Terminated() const { return terminated_; }
  const std::string& Poked() const { return poked_; }

 private:
  static std::string Name(ATOM atom) {
    char text[256] = "";
    return std::string(text, atom ? GlobalGetAtomNameA(atom, text, sizeof text) : 0);
  }

  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND client = reinterpret_cast<HWND>(wParam);
    switch (message) {
      case WM_DDE_INITIATE:
        if ((!LOWORD(lParam) || Name(LOWORD(lParam)) == kService) &&
            (!HIWORD(lParam) || Name(HIWORD(lParam)) == kTopic))
          SendMessageA(client, WM_DDE_ACK, reinterpret_cast<WPARAM>(window_),
                       MAKELPARAM(GlobalAddAtomA(kService), GlobalAddAtomA(kTopic)));
        return 0;
      case WM_DDE_POKE: {
        UINT_PTR data = 0;
        UINT_PTR item = 0;
        UnpackDDElParam(message, lParam, &data, &item);
        FreeDDElParam(message, lParam);
        const HGLOBAL block = reinterpret_cast<HGLOBAL>(data);
        if (const auto* bytes = static_cast<const char*>(GlobalLock(block))) {
          constexpr size_t kTextOffset = 4;  // after the flags and the format
          poked_.assign(bytes + kTextOffset, strnlen(bytes + kTextOffset, GlobalSize(block) - kTextOffset));
          GlobalUnlock(block);
        }
        GlobalFree(block);
        PostMessageA(client, WM_DDE_ACK, reinterpret_cast<WPARAM>(window_), PackDDElParam(WM_DDE_ACK, 0x8000, item));
        return 0;
      }
      case WM_DDE_TERMINATE:
        terminated_ = true;  // and left unanswered
        return 0;
      default:
        return DefWindowProcA(window_, message, wParam, lParam);
    }
  }

  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<RawDdePeer*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    return self ? self->Handle(message, wParam, lParam) : DefWindowProcA(window, message, wParam, lParam);
  }

  HWND window_ = nullptr;
  bool terminated_ = false;
  std::string poked_;
};

// Lets the partners of this thread answer while a condition is awaited.
template <class Condition>
void PumpUntil(Condition condition, const char* what) {
  WaitFor(
      [&] {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
        return condition();
      },
      what);
}

class DdeServerTest : public TerminalTest {};

TEST_F(DdeServerTest, TheSystemTopicDescribesTheServer) {
  [[maybe_unused]] const TerminalProgram terminal = Start();
  DdemlClient client;
  ASSERT_TRUE(client.Connect("kesta", "System"));
  EXPECT_EQ(client.Request("Topics"), "System\tYCL\tSettings");
  EXPECT_EQ(client.Request("SysItems"),
            "SysItems\tTopics\tFormats\tStatus\tStatusValue\tExecuteStatus\tExecuteStatusValue\tAppStatus\t"
            "AppStatusValue");
  EXPECT_EQ(client.Request("Formats"), "TEXT");
  EXPECT_EQ(client.Request("AppStatusValue"), "0");
  EXPECT_FALSE(client.Request("Error-Code"));
}

TEST_F(DdeServerTest, AHotLinkSeesEachNewStatus) {
  [[maybe_unused]] const TerminalProgram terminal = Start();
  DdemlClient client;
  ASSERT_TRUE(client.Connect("KESTA", "System"));
  ASSERT_TRUE(client.Advise("StatusValue"));
  EXPECT_FALSE(client.Request("NoSuchItem"));
  EXPECT_EQ(client.WaitForAdvise(), "212");
  EXPECT_EQ(client.Request("StatusValue"), "212");
}

TEST_F(DdeServerTest, SettingsAreReadByTheirKeywords) {
  [[maybe_unused]] const TerminalProgram terminal = Start();
  DdemlClient client;
  ASSERT_TRUE(client.Connect("KESTA", "Settings"));
  EXPECT_EQ(client.Request("spaces-per-tab"), "8");
  EXPECT_EQ(client.Request("DDE-SERVER-NAME"), "KESTA");
  EXPECT_FALSE(client.Request("NO-SUCH-SETTING"));
}

TEST_F(DdeServerTest, MalformedCommandStringsAreRefused) {
  [[maybe_unused]] const TerminalProgram terminal = Start();
  DdemlClient status;
  ASSERT_TRUE(status.Connect("KESTA", "System"));
  DdemlClient commands;
  ASSERT_TRUE(commands.Connect("KESTA", "YCL"));
  EXPECT_FALSE(commands.Execute("[A] [B]"));
  EXPECT_EQ(status.Request("ExecuteStatusValue"), "215");
  EXPECT_FALSE(commands.Execute("[" + std::string(159, 'x') + "]"));
  EXPECT_EQ(status.Request("ExecuteStatusValue"), "215");
}

TEST_F(DdeServerTest, StringVariablesAreItemsWithHotLinks) {
  [[maybe_unused]] const TerminalProgram terminal = Start();
  DdemlClient client;
  ASSERT_TRUE(client.Connect("KESTA", "YCL"));
  ASSERT_TRUE(client.Advise("V1"));
  ASSERT_TRUE(client.Execute("[LET V1=\"x\"]"));
  EXPECT_EQ(client.WaitForAdvise(), "x");
  EXPECT_EQ(client.Request("v1"), "x");
  EXPECT_EQ(client.Request("V2"), "");
  EXPECT_FALSE(client.Request("V10"));  // ten variables by default
  EXPECT_FALSE(client.Request("V-1"));
  EXPECT_FALSE(client.Advise("V-1"));

  // A refused poke shows in the status, since the library reports every acknowledged poke as done.
  DdemlClient status;
  ASSERT_TRUE(status.Connect("KESTA", "System"));
  ASSERT_TRUE(client.Poke("V2", "poked"));
  EXPECT_EQ(client.Request("V2"), "poked");
  EXPECT_EQ(status.Request("StatusValue"), "0");
  client.Poke("W2", "poked");
  EXPECT_EQ(status.Request("StatusValue"), "212");
  client.Poke("V3", std::string(81, 'p'));  // longer than a variable holds
  EXPECT_EQ(status.Request("StatusValue"), "212");
  EXPECT_EQ(client.Request("V3"), "");
}

TEST_F(DdeServerTest, ErrorCodeIsTheResultOfTheLastStatement) {
  [[maybe_unused]] const TerminalProgram terminal = Start();
  DdemlClient client;
  ASSERT_TRUE(client.Connect("KESTA", "YCL"));
  ASSERT_TRUE(client.Execute("[SET DISABLE-MESSAGES YES][LET]"));
  EXPECT_EQ(client.Request("Error-Code"), "161");  // a syntax error
}

TEST_F(DdeServerTest, OnlyThePartnerEndsAConversation) {
  [[maybe_unused]] const TerminalProgram terminal = Start();
  DdemlClient client;
  ASSERT_TRUE(client.Connect("KESTA", "YCL"));
  const HWND server = client.Partner();
  ASSERT_TRUE(server);
  const HWND stranger = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(PostMessageA(server, WM_DDE_TERMINATE, reinterpret_cast<WPARAM>(stranger), 0));
  EXPECT_EQ(client.Request("V1"), "");
  DestroyWindow(stranger);
}

TEST_F(DdeServerTest, ScriptsHoldHotLinksOnOtherServers) {
  [[maybe_unused]] const TerminalProgram terminal = Start();
  DdemlServer peer;
  DdemlClient client;
  ASSERT_TRUE(client.Connect("KESTA", "YCL"));
  ASSERT_TRUE(client.Execute(std::string("[DDE-INITIATE \"") + DdemlServer::kService + "\" \"" + DdemlServer::kTopic +
                             "\" V0][DDE-ADVISE V0 \"" + DdemlServer::kItem + "\" V2]"));
  PumpUntil([&] { return peer.Linked(); }, "the terminal's hot link");
  peer.Send("12:00");
  PumpUntil([&] { return client.Request("V2") == "12:00"; }, "the linked value in V2");
  peer.Send("12:01");
  PumpUntil([&] { return client.Request("V2") == "12:01"; }, "the next value in V2");

  ASSERT_TRUE(client.Execute("[DDE-UNADVISE V0 \"" + std::string(DdemlServer::kItem) + "\"]"));
  PumpUntil([&] { return !peer.Linked(); }, "the end of the hot link");
}

// The terminal's client in a script, talking to a peer of this test.
class DdeClientTest : public DdeServerTest {
 protected:
  // Runs the commands through the terminal's own server and gives the status in which they ended. The peer of this
  // thread answers only while the thread pumps, so the status is asked for once the peer has seen the end.
  std::string Run(const RawDdePeer& peer, const std::string& commands) const {
    DdemlClient ycl;
    EXPECT_TRUE(ycl.Connect("KESTA", "YCL"));
    DdemlClient status;
    EXPECT_TRUE(status.Connect("KESTA", "System"));
    EXPECT_TRUE(ycl.Execute(commands));
    PumpUntil([&] { return peer.Terminated(); }, "the end of the conversation");
    std::optional<std::string> ended;
    PumpUntil(
        [&] {
          ended = status.Request("ExecuteStatusValue");
          return ended && *ended != "217";
        },
        "the end of the commands");
    return *ended;
  }
};

TEST_F(DdeClientTest, EndingAllConversationsSucceedsWhenAPartnerStaysSilent) {
  [[maybe_unused]] const TerminalProgram terminal = Start();
  const RawDdePeer peer;
  EXPECT_EQ(Run(peer, std::string("[SET DDE-TIMEOUT 1][DDE-INITIATE \"") + RawDdePeer::kService + "\" \"" +
                          RawDdePeer::kTopic + "\" V0][DDE-TERMINATE-ALL]"),
            "0");
}

// A script's texts are in the host's character set; its partners get them in the local one.
TEST_F(DdeClientTest, AScriptPokesInTheLocalCharacterSet) {
  [[maybe_unused]] const TerminalProgram terminal = Start();
  const RawDdePeer peer;
  constexpr char kCurrencySign[] = "\xA4";  // 0xA4 here, 0xA8 in the host's supplemental set
  Run(peer, std::string("[SET DDE-TIMEOUT 1][DDE-INITIATE \"") + RawDdePeer::kService + "\" \"" + RawDdePeer::kTopic +
                "\" V0][DDE-POKE V0 \"item\" \"" + kCurrencySign + "\"][DDE-TERMINATE-ALL]");
  EXPECT_EQ(peer.Poked(), kCurrencySign);
}

// A statement that shows its messages tells the user how a DDE operation failed.
TEST_F(DdeClientTest, AFailureOfTheClientIsShown) {
  [[maybe_unused]] const TerminalProgram terminal = Start();
  DdemlClient ycl;
  ASSERT_TRUE(ycl.Connect("KESTA", "YCL"));
  ASSERT_TRUE(ycl.Execute("[SET DDE-TIMEOUT 1][DDE-INITIATE \"NOSUCHPEER\" \"Raw\" V0]"));
  const Window box = Desktop::WaitForDialog("Kesta");
  constexpr int kMessageText = 0xFFFF;
  EXPECT_EQ(box.Item(kMessageText).Text(),
            "The DDE operation Initiate failed.\nNo DDE server answers to this name and topic.");
  box.Child({.text = "OK"}).Click();
  box.WaitUntilGone();
  EXPECT_EQ(ycl.Request("V0"), "-1");
  EXPECT_EQ(ycl.Request("Error-Code"), "203");
}

// A BASIC script that connects, notes that it waits, waits for text that never comes and then notes the end of the
// wait. It prepares itself with `before`.
class StopScriptTest : public DdeServerTest {
 protected:
  std::string WaitingScript(int port, const std::string& before, int seconds) const {
    return "Sub Main\r\n"
           "  With Application\r\n" +
           before +
           "    .ConnectionType = \"TELNET\"\r\n"
           "    .ConnectionSettings = \"Host 127.0.0.1 TelnetPort " +
           std::to_string(port) +
           "\"\r\n"
           "    .Connect\r\n"
           "    .SaveDisplayMemory \"" +
           UserFolder().WindowsPath("waiting.txt") +
           "\"\r\n"
           "    .WaitForString \"never\", " +
           std::to_string(seconds) +
           "\r\n"
           "    .SaveDisplayMemory \"" +
           UserFolder().WindowsPath("waited.txt") +
           "\"\r\n"
           "  End With\r\n"
           "End Sub\r\n";
  }

  TerminalProgram StartWaiting(const std::string& script) const {
    UserFolder().Write("wait.nbs", script);
    TerminalProgram terminal = Start("/NBS \"" + UserFolder().WindowsPath("wait.nbs") + "\"");
    WaitFor([&] { return UserFolder().Read("waiting.txt").has_value(); }, "the script's wait");
    return terminal;
  }
};

TEST_F(StopScriptTest, TheCommandEndsTheWaitOfABasicScript) {
  const testing::TcpListener host;
  const TerminalProgram terminal = StartWaiting(WaitingScript(host.Port(), "", 600));
  DdemlClient status;
  ASSERT_TRUE(status.Connect("KESTA", "System"));
  EXPECT_EQ(status.Request("AppStatusValue"), "1");  // a script runs
  terminal.Run(CommandId::StopScript);
  PumpUntil([&] { return status.Request("AppStatusValue") == "0"; }, "the end of the script");
  EXPECT_FALSE(UserFolder().Read("waited.txt").has_value());
}

TEST_F(StopScriptTest, NothingStopsWhileScriptsMayNotBeInterrupted) {
  const testing::TcpListener host;
  const TerminalProgram terminal = StartWaiting(WaitingScript(host.Port(), "    .AllowScriptInterrupt = False\r\n", 3));
  terminal.Run(CommandId::StopScript);
  // The wait runs out by itself, and the script goes on.
  WaitFor([&] { return UserFolder().Read("waited.txt").has_value(); }, "the rest of the script");
}

TEST_F(StopScriptTest, TheCommandCancelsATransferWithTheOlderProtocol) {
  const testing::TelnetServer server;
  UserFolder().Write("big.bin", testing::RandomBytes(40 << 20));
  const std::string document =
      WithSettings({{SettingId::TransferProtocol, TransferProtocol::OldZyv}, {SettingId::HostPrompt, false}});
  [[maybe_unused]] const TerminalProgram terminal = StartAtPrompt(server, document);
  DdemlClient ycl;
  ASSERT_TRUE(ycl.Connect("KESTA", "YCL"));
  ASSERT_TRUE(ycl.Execute("[SET HOST-STARTUP \"" + testing::SourcePath("build/native/bin/unxpeer2") + "\"]"));
  ASSERT_TRUE(ycl.Execute("[SEND \"" + UserFolder().WindowsPath("big.bin") + "\" TO h.bin BINARY]"));
  const Window progress = Desktop::WaitForDialog("File Transfer in Progress");
  ASSERT_TRUE(ycl.Execute("[STOP]"));
  progress.WaitUntilGone();
  // The host program keeps what it receives aside until the end, and has thrown it away.
  EXPECT_FALSE(server.Home().Has("h.bin"));
}

}  // namespace
}  // namespace terminal::automation
