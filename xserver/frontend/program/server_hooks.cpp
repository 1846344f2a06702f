/*
 * Fills the hook tables through which the layers of the server call the settings library and the
 * frontend. InstallServerHooks is the entry: it connects the setting store first, then the
 * frontend, and after them the GDI, desktop, font, extension and trace parts. Many hooks are plain
 * addresses of functions; where an event needs several steps, a lambda or a small function here
 * fixes their order. GetWindowsPlatform is installed as a hook and can also be called directly.
 */
#include "xserver/frontend/program/server_hooks.h"

#include "base/win/files.h"
#include "xserver/companions/ztctrl/settings_store.h"
#include "xserver/companions/ztctrl/user_interface.h"
#include "xserver/core/dispatch/dispatch.h"
#include "xserver/core/os/select_thread.h"
#include "xserver/core/settings/settings.h"
#include "xserver/desktop/desktop.h"
#include "xserver/desktop/frontend_link.h"
#include "xserver/ext/extensions.h"
#include "xserver/fonts/font_services.h"
#include "xserver/fonts/layer/font_settings.h"
#include "xserver/frontend/about/about_box.h"
#include "xserver/frontend/about/status_notice.h"
#include "xserver/frontend/about/support_info.h"
#include "xserver/frontend/attention/iconic_windows.h"
#include "xserver/frontend/capture/capture_dialogs.h"
#include "xserver/frontend/command/command_messages.h"
#include "xserver/frontend/command/command_window.h"
#include "xserver/frontend/command/server_menu.h"
#include "xserver/frontend/database/resource_loader.h"
#include "xserver/frontend/dialogs/file_dialog.h"
#include "xserver/frontend/dialogs/printer.h"
#include "xserver/frontend/platform/keyboard_language.h"
#include "xserver/frontend/program/initial_session.h"
#include "xserver/frontend/program/local_window_manager.h"
#include "xserver/frontend/program/performance_tuner.h"
#include "xserver/frontend/program/serial_link.h"
#include "xserver/frontend/program/startup_timer.h"
#include "xserver/frontend/program/trace_services.h"
#include "xserver/frontend/program/window_manager_timer.h"
#include "xserver/frontend/reports/message_box.h"
#include "xserver/frontend/reports/reporting.h"
#include "xserver/frontend/settings/keyboard_page.h"
#include "xserver/frontend/settings/settings_relay.h"
#include "xserver/frontend/splash/splash_window.h"
#include "xserver/frontend/starter/client_starter_link.h"
#include "xserver/frontend/starter/host_chooser.h"
#include "xserver/frontend/starter/start_definition.h"
#include "xserver/gdi/display/display_metrics.h"
#include "xserver/gdi/screen/screen_init.h"
#include "xserver/trace/protocol_trace.h"

