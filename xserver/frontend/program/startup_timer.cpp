#include "xserver/frontend/program/startup_timer.h"

#include <windows.h>

#include <algorithm>
#include <utility>

#include "base/enums.h"
#include "base/win/registry.h"
#include "xserver/core/hooks/frontend_hooks.h"
#include "xserver/core/settings/settings.h"
#include "xserver/core/xdmcp/xdmcp.h"
#include "xserver/desktop/frontend_link.h"
#include "xserver/frontend/about/status_notice.h"
#include "xserver/frontend/command/command_messages.h"
#include "xserver/frontend/command/command_window.h"
#include "xserver/frontend/reports/reporting.h"
#include "xserver/frontend/starter/client_starter_link.h"
#include "xserver/frontend/starter/host_chooser.h"

namespace xserver {
namespace {

constexpr UINT kStartupAnswerMillis = 5000;
constexpr LPARAM kShowOnly = 2;  // of the client-starter command
// The document classes of the terminal emulator and of its sibling edition.
constexpr const char* kTerminalEmulatorServers[] = {
    "CLSID\\{F29799A0-4B0C-101B-AC7B-04021C007002}\\LocalServer32",
    "CLSID\\{0290F4A0-4B0D-101B-AC7B-04021C007002}\\LocalServer32",
};

struct StartupBroadcast {
  UINT_PTR timer = 0;
  bool answered = false;
};

StartupBroadcast startup;

void StopTimer() {
  if (startup.timer) KillTimer(nullptr, std::exchange(startup.timer, 0));
}

// A display manager that has said it is willing has opened the host chooser, where the user now chooses.
void CALLBACK TimerExpired(HWND, UINT, UINT_PTR, DWORD) { StartupTimerExpired(!IsWindow(HostChooserHandle())); }

void OfferSomethingElse() {
  if (IsTerminalEmulatorRegistered() && AskYesNoMessage(nullptr, Message::AskStartTerminalSession))
    return RequestClientStarterTerminalSession();
  if (!SendCommandWindowMessage(kServerCommandMessage, base::ToNumber(ServerCommand::ClientStarter), kShowOnly))
    ReportErrorMessage(nullptr, Message::StartupBroadcastUnhandled);
}

}  // namespace

void StartStartupTimer() {
  StopTimer();
  startup.timer = SetTimer(nullptr, 0, kStartupAnswerMillis, &TimerExpired);
}

bool IsStartupTimerPending() { return startup.timer != 0; }

bool StartupBroadcastAnswered() { return startup.answered; }

void StartupTimerExpired(bool noAnswer) {
  StopTimer();
  if (!noAnswer) {
    startup.answered = true;
    return;
  }
  CloseProgressNotice();
  if (!SendCommandWindowMessage(kStartXdmcpMessage, 0, base::ToNumber(XdmcpQueryType::Off)))
    ReportErrorMessage(nullptr, Message::StartupBroadcastUnhandled);
  else
    OfferSomethingElse();
  XdmcpStop();
  startup.answered = false;
}

bool IsTerminalEmulatorRegistered() {
  if (StoredSetting(Setting::HideTerminalEmulator) != 0) return false;
  return std::ranges::any_of(kTerminalEmulatorServers, [](const char* server) {
    return static_cast<HKEY>(win::RegistryKey::Open(HKEY_CLASSES_ROOT, server)) != nullptr;
  });
}

void InstallStartupTimer() { frontendHooks.IsStartupTimerPending = &IsStartupTimerPending; }

}  // namespace xserver
