/*
 * Brings up the Windows side of the server in a fixed order and takes it down again.
 * InitServerInstance installs the hooks, checks the COM components, creates the command window,
 * applies the command line and establishes the user; then it starts the transports, the log and
 * DDE. Several steps can end the start with false, and ShutdownServerInstance then cleans up as it
 * does after a normal run. Stored settings and startupDecisions carry the results of the early
 * steps to the later ones.
 */
#include "xserver/frontend/program/server_instance.h"

#include "base/com/ptr.h"
#include "base/path.h"
#include "base/text.h"
#include "base/win/files.h"
#include "base/win/module.h"
#include "base/win/process.h"
#include "xserver/companions/ztctrl/com_refresh.h"
#include "xserver/companions/ztctrl/registry_object.h"
#include "xserver/companions/ztctrl/settings_store.h"
#include "xserver/companions/ztctrl/user_interface.h"
#include "xserver/core/allocator/allocator.h"
#include "xserver/core/os/server_main.h"
#include "xserver/core/os/transports.h"
#include "xserver/core/settings/settings.h"
#include "xserver/core/transport/transport.h"
#include "xserver/desktop/frontend_link.h"
#include "xserver/frontend/about/about_box.h"
#include "xserver/frontend/about/help.h"
#include "xserver/frontend/about/status_notice.h"
#include "xserver/frontend/attention/iconic_windows.h"
#include "xserver/frontend/command/command_window.h"
#include "xserver/frontend/dde/dde_service.h"
#include "xserver/frontend/platform/folders.h"
#include "xserver/frontend/platform/launch_program.h"
#include "xserver/frontend/program/com_components.h"
#include "xserver/frontend/program/command_line_copy.h"
#include "xserver/frontend/program/free_resources.h"
#include "xserver/frontend/program/serial_link.h"
#include "xserver/frontend/program/server_hooks.h"
#include "xserver/frontend/program/startup_options.h"
#include "xserver/frontend/program/startup_timer.h"
#include "xserver/frontend/program/user_identity.h"
#include "xserver/frontend/reports/reporting.h"
#include "xserver/frontend/splash/splash_window.h"
#include "xserver/frontend/starter/client_starter_link.h"
#include "xserver/frontend/starter/start_definition.h"
#include "xserver/gdi/batching/text_batch.h"

