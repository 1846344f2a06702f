#include "terminal/connect/connection/connection_dialogs.h"

#include <dlgs.h>

#include <algorithm>

#include "base/win/window.h"
#include "terminal/common/settings/settings.h"
#include "terminal/connect/connect_hooks.h"
#include "terminal/connect/connection/session_connection.h"
#include "terminal/resources/channel_files_ids.h"
#include "terminal/resources/connection_ids.h"
#include "terminal/resources/documents_ids.h"
#include "terminal/services/app_windows.h"
#include "terminal/services/file_dialog.h"
#include "terminal/services/help.h"
#include "terminal/services/linked_file_dialog.h"
#include "terminal/services/messages.h"
#include "terminal/services/product_folders.h"
#include "terminal/services/setting_controls.h"

namespace terminal {
namespace {

constexpr DWORD kHelpSettingsFile = 49;
constexpr DWORD kHelpAlreadyConnected = 50;
constexpr DWORD kHelpLinkedConnection = 72;
// The connection's description is shown in a field of this many characters.
constexpr size_t kLongestDescription = 80;

class AlreadyConnectedDialog final : public HelpedDialog {
 public:
  AlreadyConnectedDialog() : HelpedDialog(IDD_ALREADY_CONNECTED, kHelpAlreadyConnected) {}

 private:
  void OnInit() override {
    Item(IDC_CONNECTED_TO).SetText(CurrentConnection().Description().substr(0, kLongestDescription));
  }
};

class CommandWindowOptionsDialog final : public HelpedDialog {
 public:
  CommandWindowOptionsDialog() : HelpedDialog(IDD_COMMAND_WINDOW_OPTIONS, 0) {}

 private:
  void OnInit() override {
    const SettingControls controls{Hwnd()};
    controls.CheckBoxFromSetting(IDC_COMMAND_WINDOW_IN_FRONT, SettingId::CommandWindowInFront);
    controls.CheckBoxFromSetting(IDC_COMMAND_WINDOW_CONFIRM_EXIT, SettingId::YclConfirmExit);
  }

  bool OnOk() override {
    const bool inFront = Item(IDC_COMMAND_WINDOW_IN_FRONT).Checked();
    if (inFront != IsSettingOn(SettingId::CommandWindowInFront)) SetSettingsModified(SettingsPart::Terminal);
    SetSetting(SettingId::CommandWindowInFront, inFront);
    SetSetting(SettingId::YclConfirmExit, Item(IDC_COMMAND_WINDOW_CONFIRM_EXIT).Checked());
    return true;
  }

  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != WM_COMMAND || LOWORD(wParam) != IDHELP) return HelpedDialog::OnMessage(message, wParam, lParam);
    HelpOnWindowText(Hwnd());
    return 0;
  }
};

}  // namespace

void ShowAlreadyConnected() {
  if (AlreadyConnectedDialog{}.Run()) ConnectUp().RunCommand(ConnectCommand::FileNewSession);
}

void SettleLinkedConnection(HWND owner) {
  SetSettingsModified(SettingsPart::Connection);
  if (!IsSettingsPartLinked(SettingsPart::Connection)) return;
  const std::string path = GetSettingString(SettingId::LinkedConnection);
  const LinkedFileChoice choice = AskAboutLinkedFile(owner, path, kHelpLinkedConnection);
  if (choice == LinkedFileChoice::Unlink) {
    SetSettingText(SettingId::LinkedConnection, "");
    SetSettingsModified(SettingsPart::ConnectionLink);
  } else if (choice == LinkedFileChoice::Save && ConnectUp().SaveDocumentFile(DocumentKind::Connection, path)) {
    ClearSettingsModified(SettingsPart::Connection);
  }
}

// The explorer-style dialog's buttons stand in a column at the right, level with the top of its file list.
class SettingsFileDialog final : public FileDialog {
 public:
  SettingsFileDialog() { explorerTemplate = IDD_SETTINGS_FILE_PROMPT; }

 private:
  void OnReady() override { StandButtonsAt(IDC_PROMPT_BUTTONS_PLACE); }
};

bool AskSettingsFile(HWND owner, vcom::SettingsFileRequest& request) {
  SettingsFileDialog dialog;
  dialog.name = request.Name();
  dialog.folder = GetUserDirectory();
  dialog.title = LoadLangString(IDS_CHOOSE_SETTINGS_TITLE);
  dialog.button = LoadLangString(IDS_CHOOSE_SETTINGS_BUTTON);
  dialog.filterId = FilterForShell(IDS_SESSION_FILTER);
  dialog.nameIfInvalid = LoadLangString(IDS_SETTINGS_PATTERN);
  dialog.filterIndex = request.FilterIndex();
  dialog.helpContext = kHelpSettingsFile;
  // The document may be one that is yet to be saved for the connection.
  dialog.mustExist = false;
  const bool chosen = dialog.Run(owner);
  request.SetName(chosen ? dialog.name : "");
  return chosen;
}

void RunCommandWindowOptions(HWND commandWindow) { CommandWindowOptionsDialog{}.RunModal(commandWindow); }

}  // namespace terminal
