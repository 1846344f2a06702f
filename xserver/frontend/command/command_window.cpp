#include "xserver/frontend/command/command_window.h"

#include <vector>

#include "base/enums.h"
#include "base/path.h"
#include "base/scope_guard.h"
#include "base/text.h"
#include "base/win/files.h"
#include "base/win/handles.h"
#include "base/win/module.h"
#include "base/win/window.h"
#include "xserver/companions/ztctrl/settings_store.h"
#include "xserver/core/access/authorization.h"
#include "xserver/core/dispatch/client.h"
#include "xserver/core/dispatch/dispatch.h"
#include "xserver/core/dispatch/extensions.h"
#include "xserver/core/hooks/desktop_hooks.h"
#include "xserver/core/hooks/frontend_hooks.h"
#include "xserver/core/os/select_thread.h"
#include "xserver/core/settings/settings.h"
#include "xserver/desktop/capture/copy_graphics.h"
#include "xserver/desktop/desktop_state.h"
#include "xserver/desktop/windows/screen_window.h"
#include "xserver/frontend/about/about_box.h"
#include "xserver/frontend/about/help.h"
#include "xserver/frontend/capture/capture_dialogs.h"
#include "xserver/frontend/command/start_xdmcp.h"
#include "xserver/frontend/platform/launch_program.h"
#include "xserver/frontend/program/initial_session.h"
#include "xserver/frontend/program/startup_options.h"
#include "xserver/frontend/settings/settings_relay.h"
#include "xserver/frontend/starter/client_starter_link.h"
#include "xserver/frontend/starter/start_definition.h"
#include "xserver/gdi/color/foreground_palette.h"
#include "xserver/gdi/display/display_metrics.h"

namespace xserver {
namespace {

constexpr size_t kQueueSize = 64;
constexpr WPARAM kCommandBits = 0xFFF0;
constexpr LPARAM kStartOnly = 1;
constexpr LPARAM kShowOnly = 2;
constexpr char kClientStarterClass[] = "ZTStartClass";
constexpr char kClientStarterProgram[] = "ztstart.exe";
constexpr char kReplayClass[] = "ZTReplayClass";
constexpr char kGlxExtensionName[] = "GLX";
constexpr DWORD kCopyWindowDelayMillis = 250;
constexpr size_t kLongestXdmcpHost = 39;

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
    else
      QueueCommandWindowMessage(message, wParam, lParam);
  }

  bool Queue(UINT message, WPARAM wParam, LPARAM lParam) {
    if (queue_.size() >= kQueueSize) return false;
    queue_.push_back({message, wParam, lParam});
    return true;
  }