namespace xserver {
namespace {

// For failures that come before, or instead of, the language library.
void ShowNotFound(const char* name, const std::string& detail = "") {
  const std::string text = base::Format("Error: NOT FOUND %s", name) + detail;
  MessageBoxA(nullptr, text.c_str(), win::ModulePath().c_str(), MB_ICONERROR);
}

HRESULT AskRegistryObject() {
  com::Ptr<ztctrl::IZtRegistry> object;
  const HRESULT result =
      CoCreateInstance(ztctrl::kRegistryObjectClass, nullptr, CLSCTX_SERVER, IID_PPV_ARGS(object.Put()));
  char productName[ztctrl::kProductNameSize];
  // Creating the object is not enough: it must also answer a call. The product name itself is not
  // used.
  return FAILED(result) ? result : object->GetProductName(productName);
}

// The object is registered at the first start, and again when the suite has been moved.
bool QueryRegistryObject() {
  // There are at most two attempts. A success leaves the registration untouched, a first failure
  // refreshes it silently, and only the second one is shown.
  if (SUCCEEDED(AskRegistryObject())) return true;
  ztctrl::RefreshRegistryObject(GetModuleHandleA(nullptr));
  const HRESULT result = AskRegistryObject();
  // The code is printed in hexadecimal: a class that is still not registered, for example, shows
  // as 80040154.
  if (FAILED(result))
    ShowNotFound(ztctrl::kRegistryObjectName, base::Format("\nError Code: %x", static_cast<unsigned>(result)));
  return SUCCEEDED(result);
}

// The SECURITY extension reads its site policy from the user directory; a new one gets the policy that ships with
// the server, which the user may then change.
void ProvideSitePolicy(const std::string& userDirectory) {
  constexpr char kSitePolicyFile[] = "ztpolicy";
  const std::string shipped = base::JoinPath(win::ProgramFolder(), kSitePolicyFile);
  // With a policy already in place the copy fails, which keeps the user's changes, and the result
  // is ignored. The file name is appended without a separator, so userDirectory has to end in a
  // backslash.
  CopyFileA(shipped.c_str(), (userDirectory + kSitePolicyFile).c_str(), /*bFailIfExists=*/TRUE);
}

void CheckUserDirectory() {
  ztctrl::CreateDefaultUserDirectory();
  const std::string folder = StoredSetting(StringSetting::UserDirectory);
  std::string directory = folder;
  // The checks and messages take the directory without its final backslash, so "C:\zt\" becomes
  // "C:\zt". The stored text is kept in folder, because ProvideSitePolicy needs the backslash.
  if (directory.ends_with('\\')) directory.pop_back();
  // A missing directory ends the check here. A refused one only gives a warning, and the site
  // policy is still provided.
  if (!DirectoryExists(directory)) return ReportWarningMessage(nullptr, Message::UserDirectoryMissing, directory);
  if (!ztctrl::AcceptUserDirectory(directory)) ReportWarningMessage(nullptr, Message::UserDirectoryRefused, directory);
  ProvideSitePolicy(folder);
}

bool StartTransports() {
  if (InitTransports()) return true;
  // Tells a configuration that leaves no transport to start from transports that were tried and
  // failed, since the user has to act differently.
  const bool allDisabled = transportStatus.disabled == kAllTransports;
  ReportErrorMessage(nullptr, allDisabled ? Message::AllTransportsDisabled : Message::TransportsFailed);
  return false;
}

void StartLog(const std::string& commandLine) {
  // In a normal start this is the second call. The first comes before the command line is applied;
  // by now the configuration and the user are settled, and the log destination is theirs.
  InitMessageReporting(nullptr, StoredSetting(StringSetting::LogDestination));
  LogInformationMessage(Message::ProgramStarted, win::ModulePath());
  LogInformationMessage(Message::CommandLine, commandLine);
  const std::string oldSettings = base::JoinPath(win::ProgramFolder(), "zt.ini");
  if (win::FileExists(oldSettings)) LogInformationMessage(Message::OldSettingsFile, oldSettings);
}

constexpr char kRestartProgram[] = "ztrestart.exe";

// The new server gets this one's command line, so that it starts with the same configuration.
void RestartServerProgram() {
  const std::string program = base::JoinPath(win::ProgramFolder(), kRestartProgram);
  // A failed launch is reported and nothing more; this function does not end the running server.
  if (LaunchProgram(program, CommandLineCopy(), std::nullopt, false).result != LaunchResult::Started)
    ReportErrorMessage(nullptr, Message::RestartFailed, program);
}

// The broadcast at start is asked for once. When a display manager answered it and nothing else was started, the next
// start opens the user's saved broadcast definition, if there is one.
void EndStartupBroadcast() {
  constexpr char kBroadcastDefinition[] = "XDMCPBRD.ZTC";
  if (StoredSetting(Setting::StartupXdmcpBroadcast)) StoreSetting(Setting::StartupXdmcpBroadcast, 0);
  if (!StartupBroadcastAnswered() || DefinitionStarted()) return;
  // A startup definition that the user has set is not overwritten. Trimming makes a text of blanks
  // count as none.
  if (!base::Trim(StoredSetting(StringSetting::StartupDefinition)).empty()) return;
  const std::string saved = base::JoinPath(StoredSetting(StringSetting::UserDirectory), kBroadcastDefinition);
  if (win::FileExists(saved)) StoreSetting(StringSetting::StartupDefinition, saved);
}

void ShowSplashIfWanted() {
  // The NoSplash option clears the permission, so this has to run after the options are applied. A
  // missing logo bitmap also means no splash window.
  if (!frontendState.permissions.splashWindow || StoredSetting(Setting::DisableSplash)) return;
  if (const auto logo = FindLogoBitmap())
    ShowSplashWindow(*logo, GetModuleHandleA(nullptr), nullptr, kSplashTotalMillis, kSplashMinimumMillis);
}

}  // namespace

bool InitServerInstance(const std::string& commandLine, int showCommand, const std::function<void()>& mailboxOpen) {
  frontendState.programName = base::FileNameOf(win::ModulePath());
  // The copy must exist before the options are applied: an imported settings file is renamed in
  // it, and RestartServerProgram hands the result to the new server.
  KeepCommandLineCopy(commandLine);
  frontendLink.RestartServerProgram = &RestartServerProgram;
  // Without its language library the settings library cannot start; the components are checked all the same.
  const bool settingsReady = ztctrl::LanguageLibrary() != nullptr;
  InstallServerHooks();
  if (settingsReady) InitMessageReporting(nullptr, "");
  QueryRegistryObject();
  // Looked up ahead of the other options, because the component check that follows should find the
  // new registration.
  if (AsksToRegisterComponents(commandLine)) RegisterAllComComponents();
  CheckComComponents(GetModuleHandleA(nullptr));
  if (!settingsReady) {
    ShowNotFound(ztctrl::kLanguageLibraryName);
    return false;
  }
  if (!LoadFreeResourceLibrary()) return false;
  // Applying the options sends messages to this window, so it has to exist first.
  if (!CreateServerCommandWindow()) {
    ReportErrorMessage(nullptr, Message::StartWithoutCommandWindow);
    return false;
  }
  mailboxOpen();
  ResetIconicWindows();
  ApplyStartupOptions(commandLine, showCommand);
  frontendState.startMinimized =
      showCommand == SW_SHOWMINIMIZED || showCommand == SW_MINIMIZE || showCommand == SW_SHOWMINNOACTIVE;
  // The user id may come from the command line, so this follows ApplyStartupOptions.
  if (!EstablishUserIdentity(startupDecisions.userId)) return false;
  CheckUserDirectory();
  LoadConnectionSettings();
  // A slow start of the transports shows the splash window meanwhile.
  ShowSplashIfWanted();
  if (!StartTransports()) {
    // From here on a failing step closes the splash window before it returns; the earlier failures
    // come before it is shown.
    CloseSplashWindow();
    return false;
  }
  StartLog(commandLine);
  if (!StartDdeServer()) {
    CloseSplashWindow();
    return false;
  }
  // The server runs without the client starter too.
  ConnectClientStarterWhenServing();
  return true;
}

void ShutdownServerInstance() {
  OsVendorLogStub("");
  // HELP_QUIT shows nothing: it tells Windows Help that this program needs it no longer.
  ShowHelp(nullptr, StoredSetting(StringSetting::HelpFile), HELP_QUIT, 0);
  CloseProgressNotice();
  CloseSplashWindow();
  ReleaseClientStarter();
  FreeAboutBoxLists();
  // Reads and stores settings, so it runs while the user's identity is still established;
  // EndUserIdentity follows further down.
  EndStartupBroadcast();
  ReleaseSerialLinkInfo();
  StopDdeServer();
  ResetIconicWindows();
  DestroyServerCommandWindow();
  // Comes after the steps above, so that they can still report.
  CloseMessageReporting();
  CloseTransports();
  EndUserIdentity();
  UnloadFreeResourceLibrary();
  FreeBatchBuffer();
}

}  // namespace xserver
