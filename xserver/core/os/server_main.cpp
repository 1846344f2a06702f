/*
 * Takes the server from its first setup through one generation after another to its exit code.
 * ServerMain installs the hooks for fatal errors, initialises the server and enters the loop of
 * generations, whose end leads to the orderly cleanup. A fatal abort leaves by another way and
 * ends the process on the spot. LoadConnectionSettings stands apart from the loop: a reset loads
 * the settings again but does not derive the permissions and disabled transports anew.
 */
#include "xserver/core/os/server_main.h"

#include <new>

#include "xserver/core/allocator/allocator.h"
#include "xserver/core/connection/listeners.h"
#include "xserver/core/dispatch/dispatch.h"
#include "xserver/core/hooks/desktop_hooks.h"
#include "xserver/core/hooks/frontend_hooks.h"
#include "xserver/core/hooks/graphics_hooks.h"
#include "xserver/core/hooks/trace_hooks.h"
#include "xserver/core/os/select_thread.h"
#include "xserver/core/os/transports.h"
#include "xserver/core/server/generation.h"
#include "xserver/core/server/reset_guard.h"
#include "xserver/core/settings/settings.h"
#include "xserver/core/transport/transport.h"
#include "xserver/core/xdmcp/xdmcp.h"

namespace xserver {
namespace {

constexpr int kExitNotStarted = 0;
constexpr int kExitTerminated = 1;
constexpr int kExitAborted = 3;

// Pairs a setting with the permission that it takes away, so a new restriction needs only a row
// here.
constexpr std::pair<Setting, bool Permissions::*> kRestrictions[] = {
    {Setting::DisableSettingsDialog, &Permissions::settingsDialog},
    {Setting::DisableClientStarter, &Permissions::clientStarter},
    {Setting::DisableTrace, &Permissions::trace},
    {Setting::DisableExit, &Permissions::endServer},
    {Setting::DisableSplash, &Permissions::splashWindow},
    {Setting::DisableDecorations, &Permissions::decorations},
};

// No exit handlers run: the state that they would tidy cannot be trusted.
void Abort() {
  // TerminateProcess gives no later chance to tidy up, so the trace and the transports are ended
  // first.
  traceHooks.EndProtocolTrace();
  CloseTransports();
  TerminateProcess(GetCurrentProcess(), kExitAborted);
}

void GuardAgainstXdmcpResets(XdmcpResetGuard& guard) {
  // The guard is asked after each reset, and its first argument is false when XDMCP is off or does
  // not restart sessions.
  if (!guard.TooManyAfter(!XdmcpIsOff() && XdmcpRestartsSessions(), GetTimeInMillis())) return;
  if (!AskYesNoMessage(nullptr, Message::AskStopXdmcp)) return;
  XdmcpStop();
  XdmcpOpen(XdmcpState::Off);
}

// The window class is registered and unregistered once for each generation. If registering fails,
// even after several resets, the result is kExitNotStarted.
int RunGenerations() {
  XdmcpResetGuard guard;
  while (desktopHooks.RegisterClientWindowClass()) {
    StartGeneration();
    Dispatch();
    EndGeneration();
    desktopHooks.UnregisterClientWindowClass();
    // Terminate must be tested before the flags are cleared for the next generation, or a request
    // to end would be lost.
    if (dispatchState.exception & DispatchException::Terminate) return kExitTerminated;
    dispatchState.exception = 0;
    frontendHooks.ServerResetting();
    LoadServerSettings();
    LogInformationMessage(Message::ServerReset, dispatchState.serverGeneration + 1);
    GuardAgainstXdmcpResets(guard);
  }
  ReportErrorMessage(nullptr, Message::WindowClassFailed);
  return kExitNotStarted;
}

}  // namespace

void LoadConnectionSettings() {
  LoadServerSettings();
  for (const auto& [restriction, permission] : kRestrictions) {
    // Permissions are only taken away: a setting that is off leaves the permission as it was.
    if (SettingOn(restriction)) frontendState.permissions.*permission = false;
  }
  if (SettingOn(Setting::DisableTcp)) transportStatus.disabled |= TransportBit(Transport::Tcp);
  if (SettingOn(Setting::DisableDecnet)) transportStatus.disabled |= TransportBit(Transport::DECnet);
}

int ServerMain() {
  // Both hooks are set before the first step that may allocate, so that an early failure is
  // already reported through them.
  reportHooks.AbortServer = &Abort;
  allocatorHooks.ReportOutOfMemory = [] { ReportServerFatalError(Message::OutOfMemory); };
  try {
    graphicsHooks.NamePools();
    OsInit();
    LogInformationMessage(Message::ServerStarting);
    frontendHooks.ServerStarting();
    InitServer();
    const int exitCode = RunGenerations();
    traceHooks.EndProtocolTrace();
    FreeServer();
    frontendHooks.ServerTerminating();
    return exitCode;
  } catch (const std::bad_alloc&) {
    ReportServerFatalError(Message::OutOfMemory);
  }
}

}  // namespace xserver
