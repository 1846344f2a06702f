/*
 * Runs four small dialogs, two for settings and two for texts of the current connection. The
 * preferences and DDE dialogs follow one path: OnInit fills the controls from the settings and
 * greys the locked ones, and OnOk writes the controls back. Both build SettingControls without a
 * record, where the setup pages pass a working copy. The two connection texts bypass these
 * bindings and go to the current connection.
 */
#include "terminal/settings/dialogs/small_dialogs.h"

#include "terminal/companions/usek6x/appearance.h"
#include "terminal/companions/usek6x/language.h"
#include "terminal/companions/usek6x/message_box.h"
#include "terminal/connect/connection/connection_items.h"
#include "terminal/connect/connection/session_connection.h"
#include "terminal/resources/common_ids.h"
#include "terminal/resources/setup_ids.h"
#include "terminal/services/app_windows.h"
#include "terminal/services/help.h"
#include "terminal/services/messages.h"
#include "terminal/services/setting_controls.h"

namespace terminal {
namespace {

using Id = SettingId;

constexpr DWORD kPreferencesHelp = 310;
constexpr DWORD kDdeHelp = 389;
// Both connection texts share this limit: the host through LimitText, the password through the
// input request.
constexpr size_t kConnectionTextLength = 63;  // and the terminator

// OnInit and OnOk both walk this table, so a box added here is filled, greyed when locked and
// stored without further code.
constexpr std::pair<int, SettingId> kPreferenceBoxes[] = {{IDC_PREFERENCES_SAVE_PASSWORDS, Id::SavePasswords},
                                                          {IDC_PREFERENCES_SAVE_WINDOW, Id::SaveWindowPosition},
                                                          {IDC_PREFERENCES_LINK_BOX, Id::DisplayLinkCheckBox}};

class PreferencesDialog : public HelpedDialog {
 public:
  PreferencesDialog() : HelpedDialog(IDD_PREFERENCES, kPreferencesHelp) {}

 private:
  SettingControls Controls() const { return SettingControls(Hwnd()); }

  void OnInit() override {
    const SettingControls bound = Controls();
    for (const auto& [control, id] : kPreferenceBoxes) {
      bound.CheckBoxFromSetting(control, id);
      bound.DisableIfLocked(control, id);
    }
    // Comes after the loop, so the box ends up grey when either its lock or EnableSavePasswords
    // forbids it. Its check mark stays as the setting has it.
    if (!IsSettingOn(Id::EnableSavePasswords)) Item(IDC_PREFERENCES_SAVE_PASSWORDS).Enable(false);
    bound.CheckBoxFromSetting(IDC_PREFERENCES_CONFIRM_EXIT, Id::ConfirmExit);
    bound.FillComboFromSetting(IDC_PREFERENCES_SAVE_CHANGES, Id::SaveChanges);
    bound.DisableIfLocked(IDC_PREFERENCES_CONFIRM_EXIT, Id::ConfirmExit);
    bound.DisableIfLocked(IDC_PREFERENCES_SAVE_CHANGES, Id::SaveChanges);
  }

  bool OnOk() override {
    const SettingControls bound = Controls();
    SetSettingText(Id::StartupConnection, "");
    // The setting still holds its old value here, so the test catches the change from on to off.
    // Once the loop below has stored the box, the two would agree and the message would not
    // appear. The answer to the message is not used; storing goes on regardless.
    if (IsSettingOn(Id::SavePasswords) && !Item(IDC_PREFERENCES_SAVE_PASSWORDS).Checked())
      usek::MessageBoxById(Hwnd(), kInformation, IDS_PASSWORDS_TITLE, IDS_PASSWORDS_FORGOTTEN,
                           {LoadLangString(IDS_PASSWORDS_WHERE)});
    for (const auto& [control, id] : kPreferenceBoxes) bound.SettingFromCheckBox(control, id);
    bound.SettingFromCombo(IDC_PREFERENCES_SAVE_CHANGES, Id::SaveChanges);
    bound.SettingFromCheckBox(IDC_PREFERENCES_CONFIRM_EXIT, Id::ConfirmExit);
    return true;
  }
};

class DdeSetupDialog : public HelpedDialog {
 public:
  DdeSetupDialog() : HelpedDialog(IDD_DDE_SETUP, kDdeHelp) {}

