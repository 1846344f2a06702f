#include "terminal/connect/connection/connection_dialogs.h"

#include "base/win/window.h"
#include "terminal/companions/filk6x/names.h"
#include "terminal/connect/connect_hooks.h"
#include "terminal/connect/connection/session_connection.h"
#include "terminal/connect/files/common_dialog.h"
#include "terminal/resources/channel_files_ids.h"
#include "terminal/resources/connection_ids.h"
#include "terminal/settings/store/settings.h"
#include "terminal/shell/services/app_windows.h"
#include "terminal/shell/services/help.h"
#include "terminal/shell/services/messages.h"
#include "terminal/shell/services/product_folders.h"
#include "terminal/shell/services/setting_controls.h"

namespace terminal {
namespace {

constexpr DWORD kHelpSettingsFile = 49;
constexpr DWORD kHelpAlreadyConnected = 50;
constexpr DWORD kHelpLinkedConnection = 72;

class AlreadyConnectedDialog final : public HelpedDialog {
 public:
  AlreadyConnectedDialog() : HelpedDialog(IDD_ALREADY_CONNECTED, kHelpAlreadyConnected) {}

 private:
  void OnInit() override { Item(IDC_CONNECTED_TO).SetText(CurrentConnection().Description()); }
};

class LinkedConnectionDialog final : public HelpedDialog {
 public:
  explicit LinkedConnectionDialog(std::string path)
      : HelpedDialog(IDD_LINKED_CONNECTION, kHelpLinkedConnection), path_(std::move(path)) {}

  bool unlink = false;

 private:
  void OnInit() override {
    const auto attributes = filk::ReadAttributes(path_);
    const bool readOnly = attributes && attributes->readOnly;
    Item(IDC_LINKED_CONNECTION_FILE)
        .SetText(readOnly ? LoadLangString(IDS_LINKED_CONNECTION_READ_ONLY, {path_}) : path_);
    Item(IDC_LINKED_CONNECTION_SAVE).Enable(!readOnly);
    Item(readOnly ? IDC_LINKED_CONNECTION_UNLINK : IDC_LINKED_CONNECTION_SAVE).SetChecked(true);
  }

  bool OnOk() override {
    unlink = Item(IDC_LINKED_CONNECTION_UNLINK).Checked();
    return true;
  }

  std::string path_;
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
  LinkedConnectionDialog dialog{path};
  if (dialog.RunModal(owner) != IDOK) return;
  if (dialog.unlink) {
    SetSettingText(SettingId::LinkedConnection, "");
    SetSettingsModified(SettingsPart::ConnectionLink);
  } else if (ConnectUp().SaveDocumentFile(DocumentKind::Connection, path)) {
    ClearSettingsModified(SettingsPart::Connection);
  }
}

bool AskSettingsFile(HWND owner, vcom::SettingsFileRequest& request) {
  CommonFileDialog dialog{.name = request.name,
                          .folder = GetUserDirectory(),
                          .title = LoadLangString(IDS_CHOOSE_SETTINGS_TITLE),
                          .button = LoadLangString(IDS_CHOOSE_SETTINGS_BUTTON),
                          .filterId = IDS_CONNECTION_SETTINGS_FILTER,
                          .filterIndex = request.filterIndex,
                          .fallbackName = LoadLangString(IDS_SETTINGS_PATTERN),
                          .flags = OFN_PATHMUSTEXIST,
                          .helpContext = kHelpSettingsFile};
  const bool chosen = dialog.Run(owner);
  request.name = chosen ? dialog.name : "";
  return chosen;
}

void RunCommandWindowOptions(HWND commandWindow) { CommandWindowOptionsDialog{}.RunModal(commandWindow); }

}  // namespace terminal