namespace xserver {
namespace {

std::string FullPathIfExists(const std::string& path) {
  // The empty text stands for both an empty path and a missing file, so a caller needs one test
  // only. The empty path is sorted out before the disk is asked.
  return !path.empty() && win::FileExists(path) ? win::FullPath(path) : "";
}

// Runs at the start, from ServerStarting, and again when the server terminates. The flag comes
// from the LogSettings option and is read at each call, so the option counts although the hook is
// installed before the command line is applied.
void LogSettingsIfAsked() { LogAllSettings(frontendState.logAllSettings); }

void ServerStarting() {
  LogStartingFacts();
  LogSettingsIfAsked();
  PrepareDefinitions();
}

// Goes first in InstallServerHooks, so that the installers after it find the setting hooks already
// filled.
void InstallSettingStore() {
  settingStoreHooks.GetNumeric = &ztctrl::GetNumeric;
  settingStoreHooks.GetString = &ztctrl::GetString;
  settingStoreHooks.SetNumeric = [](Setting id, int32_t value) { ztctrl::SetNumeric(id, value); };
  settingStoreHooks.SetString = &ztctrl::SetString;
  settingStoreHooks.SettingsLoaded = &ztctrl::ReopenConfiguration;
  PreFilterMessage = &ztctrl::PreFilterMessage;
}

void InstallFrontend() {
  frontendHooks.GetWindowsPlatform = &GetWindowsPlatform;
  frontendHooks.FullPathIfExists = &FullPathIfExists;
  frontendHooks.ServerStarting = &ServerStarting;
  messageBoxHooks.CloseSplashWindow = &DropSplashWindow;
  frontendHooks.FontsInitialized = [] {
    CloseSplashWindow();
    StartInitialSession();
  };
  // The resources are in place before the input devices, the fonts and the first client.
  frontendHooks.RootWindowCreated = [] {
    if (SettingOn(Setting::LoadResourceDatabase)) {
      LoadResourceDatabase(ActiveSetting(StringSetting::ResourceDatabaseFile), ResourceCommand::Load);
    } else {
      // With the database switched off there is no load that could use the clients' resource
      // options, so they are freed instead.
      FreeClientResourceOptions();
    }
  };
  frontendHooks.GenerationStarted = [] {
    // These facts are logged in the first generation only. The steps below have no such test and
    // run again in each generation that follows a reset.
    if (dispatchState.serverGeneration == 1) LogRunningFacts();
    RefreshAboutBoxList();
    // Counterpart of the GenerationEnded hook, which turns the deferral on: between two
    // generations the command window's messages are held back. It is lifted before the window
    // manager is started and the client starter is told.
    DeferCommandWindowMessages(false);
    StartWindowManagerIfWanted();
    ClientStarterRequestLoopStarted();
  };
  InstallClientResourceOptions();
  InstallStartupTimer();
  // The result is dropped on purpose: the server runs on whether or not the loopback transport is
  // enabled and the block could be made.
  frontendHooks.ServerClientCreated = [] { InitSerialLinkSupport(); };
  frontendHooks.TransportCountersChanged = &NoteSocketsChanged;
  InstallIconicWindows();
  InstallSupportInfo();
  InstallClientStarterLink();
  InstallLocalWindowManager();
  InstallWindowManagerTimer();
  InstallPerformanceTuner();
  InstallServerMenu();
  InstallFileDialogs();
  InstallCaptureDialogs();
  InstallStatusNotice();
  InstallHostChooser();
  frontendLink.RefreshAboutBoxList = &RefreshAboutBoxList;
  frontendLink.EnableAboutBoxRefresh = &EnableAboutBoxRefresh;
  frontendLink.DeferCommandWindowMessages = [](bool on) { DeferCommandWindowMessages(on); };
  frontendLink.StartXdmcpBroadcast = &StartStartupBroadcast;
  // The -1 stands for a language toggle that is not active, so the caller can tell this from a
  // mode.
  frontendLink.KeyboardLanguageMode = [] { return LanguageToggleActive() ? GetKeyboardLanguageMode() : -1; };
  frontendLink.UserInterfaceLanguage = &ztctrl::UserInterfaceLanguageCode;
  // The own box cannot show the texts of the other keyboard-language modes.
  messageBoxHooks.UseOwnBox = [] { return GetKeyboardLanguageMode() == 1; };
  frontendLink.CloseKeyboardToolWindow = &CloseKeyboardToolWindow;
  OpenFontSettingsPage = [] { OpenSettingsDialog(SettingsPage::Fonts, /*wait=*/true); };
  frontendHooks.GenerationEnded = [] { DeferCommandWindowMessages(true); };
  frontendHooks.ServerTerminating = &LogSettingsIfAsked;
  frontendHooks.ServerResetting = [] {
    ForgetSettingsChanges();
    // Posted after the noted settings changes are forgotten; posting does not wait for the client
    // starter to handle the command.
    PostToClientStarterProgram(WM_COMMAND, kServerResetCommand);
  };
  // A settings load outside a reset, as the administration extension makes one, may change whether the screen window
  // fills the display, and with it the client offsets of the desktop metrics; the printer may have changed too.
  frontendHooks.SettingsLoaded = [] {
    UpdateWorkArea();
    CheckConfiguredPrinter(true);
  };
}

}  // namespace

WindowsPlatform GetWindowsPlatform() {
  // The static is initialized by the first call, and later calls reuse the answer without asking
  // Windows again.
  static const WindowsPlatform platform = [] {
    // The initializer fills the structure's first member, its size, which GetVersionExA requires,
    // and sets the rest to zero.
    OSVERSIONINFOA version{sizeof version};
    if (!GetVersionExA(&version)) return WindowsPlatform::Unknown;
    if (version.dwPlatformId == VER_PLATFORM_WIN32_NT) return WindowsPlatform::NT;
    return version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS ? WindowsPlatform::Windows95 : WindowsPlatform::Win32s;
  }();
  return platform;
}

void InstallServerHooks() {
  // Only pointers are stored up to the end of this function's frontend part where settings are
  // concerned: the lambdas read them when an event comes, by which time the command line may have
  // chosen another configuration.
  InstallSettingStore();
  InstallFrontend();
  InstallGdi();
  InstallDesktop();
  InstallFontServices();
  InstallExtensions();
  trace::InstallProtocolTrace();
  InstallTraceServices();
}

}  // namespace xserver