 private:
  SettingControls Controls() const { return SettingControls(Hwnd()); }

  void OnInit() override {
    const SettingControls bound = Controls();
    bound.EditFromSetting(IDC_DDE_TIMEOUT, Id::DdeTimeout, SettingControls::EditKind::LowWord);
    bound.EditFromSetting(IDC_DDE_NAME, Id::DdeServerName);
    // The server name is typed by the user, so it takes the font of typed texts.
    Item(IDC_DDE_NAME).Send(WM_SETFONT, reinterpret_cast<WPARAM>(usek::DialogFont()), TRUE);
    bound.CheckBoxFromSetting(IDC_DDE_ENABLED, Id::DdeServerEnable);
    // The first element names std::pair so that the type of the list can be deduced; the bare
    // braces after it take that type.
    for (const auto& [control, id] : {std::pair{IDC_DDE_TIMEOUT, Id::DdeTimeout},
                                      {IDC_DDE_NAME, Id::DdeServerName},
                                      {IDC_DDE_ENABLED, Id::DdeServerEnable}})
      bound.DisableIfLocked(control, id);
  }

  // Nothing is stored unless both fields hold valid values.
  bool OnOk() override {
    const SettingControls bound = Controls();
    if (!bound.ValidateSettingField(IDC_DDE_TIMEOUT, Id::DdeTimeout, IDS_DDE_TIMEOUT_FIELD)) return false;
    if (!bound.ValidateSettingField(IDC_DDE_NAME, Id::DdeServerName, IDS_DDE_NAME_FIELD)) return false;
    bound.SettingFromEdit(IDC_DDE_TIMEOUT, Id::DdeTimeout);
    bound.SettingFromEdit(IDC_DDE_NAME, Id::DdeServerName);
    bound.SettingFromCheckBox(IDC_DDE_ENABLED, Id::DdeServerEnable);
    return true;
  }
};

// One field for the text of the connection.
class ConnectionTextDialog : public win::Dialog {
 public:
  ConnectionTextDialog() : Dialog(usek::LanguageLibrary(), IDD_CONNECTION_TEXT) {}

 private:
  void OnInit() override {
    Item(IDC_CONNECTION_TEXT).LimitText(kConnectionTextLength);
    Item(IDC_CONNECTION_TEXT).Send(WM_SETFONT, reinterpret_cast<WPARAM>(usek::DialogFont()), TRUE);
  }

  bool OnOk() override {
    CurrentConnection().SetText(vcom::Property::Host, Item(IDC_CONNECTION_TEXT).Text());
    return true;
  }
};

}  // namespace

bool AskConnectionText() {
  const usek::InputRequest request{
      .title = LoadLangString(IDS_PROGRAM_NAME),
      .prompt = LoadLangString(IDS_CONNECTION_PASSWORD_PROMPT) + "\n" + LoadLangString(IDS_CONNECTION_PASSWORD_TEXT),
      .maxLength = kConnectionTextLength,
      .password = true};
  const auto answer = usek::InputBox(DialogOwner(), request);
  // A cancelled box gives no answer, and the && then stops before the connection is touched. With
  // an answer, the result tells whether the setting was accepted.
  return answer && SetConnectionSettingText(CurrentConnection(), Id::ConnectionPassword, *answer);
}

// OnOk has already stored the host when RunModal returns, so the comparison only reports how the
// dialog was closed.
bool ShowConnectionTextDialog() { return ConnectionTextDialog().RunModal(DialogOwner()) == IDOK; }

void ShowPreferencesDialog() { PreferencesDialog().Run(); }

void ShowDdeSetupDialog() { DdeSetupDialog().Run(); }

}  // namespace terminal