 private:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (!IsCommandWindowMessage(message)) return Window::OnMessage(message, wParam, lParam);
    const ServerLock lock;
    if (IsSettingsDialogMessage(message)) return RelaySettingsDialogMessage(message, wParam, lParam);
    Run(message, wParam, lParam);
    return 0;
  }

  static bool IsCommandWindowMessage(UINT message) {
    switch (message) {
      case WM_CLOSE:
      case WM_SYSCOMMAND:
      case kShowCommandWindowMessage:
      case kOpenDefinitionMessage:
      case kStartXdmcpMessage:
      case kForwardedXdmcpMessage:
      case kServerCommandMessage:
      case kEditDefinitionMessage:
      case kCheckWindowManagerMessage:
      case kClientStarterWindowMessage:
      case kGenerateCookieMessage:
        return true;
      default:
        return IsSettingsDialogMessage(message);
    }
  }

  // The commands that wait in the queue while there is no root window; the others are dropped meanwhile.
  static bool WaitsForTheRootWindow(ServerCommand command) {
    switch (command) {
      case ServerCommand::About:
      case ServerCommand::Settings:
      case ServerCommand::Trace:
      case ServerCommand::Reset:
      case ServerCommand::Export:
      case ServerCommand::CopyGraphics:
      case ServerCommand::ChooseSelection:
      case ServerCommand::ToggleScreenWindow:
      case ServerCommand::DisplayChanged:
        return true;
      default:
        return false;
    }
  }

  void Run(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
      case WM_CLOSE:
        SendMessageA(SelectMessageWindow(), WM_CLOSE, 0, 0);
        break;
      case WM_SYSCOMMAND:
        if (!deferring_)
          RunServerCommand(ServerCommand(wParam & kCommandBits), lParam);
        else if (WaitsForTheRootWindow(ServerCommand(wParam & kCommandBits)))
          QueueCommandWindowMessage(message, wParam, lParam);
        break;
      case kServerCommandMessage:
        SendCommandWindowMessage(WM_SYSCOMMAND, wParam, lParam);
        break;
      case kShowCommandWindowMessage:
        BringWindowToTop(Hwnd());
        ShowWindow(Hwnd(), SW_SHOW);
        break;
      case kOpenDefinitionMessage:
        OpenDefinitions(TakeAtomText(wParam));
        break;
      case kForwardedXdmcpMessage:
        if (!ClientsBesidesWindowManager() || AskYesNoMessage(nullptr, Message::AskEndSessionsForQuery))
          SendCommandWindowMessage(kStartXdmcpMessage, wParam, lParam);
        else if (const XdmcpQueryType type{LOWORD(lParam)};
                 type == XdmcpQueryType::Direct || type == XdmcpQueryType::Indirect)
          GlobalDeleteAtom(static_cast<ATOM>(wParam));
        break;
      case kStartXdmcpMessage: {
        const XdmcpQueryType type{LOWORD(lParam)};
        const bool namesHost = type == XdmcpQueryType::Direct || type == XdmcpQueryType::Indirect;
        StartXdmcp(type, namesHost ? TakeAtomText(wParam).substr(0, kLongestXdmcpHost) : "", !namesHost && wParam != 0);
        break;
      }
      case kEditDefinitionMessage:
        // The client starter reads the settings that the server stored, and may store its own.
        ztctrl::FlushSettings();
        ztctrl::ReopenConfiguration();
        OpenInClientStarter(TakeAtomText(wParam));
        break;
      case kCheckWindowManagerMessage:
        StartOrDeferWindowManager();
        break;
      case kGenerateCookieMessage:
        GenerateLocalCookie();
        break;
      case kClientStarterWindowMessage:
        ClientStarterUpdateWindow(static_cast<long>(wParam), lParam);
        break;
    }
  }

  void RunServerCommand(ServerCommand command, LPARAM lParam) {
    const auto owner = reinterpret_cast<HWND>(lParam);
    switch (command) {
      case ServerCommand::Reset:
        return ResetServer();
      case ServerCommand::About:
        return ShowAboutBox(nullptr);
      case ServerCommand::Settings:
        return OpenSettingsDialog();
      case ServerCommand::Trace:
        if (!frontendState.permissions.trace || !frontendHooks.ShowTraceDialog)
          return ReportWarningMessage(nullptr, Message::TraceDialogDisabled);
        return frontendHooks.ShowTraceDialog(IsWindow(owner) ? owner : nullptr);
      case ServerCommand::ClientStarter:
        return ShowClientStarter(lParam);
      case ServerCommand::ToggleScreenWindow:
        return ToggleScreenWindow();
      case ServerCommand::DisplayChanged:
        return FollowDisplayChange();
      case ServerCommand::Help:
        ShowHelp(owner, StoredSetting(StringSetting::HelpFile), HELP_CONTENTS, 0);
        return;
      case ServerCommand::SiteHelp:
        ShowHelp(owner, ActiveSetting(StringSetting::SiteHelpFile), HELP_CONTENTS, 0);
        return;
      case ServerCommand::CopyGraphics:
        // The rectangle is always dragged on the screen window: the client starter asks with no window.
        if (const HWND screen = ScreenWindow(); IsWindow(screen) && !IsIconic(screen))
          if (const auto start = TrackSelectionRect(screen)) CopyGraphicsTrack(screen, *start);
        return;
      case ServerCommand::CopyWindow:
        // The menu that asked for it has closed, and the window has repainted where it was.
        Sleep(kCopyWindowDelayMillis);
        if (IsWindow(owner)) CopyWindowClientArea(owner);
        return;
      case ServerCommand::Export:
        return OpenExportDialog(owner);
      case ServerCommand::ChooseSelection:
        return OpenSelectionChooser(owner);
      default:
        return;
    }
  }

  // The client starter is a program of its own, which may not be installed.
  void ShowClientStarter(LPARAM how) {
    if (!frontendState.permissions.clientStarter) {
      if (startupDecisions.clientStarterToFront) ReportWarningMessage(nullptr, Message::ClientStarterDisabled);
      return;
    }
    if (how != kShowOnly && !FindStarterProgramWindow()) StartClientStarterProgram("");
    if (how == kStartOnly) return;
    // The link may still be owed from start-up, and a client starter that has ended since is made again.
    LinkClientStarterIfWanted();
    ConnectClientStarter(GetModuleHandleA(nullptr));
    if (const HWND starter = FindStarterProgramWindow()) {
      ShowWindow(starter, StoredSetting(Setting::ClientStarterShowCommand));
      SetForegroundWindow(starter);
    }
  }

  void OpenDefinitions(const std::string& files) {
    for (const std::string_view file : base::Split(files, '\r')) {
      if (!base::Trim(file).empty()) StartDefinitionFile(std::string(base::Trim(file)));
    }
  }

  static bool ClientsBesidesWindowManager() {
    return clientTable.nClients > (desktopHooks.LocalWindowManagerActive() ? 1 : 0);
  }

  void ResetServer() {
    if (resetting_) return;
    const base::ScopedValue guard{resetting_, true};
    // Its tables belong to the keyboard map of this generation.
    frontendLink.CloseKeyboardToolWindow();
    if (ClientsBesidesWindowManager() && !frontendState.resetConfirmed && !AskYesNoMessage(nullptr, Message::AskReset))
      return;
    frontendState.resetConfirmed = false;
    RaiseDispatchException(DispatchException::Reset);
    if (clientTable.nClients > 0) KillAllClients();
    gdiPaletteActivate(Hwnd(), nullptr);
  }

  // A new work area or colour depth takes a reset, which the user is asked for.
  void FollowDisplayChange() {
    if (resetting_) return;
    const base::ScopedValue guard{resetting_, true};
    if (!WorkAreaChanged() || !Hwnd() || dispatchState.exception != 0) return;
    // The GL surfaces keep the pixel format of the old display, which a reset does not rebuild.
    if (FindExtension(kGlxExtensionName)) {
      ReportWarningMessage(nullptr, Message::DisplayChangedWithGl);
      frontendState.resetConfirmed = true;
      SendMessageA(SelectMessageWindow(), WM_CLOSE, 0, 0);
      return;
    }
    const bool managedByWindows = WindowsManages();
    if (clientTable.nClients > 1 || (clientTable.nClients == 1 && managedByWindows))
      ReportWarningMessage(nullptr, Message::DisplayChangedWithClients);
    if (!AskYesNoMessage(nullptr, Message::AskReset)) return;
    frontendState.resetConfirmed = true;
    PostMessageA(Hwnd(), WM_SYSCOMMAND, base::ToNumber(ServerCommand::Reset), 0);
  }

  bool deferring_ = true;
  bool resetting_ = false;
  std::vector<QueuedMessage> queue_;
};

