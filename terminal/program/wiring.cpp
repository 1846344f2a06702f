/*
 * Connects the layers by filling tables of hooks, so that the engine, the connection code and the
 * start of the program can call functions of layers they do not include. InstallProgram comes
 * first and only stores what the start is to run; the layers, the settings and automation are set
 * up when the start calls the stored InstallLayers, in that order. The hooks of the shell, the
 * connection and the display are each filled by a function of their own, and the other layers
 * bring their own installers.
 */
#include "terminal/program/wiring.h"

#include "base/path.h"
#include "base/win/files.h"
#include "base/win/module.h"
#include "terminal/automation/members/members.h"
#include "terminal/automation/object/ole_startup.h"
#include "terminal/companions/vcomNGx/settings/settings_text.h"
#include "terminal/connect/connect_hooks.h"
#include "terminal/connect/connection/host_line.h"
#include "terminal/engine/window/display_window.h"
#include "terminal/input/executor.h"
#include "terminal/input/hotspots/hotspots.h"
#include "terminal/input/keymap/keyboard_window.h"
#include "terminal/input/keymap/keymap_editor.h"
#include "terminal/input/mouse/mouse_map_dialog.h"
#include "terminal/program/window/closing.h"
#include "terminal/program/window/main_loop.h"
#include "terminal/program/window/shell_commands.h"
#include "terminal/program/window/startup.h"
#include "terminal/script/commands/commands.h"
#include "terminal/services/app_windows.h"
#include "terminal/services/messages.h"
#include "terminal/services/product_folders.h"
#include "terminal/settings/apply/apply_settings.h"
#include "terminal/settings/dialogs/menu_setup.h"
#include "terminal/settings/dialogs/setup_commands.h"
#include "terminal/settings/documents/document_commands.h"
#include "terminal/settings/documents/document_file.h"
#include "terminal/settings/format/section_contents.h"
#include "terminal/settings/viewer/settings_viewer.h"
#include "terminal/shell/frame/command_states.h"
#include "terminal/shell/frame/layout.h"
#include "terminal/shell/frame/menus.h"
#include "terminal/shell/frame/new_session.h"
#include "terminal/shell/frame/status_line.h"
#include "terminal/shell/frame/title.h"
#include "terminal/shell/frame/toolbars.h"

namespace terminal {
namespace {

// Hooks that are not assigned here, TerminalBeep among them, are left as they were.
void InstallShell() {
  ShellHooks& shell = Shell();
  shell.SetStatusField = SetStatusField;
  shell.SetStatusLineMode = SetStatusLineMode;
  shell.GetStatusLineMode = GetStatusLineMode;
  shell.GetStatusMessageText = GetStatusMessageText;
  shell.RefreshStatusLine = RefreshStatusLine;
  shell.ExpandTitleTemplate = ExpandTitleTemplate;
  shell.UpdateWindowTitle = UpdateWindowTitle;
  shell.ApplyWindowSizeSetting = ApplyWindowSizeSetting;
  shell.UpdateFrameMenus = UpdateFrameMenus;
  shell.UpdateSystemMenuClose = UpdateSystemMenuClose;
  shell.ForEachMenuCommand = ForEachMenuCommand;
  shell.MenuCommandsState = MenuCommandsState;
  // The button and its new state are ignored: the refresh takes no arguments and is not limited to
  // the one that changed.
  shell.SetToggleButton = [](ToggleButton, bool) { RefreshToolbarButtons(); };
}

// The new session reads the connection from a document, and removes that.
void FillSessionList(HWND, const vcom::ConnectionSettings& settings) {
  DocumentWriter out(DocumentType::Connection);
  // Only the settings that were changed go into the document, beside the type of the connection.
  WriteContents(out, ConnectionContents{settings.Text(vcom::Property::Type), vcom::ChangedSettingsText(settings)});
  const auto bytes = out.Finish();
  const std::string path = HandOverPath();
  // The test for missing bytes comes first, since they are dereferenced right after it. On either
  // failure the user gets the message and no session is started.
  if (!bytes || WriteDocumentBytes(path, *bytes) != DocumentError::None) {
    ShowMessage(SettingsFileErrorMessage(DocumentError::WriteFailed), kError, {path});
  } else if (!StartNewSession(win::ModulePath(), SettingsArguments(path))) {
    // A session that never started cannot remove the document, so it is deleted here.
    DeleteFileA(path.c_str());
  }
}

void InstallConnectionHelpers() {
  ConnectHooks& connect = ConnectUp();
  connect.IsCommandDisabled = [](ConnectCommand command) {
    // ConnectCommand is cast straight to CommandId, here and in RunCommand, so the two
    // enumerations must keep the same numbers.
    return !FindCommandDescriptor(static_cast<CommandId>(command)).switchedOn;
  };
  // The command runs as a key action, by the same route as an action assigned to a key.
  connect.RunCommand = [](ConnectCommand command) { ExecuteAction(KeyAction(static_cast<CommandId>(command))); };
  connect.FillSessionList = FillSessionList;
}

void InstallDisplayHelpers() {
  DisplayHooks& display = Display();
  display.MainWindow = MainWindow;
  display.DialogOwner = DialogOwner;
  // The folder is looked up at each call, not when the hook is installed.
  display.FontsFolder = [] { return LocateProductDir(ProductFolder::Fonts); };
  display.LocateFontFile = [](const std::string& name) { return LocateProductFile(ProductFolder::Fonts, name); };
  display.UserDirectory = GetUserDirectory;
  display.IsTrafficTraced = IsTrafficTraced;
  display.TraceTraffic = TraceTraffic;
  // This is not GetStatusLineHeight, which gives the height of the frame's own status bar; the two
  // names are easily confused.
  display.StatusLineHeight = GetSystemStatusLineHeight;
  display.UseStatusFaceFont = UseStatusFaceFont;
  display.LayOutStatusLine = LayOutStatusLine;
}

}  // namespace

void InstallLayers() {
  InstallMainLoop();
  InstallShell();
  InstallShellCommands();
  InstallConnectionHelpers();
  InstallDisplayHelpers();
  InstallDocuments();
  InstallSetupDialogs();
  InstallSettingsViewer();
  InstallMenuSetup();
  InstallCommandLanguage();
  InstallHotspots();
  InstallMouseMapDialog();
  InstallKeyMapEditor();
  InstallKeyboardWindow();
}

void InstallProgram() {
  StartupHooks& startup = Startup();
  // Replaces nothing at once: the lambda runs when the start of the program calls it. Layers come
  // before StartSettings, because their installers must be done before settings are loaded.
  startup.InstallLayers = [] {
    InstallLayers();
    // Automation binds its properties to the settings by their names, so it comes after the setting table.
    StartSettings();
    automation::InstallAutomation();
  };
  startup.StartAutomation = automation::StartAutomation;
  startup.StopAutomation = automation::StopAutomation;
  startup.OleInitializeFailed = [](long result) { automation::ReportOleInitializeFailure(result); };
}

}  // namespace terminal
