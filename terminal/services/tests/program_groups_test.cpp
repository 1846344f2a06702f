#include "terminal/services/program_groups.h"

#include <ddeml.h>
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace terminal {
namespace {

// A Program Manager of our own on a thread of its own: it lists its groups and keeps the commands it is sent.
class ProgramManagerPeer {
 public:
  explicit ProgramManagerPeer(std::string groups) : groups_(std::move(groups)) {
    Peer() = this;
    thread_ = std::thread([this] { Serve(); });
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return ready_; });
  }
  ~ProgramManagerPeer() {
    PostThreadMessageA(threadId_, WM_QUIT, 0, 0);
    thread_.join();
    Peer() = nullptr;
  }

  std::vector<std::string> Executed() {
    std::lock_guard lock(mutex_);
    return executed_;
  }

 private:
  static ProgramManagerPeer*& Peer() {
    static ProgramManagerPeer* peer = nullptr;
    return peer;
  }

  static HDDEDATA CALLBACK Callback(UINT type, UINT format, HCONV, HSZ, HSZ item, HDDEDATA data, ULONG_PTR, ULONG_PTR) {
    ProgramManagerPeer& peer = *Peer();
    switch (type) {
      case XTYP_CONNECT:
        return reinterpret_cast<HDDEDATA>(TRUE);
      case XTYP_EXECUTE: {
        std::string text(DdeGetData(data, nullptr, 0, 0), '\0');
        DdeGetData(data, reinterpret_cast<LPBYTE>(text.data()), static_cast<DWORD>(text.size()), 0);
        text.resize(text.find('\0'));
        std::lock_guard lock(peer.mutex_);
        peer.executed_.push_back(text);
        return reinterpret_cast<HDDEDATA>(DDE_FACK);
      }
      case XTYP_REQUEST: {
        char name[64] = {};
        DdeQueryStringA(peer.instance_, item, name, sizeof name, CP_WINANSI);
        if (format != CF_TEXT || std::string(name) != "Groups") return nullptr;
        return DdeCreateDataHandle(peer.instance_, reinterpret_cast<LPBYTE>(peer.groups_.data()),
                                   static_cast<DWORD>(peer.groups_.size() + 1), 0, item, CF_TEXT, 0);
      }
    }
    return nullptr;
  }

  void Serve() {
    threadId_ = GetCurrentThreadId();
    DdeInitializeA(&instance_, Callback, APPCLASS_STANDARD | CBF_SKIP_ALLNOTIFICATIONS, 0);
    const HSZ service = DdeCreateStringHandleA(instance_, "PROGMAN", CP_WINANSI);
    DdeNameService(instance_, service, nullptr, DNS_REGISTER);
    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue exists before anyone posts to it
    {
      std::lock_guard lock(mutex_);
      ready_ = true;
    }
    changed_.notify_all();
    while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
    DdeNameService(instance_, service, nullptr, DNS_UNREGISTER);
    DdeFreeStringHandle(instance_, service);
    DdeUninitialize(instance_);
  }

  std::string groups_;
  std::thread thread_;
  DWORD threadId_ = 0;
  DWORD instance_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool ready_ = false;
  std::vector<std::string> executed_;
};

TEST(ProgramGroups, EachOperationHasAnInstanceOfItsOwn) {
  ASSERT_TRUE(InitDdeClient());
  EXPECT_NE(ProgramGroupDdeInstance(), 0u);
  EndDdeClient();
  EXPECT_EQ(ProgramGroupDdeInstance(), 0u);
  EndDdeClient();
  EXPECT_EQ(ProgramGroupDdeInstance(), 0u);
  ASSERT_TRUE(InitDdeClient());
  EXPECT_NE(ProgramGroupDdeInstance(), 0u);
  EndDdeClient();

  // Without a Program Manager there is nothing to list, and no instance stays behind.
  EXPECT_FALSE(ListProgramGroups().has_value());
  EXPECT_EQ(ProgramGroupDdeInstance(), 0u);
}

TEST(ProgramGroups, AGroupIsMadeOnceAndItemsAreAddedToIt) {
  ProgramManagerPeer progman("Main\r\nKesta Sessions\r\n");
  EXPECT_EQ(ListProgramGroups(), (std::vector<std::string>{"Main", "Kesta Sessions"}));
  EXPECT_EQ(ProgramGroupDdeInstance(), 0u);

  EXPECT_TRUE(AddProgramGroupItem("Hosts", "C:\\Users\\a b.ksw", "a b"));
  EXPECT_TRUE(AddProgramGroupItem("kesta sessions", "C:\\Users\\c.ksw", "c"));
  // Quotes and brackets cannot be quoted for the Program Manager, which would read a command of their own.
  EXPECT_FALSE(AddProgramGroupItem("Hosts", "C:\\x.ksw", "x\")][Delete(\"Main"));
  EXPECT_EQ(progman.Executed(), (std::vector<std::string>{
                                    "[CreateGroup(\"Hosts\")]",
                                    "[AddItem(\"C:\\Users\\a b.ksw\",\"a b\")]",
                                    "[ShowGroup(\"kesta sessions\",1)]",
                                    "[AddItem(\"C:\\Users\\c.ksw\",\"c\")]",
                                }));
  EXPECT_EQ(ProgramGroupDdeInstance(), 0u);
}

}  // namespace
}  // namespace terminal
