/*
 * Takes the program from its command line to the main loop, and cleans up after it. RunTerminal
 * creates the session under a mutex shared with other sessions, loads the settings, shows the
 * window, runs the start-up scripts and then connects. That order matters, since scripts need the
 * settings, and one of them may connect or end the program itself. The Starting state covers the
 * way up to the scripts, and keeps the frame from taking its first sizes for the user's. The
 * layers above take part through the hooks in Startup().
 */
#include "terminal/program/window/startup.h"

#include <algorithm>

#include "base/com/ptr.h"
#include "base/path.h"
#include "base/text.h"
#include "base/win/files.h"
#include "base/win/guards.h"
#include "terminal/common/automation_hooks.h"
#include "terminal/common/periphery_hooks.h"
#include "terminal/companions/usek6x/product_registry.h"
#include "terminal/connect/channels/channels.h"
#include "terminal/connect/connection/connect_commands.h"
#include "terminal/connect/connection/connection_items.h"
#include "terminal/connect/connection/session_connection.h"
#include "terminal/connect/install.h"
#include "terminal/connect/library_transfer/transfer_services.h"
#include "terminal/engine/window/font_files.h"
#include "terminal/input/keyboard.h"
#include "terminal/input/model/command_table.h"
#include "terminal/input/printing/print_commands.h"
#include "terminal/input/printing/print_state.h"
#include "terminal/program/window/main_loop.h"
#include "terminal/resources/channel_files_ids.h"
#include "terminal/resources/frame_ids.h"
#include "terminal/services/app_windows.h"
#include "terminal/services/messages.h"
#include "terminal/services/product_folders.h"
#include "terminal/settings/apply/apply_settings.h"
#include "terminal/settings/dialogs/color_controls.h"
#include "terminal/settings/documents/document_commands.h"
#include "terminal/settings/documents/document_dialogs.h"
#include "terminal/settings/documents/documents.h"
#include "terminal/settings/documents/session_colors.h"
#include "terminal/settings/documents/session_defaults.h"
#include "terminal/settings/documents/session_parts.h"
#include "terminal/shell/frame/about.h"
#include "terminal/shell/frame/default_toolbars.h"
#include "terminal/shell/frame/layout.h"
#include "terminal/shell/frame/menus.h"
#include "terminal/shell/frame/new_session.h"
#include "terminal/shell/frame/session_table.h"
#include "terminal/shell/frame/title.h"
#include "terminal/shell/model/command_line.h"

