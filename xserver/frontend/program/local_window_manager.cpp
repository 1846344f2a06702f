#include "xserver/frontend/program/local_window_manager.h"

#include "base/bytes.h"
#include "base/path.h"
#include "base/win/files.h"
#include "base/win/module.h"
#include "base/win/process.h"
#include "xserver/companions/ztctrl/user_interface.h"
#include "xserver/core/connection/listeners.h"
#include "xserver/core/hooks/desktop_hooks.h"
#include "xserver/core/hooks/frontend_hooks.h"
#include "xserver/core/properties/properties.h"
#include "xserver/core/protocol/predefined_atoms.h"
#include "xserver/core/records/screen.h"
#include "xserver/core/resources/atoms.h"
#include "xserver/core/settings/settings.h"
#include "xserver/core/transport/transport.h"
#include "xserver/frontend/platform/launch_program.h"
#include "xserver/frontend/text/window_manager_command.h"

namespace xserver {
namespace {

constexpr char kProgram[] = "lumwm.exe";
constexpr char kExecuteProperty[] = "LUMWM_EXECUTE";
constexpr char kEndCommand[] = "(end)";

bool programFound = false;

bool OnlyDecnet() {
  return transportStatus.Enabled(Transport::DECnet) && !transportStatus.Enabled(Transport::Tcp) &&
         !transportStatus.Enabled(Transport::Loopback);
}

}  // namespace

// The display is the one that this server listens on, which under Terminal Server can differ from the settings: the
// window manager is to manage this server's screen, and its stop request reaches it through this server's root.
bool StartLocalWindowManager() {
  const std::string path = base::JoinPath(win::ProgramFolder(), kProgram);
  programFound = win::FileExists(path);
  if (!programFound) return false;
  const std::string arguments =
      WindowManagerArguments({.logDestination = StoredSetting(StringSetting::LogDestination),
                              .resourceFile = StoredSetting(StringSetting::WindowManagerResourceFile),
                              .languageCode = ztctrl::UserInterfaceLanguageCode(),
                              .display = listenerStatus.activeDisplayNumber,
                              .decnetOnly = OnlyDecnet()});
  return LaunchProgram(path, arguments, std::nullopt, false).result == LaunchResult::Started;
}

void StopLocalWindowManager() {
  WindowRec* root = RootWindow();
  if (!programFound || !root) return;
  ChangeWindowProperty(*root, {.name = MakeAtom(kExecuteProperty),
                               .type = XA_STRING,
                               .format = 8,
                               .mode = PropertyMode::Replace,
                               .data = base::AsBytes(kEndCommand)});
}

bool IsLocalWindowManagerRunning() { return desktopHooks.LocalWindowManagerActive(); }

void InstallLocalWindowManager() {
  frontendHooks.StartLocalWindowManager = [] { StartLocalWindowManager(); };
  frontendHooks.StopLocalWindowManager = &StopLocalWindowManager;
}

}  // namespace xserver
