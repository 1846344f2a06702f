#include <windows.h>

#include <ddeml.h>

#include <optional>
#include <string>

#include "terminal/testing/terminal_test.h"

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
  bool Advise(const char* item) { return Transact(item, XTYP_ADVSTART).has_value(); }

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

}  // namespace
}  // namespace terminal::automation
