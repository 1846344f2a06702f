#include "xserver/frontend/command/start_xdmcp.h"

#include "xserver/core/dispatch/dispatch.h"
#include "xserver/core/hooks/desktop_hooks.h"
#include "xserver/core/hooks/frontend_hooks.h"
#include "xserver/core/settings/settings.h"
#include "xserver/core/transport/transport.h"
#include "xserver/core/xdmcp/xdmcp.h"
#include "xserver/frontend/program/startup_timer.h"

namespace xserver {
namespace {

XdmcpState ModeOf(XdmcpQueryType type) {
  switch (type) {
    case XdmcpQueryType::Direct:
      return XdmcpState::Query;
    case XdmcpQueryType::Indirect:
      return XdmcpState::Indirect;
    case XdmcpQueryType::Broadcast:
      return XdmcpState::Broadcast;
    default:
      return XdmcpState::Off;
  }
}

}  // namespace

void StartXdmcp(XdmcpQueryType type, const std::string& host, bool atStartup) {
  const bool startupBroadcast = atStartup && type == XdmcpQueryType::Broadcast;
  if (!transportStatus.Enabled(Transport::Tcp)) {
    if (startupBroadcast)
      StartupTimerExpired(/*noAnswer=*/true);
    else if (type != XdmcpQueryType::Off)
      ReportErrorMessage(nullptr, Message::XdmcpNeedsTcp);
    return;
  }
  if (startupBroadcast) StartStartupTimer();
  XdmcpOpen(ModeOf(type), host);
  if (clientTable.nClients == 0) return XdmcpRestart();
  if (clientTable.nClients == 1 && desktopHooks.LocalWindowManagerActive()) {
    dispatchState.suppressLastClientAction = true;
    frontendHooks.StopLocalWindowManager();
    frontendState.windowManagerPending = !SettingOn(Setting::AllowWindowManagerHandover);
    return XdmcpRestart();
  }
  frontendState.resetConfirmed = true;
  frontendHooks.PostResetCommand();
}

}  // namespace xserver
