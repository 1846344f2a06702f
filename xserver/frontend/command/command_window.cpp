#include "xserver/frontend/command/command_window.h"

#include <vector>

#include "base/enums.h"
#include "base/scope_guard.h"
#include "base/win/window.h"
#include "xserver/core/access/authorization.h"
#include "xserver/core/dispatch/dispatch.h"
#include "xserver/core/hooks/desktop_hooks.h"
#include "xserver/core/hooks/frontend_hooks.h"
#include "xserver/core/os/select_thread.h"
#include "xserver/frontend/command/start_xdmcp.h"
#include "xserver/frontend/program/initial_session.h"

namespace xserver {
namespace {

constexpr size_t kQueueSize = 64;
constexpr WPARAM kCommandBits = 0xFFF0;

struct QueuedMessage {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

std::string TakeAtomText(WPARAM parameter) {
  const auto atom = static_cast<ATOM>(parameter);
  char text[MAX_PATH + 1] = "";
  GlobalGetAtomNameA(atom, text, sizeof text);
  GlobalDeleteAtom(atom);
  return text;
}

class CommandWindow final : public win::Window {
 public:
  bool Defer(bool on) {
    if (!on) {
      for (const auto& [message, wParam, lParam] : std::exchange(queue_, {}))
        PostMessageA(Hwnd(), message, wParam, lParam);
    }
    return std::exchange(deferring_, on);
  }

  void Send(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!deferring_)
      SendMessageA(Hwnd(), message, wParam, lParam);
    else if (queue_.size() < kQueueSize)
      queue_.push_back({message, wParam, lParam});
  }

 private:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    const bool isCommand = message == WM_CLOSE || message == WM_SYSCOMMAND || message >= WM_USER;
    if (!isCommand) return Window::OnMessage(message, wParam, lParam);
    const ServerLock lock;
    if (deferring_)
      Send(message, wParam, lParam);
    else
      Run(message, wParam, lParam);
    return 0;
  }

  void Run(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
      case WM_CLOSE:
        SendMessageA(SelectMessageWindow(), WM_CLOSE, 0, 0);
        break;
      case WM_SYSCOMMAND:
      case kServerCommandMessage:
        if (ServerCommand(wParam & kCommandBits) == ServerCommand::Reset) ResetServer();
        break;
      case kStartXdmcpMessage: {
        const XdmcpQueryType type{LOWORD(lParam)};
        const bool namesHost = type == XdmcpQueryType::Direct || type == XdmcpQueryType::Indirect;
        StartXdmcp(type, namesHost ? TakeAtomText(wParam) : "");
        break;
      }
      case kCheckWindowManagerMessage:
        StartOrDeferWindowManager();
        break;
      case kGenerateCookieMessage:
        GenerateLocalCookie();
        break;
    }
  }

  void ResetServer() {
    if (resetting_) return;
    const base::ScopedValue guard{resetting_, true};
    const bool inUse = clientTable.nClients > (desktopHooks.LocalWindowManagerActive() ? 1 : 0);
    if (inUse && !frontendState.resetConfirmed && !AskYesNoMessage(nullptr, Message::AskReset)) return;
    frontendState.resetConfirmed = false;
    RaiseDispatchException(DispatchException::Reset);
  }

  bool deferring_ = true;
  bool resetting_ = false;
  std::vector<QueuedMessage> queue_;
};

CommandWindow commandWindow;

}  // namespace

bool CreateServerCommandWindow() {
  if (commandWindow.Hwnd()) return true;
  if (!win::Window::Register({.lpszClassName = kCommandWindowClass})) return false;
  if (!commandWindow.Create({.className = kCommandWindowClass, .title = "ZT Command Window", .style = 0})) {
    ReportErrorMessage(nullptr, Message::CommandWindowFailed);
    return false;
  }
  frontendState.commandWindow = commandWindow.Hwnd();
  frontendHooks.PostCloseCommand = [] { PostCommandWindowMessage(WM_CLOSE); };
  frontendHooks.PostResetCommand = [] {
    PostCommandWindowMessage(WM_SYSCOMMAND, base::ToNumber(ServerCommand::Reset));
  };
  return true;
}

void DestroyServerCommandWindow() {
  commandWindow.Destroy();
  frontendState.commandWindow = nullptr;
}

HWND FindServerCommandWindow() { return FindWindowA(kCommandWindowClass, nullptr); }

bool SendCommandWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (commandWindow.Hwnd()) commandWindow.Send(message, wParam, lParam);
  return commandWindow.Hwnd() != nullptr;
}

bool PostCommandWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return commandWindow.Hwnd() && PostMessageA(commandWindow.Hwnd(), message, wParam, lParam);
}

bool DeferCommandWindowMessages(bool on) { return commandWindow.Defer(on); }

}  // namespace xserver