namespace terminal {
namespace {

// Sessions that start together take turns, so that only the first shows the splash window.
constexpr char kStartMutex[] = "VantorelSplashMutex";
// The longest a session waits for its turn, so that one that hangs while starting cannot block the
// others for good.
constexpr DWORD kStartPatienceMs = 60'000;
// Windows 95 and Windows NT 4 both report major version 4.
constexpr DWORD kFirstNewShellVersion = 4;

// False on a Windows that is too old.
bool NoteWindowsVersion() {
  // GetVersionExA fails unless the structure's size is filled in first.
  OSVERSIONINFOA version{.dwOSVersionInfoSize = sizeof version};
  GetVersionExA(&version);
  const bool nt = version.dwPlatformId == VER_PLATFORM_WIN32_NT;
  App().state.Set(AppState::WindowsNt, nt);
  App().mode.Set(AppMode::Windows95, !nt);
  App().mode.Set(AppMode::NewShell, version.dwMajorVersion >= kFirstNewShellVersion);
  // Only NT can be too old here: NT 3.51 has major version 3 and is turned away.
  return !nt || version.dwMajorVersion >= kFirstNewShellVersion;
}

void LoadStartupDocument(const CommandLine& line) {
  if (line.settingsFile.empty()) {
    const std::string own = base::JoinPath(GetUserDirectory(), LoadLangString(IDS_DEFAULT_SETTINGS_FILE));
    // The user's own default file may be missing, which is no error. Loading it does not set the
    // current document type, as a named file does.
    if (win::FileExists(own)) LoadDocumentFile(DocumentKind::Session, own);
    return;
  }
  // The document named at start-up counts as opened as what it is: a connection document is set up and connected as
  // one.
  if (LoadDocumentFile(DocumentKind::Session,
                       LocateProductFile(ProductFolder::Settings, line.settingsFile).value_or(line.settingsFile))) {
    SetCurrentDocumentType(LoadedDocumentKind());
  }
  // A hand-over file serves a single start, so it is deleted even if it could not be loaded.
  if (IsHandOverPath(line.settingsFile)) DeleteFileA(line.settingsFile.c_str());
}

void UseAddress(const TelnetAddress& address) {
  vcom::Connection& connection = CurrentConnection();
  connection.SetText(vcom::Property::Type, "TELNET");
  connection.SetText(vcom::Property::Host, address.host);
  // Without a port in the address the connection keeps the one it has.
  if (address.port) connection.SetNumber(vcom::Property::TelnetPort, *address.port);
  ApplyConnectionSettingChange();
}

// Later steps override earlier ones: the site's defaults, then the document, then the address from
// the command line.
void LoadSettings(const CommandLine& line) {
  const base::ScopedValue ownConnection(App().connectionOnCommandLine, line.address.has_value());
  ResetToolbars();
  ApplyWindowSizeSetting();
  LoadSiteDefaults();
  LoadStartupDocument(line);
  if (line.address) UseAddress(*line.address);
  // Loading changes settings too. Marked as saved here, they do not make SettleChanges ask about
  // them on exit.
  NoteSettingsSaved();
  ClearSettingsModified(SettingsPart::All);
  UpdateWindowTitle();
}

void ShowMainWindow(int show) {
  const WindowPlacement& placement = SessionPlacement();
  const bool placed = IsSettingOn(SettingId::SaveWindowPosition);
  const bool usual = show == SW_SHOWNORMAL || show == SW_SHOWDEFAULT || show == SW_SHOW;
  // A saved maximized state counts only if the caller asked for an ordinary window. A shortcut
  // that starts the program minimized still gets its way.
  ShowWindow(MainWindow(), usual && placed && placement.main.state == ShowState::Maximized ? SW_SHOWMAXIMIZED : show);
  UpdateWindow(MainWindow());
  if (placed && placement.commandWindowOpen && FindCommandDescriptor(CommandId::CommandWindow).switchedOn)
    Scripts().CreateCommandWindow();
}

// An installer leaves the name of a script here that is to run at the next start, and only then.
void RunOnceScript() {
  const auto file = usek::OpenProductKey(usek::RegistryScope::User, "Kesta").ReadText("RunOnce");
  if (!file) return;
  // Deleted before the script runs, so that a script that fails or ends the program does not come
  // back at the next start.
  usek::DeleteRegistryValue("Kesta", "RunOnce");
  // The extension alone decides, in upper or lower case: .nbs is Basic, and everything else is run
  // as Ycl.
  const bool basic = base::EqualsIgnoringCase(base::ExtensionOf(*file), ".nbs");
  Scripts().RunScriptFile(basic ? ScriptLanguage::Basic : ScriptLanguage::Ycl, *file, {});
}

void RunStartupScripts(const CommandLine& line) {
  RunOnceScript();
  for (const StartupScript& script : line.scripts) {
    // Looked at before each script, because the one before it, the run-once script included, may
    // have asked for the exit.
    if (App().closePending || App().state.Has(AppState::Closing)) return;
    script.isFile ? Scripts().RunScriptFile(script.language, script.text, script.arguments)
                  : Scripts().RunScriptText(script.language, script.text);
  }
}

void ConnectAtStart(const CommandLine& line) {
  // The scripts have run by now, and may have connected or begun to close the program.
  if (line.noConnect || line.automation || IsConnected() || App().closePending || App().state.Has(AppState::Closing))
    return;
  // An address on the command line is meant to be connected to, whatever the start-up setting
  // says.
  const auto action = line.address ? StartupAction::Config : GetSettingAs<StartupAction>(SettingId::StartupAction);
  const bool hasDocument = !line.settingsFile.empty();
  if (line.askForSettings) {
    OpenDocumentCommand();
  } else if (action == StartupAction::Config || (hasDocument && action == StartupAction::OpenSettings) ||
             LoadedDocumentKind() == DocumentKind::Connection) {
    // A connection that is not set up is passed over without a dialog.
    if (CurrentConnection().IsSetUp()) CheckConnectAllowed();
  } else if (action != StartupAction::NoConnect) {
    RunConnectionSetup(ConnectionSetupKind::StartupAction);
  }
}

}  // namespace

StartupHooks& Startup() {
  // constinit makes the table usable before any other code runs. InstallLayers and
  // OleInitializeFailed are called without a test, so they must be filled in before RunTerminal.
  static constinit StartupHooks hooks;
  return hooks;
}

// False means the program cannot go on, and the caller then exits. The layers are installed first
// because the steps after them build on them, and the steps that need a window follow frame.Open.
bool CreateSession(FrameWindow& frame) {
  Startup().InstallLayers();
  StartSettings();
  if (!CreateSessionConnection() || !OpenHostChannel()) return false;
  if (!InstallBitmapFonts()) {
    ShowMessage(IDS_SCREEN_FONTS_MISSING, kError);
    return false;
  }
  if (!frame.Open()) return false;
  // The colour page's templates come from the language library and name these classes.
  RegisterColorControls(GetLangInstance());
  InitKeyboard();
  InstallConnect();
  InstallPrinting();
  // The first settings that ask for a printer check that it is still there.
  Printing().checkPending = true;
  ResetTransferLogonStrings();
  BindConnectionToWindow();
  UseBuiltInColors();
  Periphery().CreateDefaultHotspots();
  // This must happen while RunTerminal holds the mutex: the next session to get its turn looks in
  // SessionWindows to see whether it is the first.
  JoinSessionTable(frame.Hwnd());
  return true;
}

int RunTerminal(std::string_view arguments, int show) {
  // Message texts come from this library, so its absence has to be reported with a text written
  // out here.
  if (!GetLangInstance()) {
    MessageBoxA(nullptr, "The language library KESTAENU.NLR could not be found. Please install the program again.",
                "Kesta", MB_ICONERROR);
    return EXIT_FAILURE;
  }
  if (!NoteWindowsVersion()) {
    ShowMessage(IDS_WINDOWS_TOO_OLD, kError);
    return EXIT_FAILURE;
  }
  App().commandLine = arguments;
  App().state.Set(AppState::Starting);
  const CommandLine line = ParseCommandLine(arguments);
  if (!line.userDirectory.empty()) SetUserDirectory(line.userDirectory);

  // Declared before the frame, and so destroyed after it: COM is still there while the window
  // goes.
  const com::Apartment apartment;
  FrameWindow frame;
  {
    // The block ends the turn once the session is created. Loading settings and running scripts
    // can take long, and other sessions need not wait for that.
    const win::Handle mutex{CreateMutexA(nullptr, FALSE, kStartMutex)};
    const win::MutexLock turn(mutex, kStartPatienceMs);
    const bool first = !line.noSplash && !line.automation && SessionWindows().empty();
    const auto splash = first ? ShowSplashWindow() : nullptr;
    if (!apartment) {
      Startup().OleInitializeFailed(apartment.Result());
      return EXIT_FAILURE;
    }
    if (!CreateSession(frame)) return EXIT_FAILURE;
  }
  if (line.web) Automation().CreateLocatorObject2();
  LoadSettings(line);
  if (!Startup().StartAutomation(line.automation)) return EXIT_FAILURE;
  // Under automation the window stays hidden here, and SettleChanges asks no questions for a
  // window that is not visible.
  if (!line.automation) ShowMainWindow(show);
  if (!line.rejected.empty()) ShowMessage(IDS_BAD_COMMAND_LINE, kWarning, {line.rejected});
  MarkTransportReady();
  // Cleared only after the window is shown, so that the sizes it gets on the way are not followed
  // up as the user's.
  App().state.Clear(AppState::Starting);
  UpdateFrameMenus();
  RunStartupScripts(line);
  ConnectAtStart(line);

  RunMainLoop();
  Startup().StopAutomation();
  RemoveBitmapFonts();
  // The logoff comes last, when the session has been put away. MayClose clears endSession if the
  // close is refused.
  if (App().endSession) ExitWindowsEx(EWX_LOGOFF, 0);
  return EXIT_SUCCESS;
}

}  // namespace terminal
