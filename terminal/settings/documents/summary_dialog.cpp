/*
 * Shows the title, author and comments of a session document for editing and stores them as
 * settings. The table of fields drives the filling, locking, checking and storing, so a new row is
 * carried through all four. Opening the dialog fills an empty title from the caller's text or the
 * connection; OK checks the fields, stores them, and then hands the title back to the caller.
 */
#include "terminal/settings/documents/summary_dialog.h"

#include <algorithm>

#include "base/win/guards.h"
#include "base/win/registry.h"
#include "base/win/window.h"
#include "terminal/common/app_state.h"
#include "terminal/common/settings/modified_parts.h"
#include "terminal/common/text.h"
#include "terminal/companions/usek6x/appearance.h"
#include "terminal/connect/connection/session_connection.h"
#include "terminal/resources/documents_ids.h"
#include "terminal/services/help.h"
#include "terminal/services/setting_controls.h"

namespace terminal {
namespace {

// Limits only the title handed back to the caller; the setting is stored from the whole field.
constexpr size_t kLongestTitle = 31;

struct Field {
  int control;
  int label;
  SettingId setting;
  UINT name;
};

constexpr Field kFields[] = {
    {IDC_SUMMARY_TITLE, IDC_SUMMARY_TITLE_LABEL, SettingId::SettingsTitle, IDS_SUMMARY_TITLE_FIELD},
    {IDC_SUMMARY_AUTHOR, IDC_SUMMARY_AUTHOR_LABEL, SettingId::SettingsAuthor, IDS_SUMMARY_AUTHOR_FIELD},
    {IDC_SUMMARY_COMMENTS, IDC_SUMMARY_COMMENTS_LABEL, SettingId::SettingsComments, IDS_SUMMARY_COMMENTS_FIELD},
};

// Empty outside the NT line of systems, where the registry is not asked, and when no owner is
// registered.
std::string RegisteredOwner() {
  if (!App().state.Has(AppState::WindowsNt)) return {};
  const auto key = win::RegistryKey::Open(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows NT\\CurrentVersion");
  return key.ReadText("RegisteredOwner").value_or("");
}

class SummaryDialog : public HelpedDialog {
 public:
  SummaryDialog(const std::string& document, std::string* title)
      : HelpedDialog(IDD_SUMMARY, static_cast<DWORD>(SettingId::SettingsTitle)), document_(document), title_(title) {}

 private:
  void OnInit() override {
    ShowPath();
    // Comes before the fields are filled, so that the author found here shows in its field.
    if (GetSettingString(SettingId::SettingsAuthor).empty()) {
      if (const std::string owner = RegisteredOwner(); !owner.empty()) SetSettingText(SettingId::SettingsAuthor, owner);
    }
    const SettingControls controls(Hwnd());
    for (const Field& field : kFields) {
      Item(field.control).Send(WM_SETFONT, reinterpret_cast<WPARAM>(usek::DialogFont()));
      controls.EditFromSetting(field.control, field.setting);
      controls.DisableIfLocked(field.control, field.setting);
      controls.DisableIfLocked(field.label, field.setting);
    }
    const bool given = title_ && !title_->empty();
    // A title from the caller wins over the connection's description; with neither, nothing is
    // proposed.
    const bool described = CurrentConnection().IsSetUp() && !given;
    Propose(IDC_SUMMARY_TITLE, SettingId::SettingsTitle,
            described ? CurrentConnection().Description()
            : given   ? *title_
                      : std::string{});
  }

  // A filled or locked field is left alone. One character less than the setting's size leaves room
  // for the ending zero: a size of 32 lets 31 through.
  void Propose(int control, SettingId setting, const std::string& text) {
    if (!Item(control).Text().empty() || !IsSettingModifiable(setting)) return;
    Item(control).SetText(text.substr(0, static_cast<size_t>(GetSettingSize(setting) - 1)));
  }

  void ShowPath() {
    const win::Control field = Item(IDC_SUMMARY_PATH);
    // The control does not own the font it is sent, so the member keeps it alive as long as the
    // dialog.
    font_ = usek::MakeLightFont(Hwnd());
    field.Send(WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()));
    const win::WindowDc dc(field);
    // Without the field's font selected, the width would be measured in the device context's
    // default font.
    const win::Selected selected(dc, font_);
    SIZE extent{};
    GetTextExtentPoint32A(dc, document_.c_str(), static_cast<int>(document_.size()), &extent);
    field.SetText(extent.cx > win::Width(win::ClientRect(field)) ? AbbreviatePath(document_) : document_);
  }

  bool OnOk() override {
    const SettingControls controls(Hwnd());
    const auto valid = [&](const Field& field) {
      return controls.ValidateSettingField(field.control, field.setting, field.name);
    };
    // All fields are checked before the first one is stored, so a refused field leaves none of
    // them half taken.
    if (!std::ranges::all_of(kFields, valid)) return false;
    for (const Field& field : kFields) controls.SettingFromEdit(field.control, field.setting);
    if (title_) *title_ = Item(IDC_SUMMARY_TITLE).Text().substr(0, kLongestTitle);
    SetSettingsModified(SettingsPart::Terminal);
    return true;
  }

  // Held by reference: the caller's string must outlive the dialog, as it does during the modal
  // call.
  const std::string& document_;
  std::string* title_;
  win::Font font_;
};

}  // namespace

bool ShowSummaryInfoDialog(HWND owner, const std::string& document, std::string* title) {
  return SummaryDialog(document, title).RunModal(owner) == IDOK;
}

}  // namespace terminal
