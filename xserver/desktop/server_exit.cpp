#include "xserver/desktop/server_exit.h"

#include "base/scope_guard.h"
#include "base/win/module.h"
#include "xserver/companions/ztctrl/window_notifications.h"
#include "xserver/core/dispatch/dispatch.h"
#include "xserver/core/hooks/frontend_hooks.h"
#include "xserver/core/hooks/trace_hooks.h"
#include "xserver/core/xdmcp/xdmcp.h"
#include "xserver/desktop/desktop_state.h"
#include "xserver/desktop/frontend_link.h"
#include "xserver/gdi/color/foreground_palette.h"

namespace xserver {
namespace {

bool exitConfirmed = false;
bool asking = false;

bool AgreeToEnd() {
  LogInformationMessage(Message::ServerEnding);
  exitConfirmed = true;
  return true;
}

bool AskToRestart(Message question) { return AskYesNoMessage(frontendLink.GetClientStarterHandle(), question); }

bool AskToExit(HWND owner) {
  if (exitConfirmed) return true;
  if (frontendState.shutDownRequested) return AgreeToEnd();
  if (!frontendState.permissions.endServer) {
    ReportNoticeMessage(owner, Message::ExitNotAllowed);
    return false;
  }
  const int ordinaryClients = clientTable.nClients - (XWindowManagerRuns() ? 1 : 0);
  if (ordinaryClients > 0 && !frontendState.resetConfirmed) {
    return frontendLink.restartRequested ? AskToRestart(Message::ConfirmRestartWithClients) : ConfirmSessionEnd(owner);
  }
  if (!StoredSetting(Setting::ConfirmExit)) return AgreeToEnd();
  if (frontendLink.restartRequested) return AskToRestart(Message::ConfirmRestart);
  return AskMessage(ReportKind::AskOkCancel, owner, Message::ConfirmExit) == Answer::Yes;
}

void Terminate(HWND hwnd) {
  RaiseDispatchException(DispatchException::Terminate);
  ztctrl::ServerEnding(win::ThisModule());
  if (clientTable.nClients > 0) KillAllClients();
  gdiPaletteActivate(hwnd, nullptr);
}

bool OnlyLocalManagerConnected() { return clientTable.nClients == 1 && desktop.wmKind == WmKind::Local; }

}  // namespace

bool ConfirmSessionEnd(HWND owner) {
  if (exitConfirmed) return true;
  return (frontendState.resetConfirmed || AskYesNoMessage(owner, Message::ConfirmExitWithClients)) && AgreeToEnd();
}

bool ConfirmServerExit(HWND owner) {
  if (asking) return false;
  const base::ScopedValue busy{asking, true};
  const bool confirmed = AskToExit(owner);
  if (std::exchange(frontendLink.restartRequested, false) && confirmed) frontendLink.RestartServerProgram();
  return confirmed;
}

void CloseServer(HWND hwnd) {
  if (ConfirmServerExit(hwnd)) {
    frontendLink.CloseKeyboardToolWindow();
    Terminate(hwnd);
    // A modal loop that is still running ends as well.
    PostQuitMessage(0);
  } else if (dispatchState.Ending()) {
    frontendState.resetConfirmed = true;
    frontendHooks.PostResetCommand();
  }
}

bool QueryEndSession(HWND hwnd) {
  if (clientTable.nClients > 0 && !OnlyLocalManagerConnected() && !ConfirmSessionEnd(hwnd)) return false;
  XdmcpStop();
  frontendLink.ReleaseClientStarter();
  return true;
}

void EndSession(HWND hwnd) {
  traceHooks.EndProtocolTrace();
  Terminate(hwnd);
}

void ServerEndWithLastClient(ClientRec& closing) {
  if (closing.appGroupLeader || dispatchState.Ending()) return;
  const bool exitWithLastClient = SettingOn(Setting::ExitWithLastClient);
  const bool wasLast = clientTable.nClients == 0 ? !exitWithLastClient || closing.wmKind != WmKind::Local
                                                 : OnlyLocalManagerConnected() && closing.wmKind == WmKind::None;
  if (!wasLast) return;

  if (std::exchange(frontendLink.tunerStarted, false) && clientTable.nClients == 0 &&
      StoredSetting(Setting::StartupXdmcpBroadcast)) {
    return frontendLink.StartXdmcpBroadcast();
  }
  if (!exitWithLastClient && SettingOn(Setting::KeepRunningAfterLastClient)) return;
  frontendState.resetConfirmed = false;
  if (exitWithLastClient) {
    frontendHooks.PostCloseCommand();
  } else {
    frontendHooks.PostResetCommand();
  }
}

}  // namespace xserver