CommandWindow commandWindow;

// A program that is missing only now, when the file was there a moment ago, is reported as missing too.
void ReportStarterLaunchFailure(const std::string& program, const std::string& arguments, const Launched& launched) {
  switch (launched.result) {
    case LaunchResult::Missing:
      return ReportErrorMessage(nullptr, Message::ClientStarterMissing, base::ToUpper(program));
    case LaunchResult::NoMemory:
      return ReportErrorMessage(nullptr, Message::ClientStarterNoMemory);
    case LaunchResult::BadFormat:
      return ReportErrorMessage(nullptr, Message::ClientStarterUnreachable, base::ToUpper(program + " " + arguments),
                                static_cast<int>(launched.error));
    default:
      return;
  }
}

}  // namespace

bool StartClientStarterProgram(const std::string& extra) {
  // The link that start-up still owes starts the client starter through COM, and the program is then running.
  if (extra.empty() && LinkClientStarterIfWanted() && FindStarterProgramWindow()) return true;
  const std::string program = base::JoinPath(win::ProgramFolder(), kClientStarterProgram);
  if (!win::FileExists(program)) {
    ReportErrorMessage(nullptr, Message::ClientStarterMissing, base::ToUpper(program));
    return false;
  }
  const std::string arguments = base::Format("-s \"%s\" %s", ztctrl::CurrentConfiguration().c_str(), extra.c_str());
  const Launched launched = LaunchProgram(program, arguments, std::nullopt, true);
  ReportStarterLaunchFailure(program, arguments, launched);
  return launched.result == LaunchResult::Started;
}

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

// The programs that work with the server end with it.
void DestroyServerCommandWindow() {
  if (commandWindow.Hwnd()) {
    PostToClientStarterProgram(WM_COMMAND, kServerEndingCommand);
    PostToReplayProgram(WM_COMMAND, kServerEndingCommand);
  }
  commandWindow.Destroy();
  UnregisterClassA(kCommandWindowClass, GetModuleHandleA(nullptr));
  frontendState.commandWindow = nullptr;
}

HWND FindStarterProgramWindow() { return FindWindowA(kClientStarterClass, nullptr); }

HWND FindReplayWindow() { return FindWindowA(kReplayClass, nullptr); }

bool PostToClientStarterProgram(UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND starter = FindStarterProgramWindow();
  return starter && PostMessageA(starter, message, wParam, lParam);
}

bool PostToReplayProgram(UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND replay = FindReplayWindow();
  return replay && PostMessageA(replay, message, wParam, lParam);
}

HWND FindServerCommandWindow() { return FindWindowA(kCommandWindowClass, nullptr); }

bool SendCommandWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (commandWindow.Hwnd()) commandWindow.Send(message, wParam, lParam);
  return commandWindow.Hwnd() != nullptr;
}

bool PostCommandWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return commandWindow.Hwnd() && PostMessageA(commandWindow.Hwnd(), message, wParam, lParam);
}

bool QueueCommandWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return commandWindow.Hwnd() && commandWindow.Queue(message, wParam, lParam);
}

bool DeferCommandWindowMessages(bool on) { return commandWindow.Defer(on); }

}  // namespace xserver
