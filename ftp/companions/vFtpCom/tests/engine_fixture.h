// What the tests of the FTP suite share: an engine with its events, and a server that misbehaves.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <map>

#include "base/com/object.h"
#include "ftp/common/engine_access.h"
#include "ftp/common/item_data.h"
#include "testing/desktop.h"
#include "testing/peers.h"
#include "testing/tcp.h"

namespace ftp {

class EventLog final : public com::Object<IFtpEngineEvents> {
 public:
  STDMETHODIMP OnMessage(EngineEvent event, LPARAM data, void*) override;

  int busy = 0;
  std::map<EngineEvent, int> counts;
  std::map<EngineEvent, std::string> texts;
  std::function<void(EngineEvent)> onEvent;
};

// A site for the test servers' account, with its password saved.
CFtpSite LoopbackSite(int port, const char* name = "Test");

// An engine that transfers in binary and asks nothing, unless a test says otherwise.
class EngineDriver {
 public:
  EngineDriver();
  ~EngineDriver();

  HRESULT Connect(const CFtpSite& site);
  HRESULT Run(const std::string& line, CommandSource source = CommandSource::Program);
  com::Ptr<IShellFolder> Folder() const;
  // Takes the errors reported so far.
  std::string Errors() { return std::exchange(events->texts[EngineEvent::Error], {}); }

  com::Ptr<IFtpEngine> engine;
  com::Ptr<IFtpEngineShell> shell;
  com::Ptr<EventLog> events = com::Make<EventLog>();

 private:
  EventSubscription subscription_;
};

// A folder's items by name.
std::map<std::string, CItemIdList> ItemsOf(IShellFolder* folder);
// Their names in order, each followed by "|".
std::string NamesIn(IShellFolder* folder);

template <class Interface>
com::Ptr<Interface> UiObjectOf(IShellFolder* folder, const std::string& name) {
  const CItemIdList item = ItemsOf(folder).at(name);
  LPCITEMIDLIST list = item;
  com::Ptr<Interface> object;
  folder->GetUIObjectOf(nullptr, 1, &list, __uuidof(Interface), nullptr, object.PutVoid());
  return object;
}

HRESULT Invoke(IContextMenu* menu, const char* verb, HWND window = nullptr);

// Plays the user on another thread while this one is inside a modal call.
template <class Call, class User>
auto WithUser(Call call, User user) {
  std::atomic<bool> returned = false;
  auto played = std::async(std::launch::async, [&] {
    try {
      user();
      testing::WaitFor([&] { return returned.load(); }, "the call to return");
    } catch (const std::exception& failure) {
      // The call would never return.
      std::fprintf(stderr, "The user is stuck: %s\n", failure.what());
      std::_Exit(EXIT_FAILURE);
    }
  });
  const auto result = call();
  returned = true;
  while (played.wait_for(std::chrono::milliseconds{5}) != std::future_status::ready) {
    for (MSG message; PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);) DispatchMessageA(&message);
  }
  return result;
}

// Serves one passive-mode client. A handler replaces the usual answer to its verb.
class ScriptedServer {
 public:
  using Handler = std::function<void(ScriptedServer&)>;

  explicit ScriptedServer(std::map<std::string, Handler> handlers);
  ~ScriptedServer() { done_ = true; }

  CFtpSite Site() const;
  // Every command so far, each followed by "|".
  std::string Commands() const;

  // For handlers.
  bool Say(const std::string& line) const { return control_->Send(line + "\r\n"); }
  testing::TcpConnection OpenData(const std::string& reply = "150 Go") const;
  void SendData(const std::string& bytes) const;

 private:
  void Serve();
  void Answer(const std::string& verb);

  std::map<std::string, Handler> handlers_;
  testing::TcpListener listener_;
  testing::TcpListener data_;
  std::optional<testing::TcpConnection> control_;
  mutable std::mutex lock_;
  std::string commands_;
  std::atomic<bool> done_ = false;
  std::future<void> thread_ = std::async(std::launch::async, [this] { Serve(); });
};

}  // namespace ftp
