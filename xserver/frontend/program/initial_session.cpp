#include "xserver/frontend/program/initial_session.h"

#include <optional>

#include "base/enums.h"
#include "xserver/core/dispatch/dispatch.h"
#include "xserver/core/hooks/frontend_hooks.h"
#include "xserver/core/settings/settings.h"
#include "xserver/core/xdmcp/xdmcp.h"
#include "xserver/frontend/command/command_messages.h"
#include "xserver/frontend/command/command_window.h"

namespace xserver {
namespace {

constexpr WPARAM kAtStartup = 1;
constexpr LPARAM kStartAndShow = 0;
constexpr LPARAM kShowOnly = 2;
// With this profile mode the client starter is started by the user's profile, and only shown here.
constexpr char kProfileShowsOnly[] = "LSL";

std::optional<int32_t> startupItem;

}  // namespace

int32_t TakeStartupDefinitionSetting() {
  if (!startupItem) {
    const int32_t stored = StoredSetting(Setting::TuneAtNextStart);
    // The settings may switch the dialog off that asked for it; they are applied only after the options.
    const bool allowed = frontendState.permissions.settingsDialog && !StoredSetting(Setting::DisableSettingsDialog) &&
                         StoredSetting(Setting::DisableTuning) != 1;
    if (stored != 0) StoreSetting(Setting::TuneAtNextStart, 0);
    startupItem = allowed ? stored : 0;
  }
  return *startupItem;
}

void SetStartupDefinition(int32_t value) {
  TakeStartupDefinitionSetting();
  startupItem = value;
}

void StartStartupBroadcast() {
  SendCommandWindowMessage(kStartXdmcpMessage, kAtStartup, base::ToNumber(XdmcpQueryType::Broadcast));
}

void StartInitialSession() {
  if (initialSession.commandLineStart && !initialSession.forceInitialSession) return;
  if (TakeStartupDefinitionSetting() != 0) {
    SetStartupDefinition(0);
    if (initialSession.OfferPerformanceTuner()) return;
  }
  if (StoredSetting(Setting::StartupXdmcpBroadcast))
    StartStartupBroadcast();
  else if (std::exchange(initialSession.showClientStarter, false))
    SendCommandWindowMessage(
        kServerCommandMessage, base::ToNumber(ServerCommand::ClientStarter),
        StoredSetting(StringSetting::ProfileMode) == kProfileShowsOnly ? kShowOnly : kStartAndShow);
}

void StartWindowManagerIfWanted() {
  if (!SettingOn(Setting::StartWindowManager)) return;
  // At first, an XDMCP query may still be waiting in the command window's queue.
  if (dispatchState.serverGeneration == 1)
    PostCommandWindowMessage(kCheckWindowManagerMessage);
  else
    StartOrDeferWindowManager();
}

void StartOrDeferWindowManager() {
  frontendState.windowManagerPending = !XdmcpIsOff() && !SettingOn(Setting::AllowWindowManagerHandover);
  if (XdmcpIsOff()) frontendHooks.StartLocalWindowManager();
}

}  // namespace xserver
