#include "terminal/services/setting_controls.h"

#include "base/text.h"
#include "base/win/files.h"
#include "terminal/common/shell_hooks.h"
#include "terminal/resources/services_ids.h"
#include "terminal/services/app_windows.h"
#include "terminal/services/messages.h"

namespace terminal {
namespace {

bool TakesText(SettingId id) { return IsTextSetting(id) || GetSettingItem(id).type == SettingType::Character; }

// The most that a list item or an edit field gives a setting.
constexpr size_t kLongestItemText = 63;
constexpr size_t kLongestFieldText = 220;

size_t LongestText(SettingId id) { return IsTextSetting(id) ? static_cast<size_t>(GetSettingSize(id) - 1) : 1; }

// Tries the text on a copy, so that nothing is marked, traced or recorded.
bool SettingAccepts(SettingId id, const std::string& text, const SettingsRecord& record) {
  const auto trial = std::make_unique<SettingsRecord>(record);
  trial->holdsGlobals = true;
  SetSettingTextIn(id, text, *trial);
  return base::EqualsIgnoringCase(GetSettingTextIn(id, *trial), text);
}

void ShowFieldError(UINT messageId, const Inserts& inserts) {
  Shell().TerminalBeep();
  ShowMessage(messageId, kInformation, inserts);
}

}  // namespace

void SettingControls::StoreNumber(SettingId id, int value) const {
  if (IsCurrent(record_)) return SetSetting(id, value);
  SetSettingValueIn(id, value, record_);
}

void SettingControls::StoreText(SettingId id, const std::string& text) const {
  PutSettingText(id, text, record_, IsCurrent(record_) ? StoreFlags{} : StoreFlag::Internal);
}

void SettingControls::FillComboFromSetting(int control, SettingId id, std::optional<bool> combo) const {
  const win::ListControl list = combo ? win::ListControl{Item(control), *combo} : win::ListControl{Item(control)};
  const int minimum = GetSettingMinimum(id);
  for (int value = list.Count() == 0 ? minimum : INT_MAX; value <= GetSettingMaximum(id); ++value) {
    const std::string name = GetSettingText(NameForm::Display, id, value);
    if (name.empty()) break;
    list.Add(name, value);
  }
  const int index =
      IsTextSetting(id) ? list.Find(GetSettingTextIn(id, record_)) : GetSettingValueIn(id, record_) - minimum;
  if (index >= 0) list.Select(index);
}

void SettingControls::FillComboFromList(int control, SettingId id, int count) const {
  const win::ListControl list{Item(control)};
  for (int index = 0; index < count; ++index) {
    const std::string name = GetSettingText(NameForm::Display, id, index);
    if (name.empty()) break;
    list.Add(name);
  }
}

bool SettingControls::SettingFromCombo(int control, SettingId id) const {
  const win::ListControl list{Item(control)};
  const int index = list.Selection();
  if (index < 0) return true;
  if (IsTextSetting(id))
    StoreText(id, list.ItemText(index).substr(0, kLongestItemText));
  else
    StoreNumber(id, GetSettingMinimum(id) + index);
  return true;
}

void SettingControls::CheckBoxFromSetting(int control, SettingId id) const {
  Item(control).SetChecked(GetSettingValueIn(id, record_) != 0);
}

void SettingControls::SettingFromCheckBox(int control, SettingId id) const { StoreNumber(id, Item(control).Checked()); }

void SettingControls::RadioPairFromSetting(int offButton, int onButton, SettingId id) const {
  const bool on = GetSettingValueIn(id, record_) != 0;
  Item(offButton).SetChecked(!on);
  Item(onButton).SetChecked(on);
}

void SettingControls::EditFromSetting(int control, SettingId id, EditKind kind) const {
  const int value = GetSettingValueIn(id, record_);
  if (kind == EditKind::LowWord) return Item(control).SetNumber(static_cast<uint16_t>(value));
  if (!TakesText(id)) return Item(control).SetNumber(value);
  Item(control).LimitText(LongestText(id));
  Item(control).SetText(kind == EditKind::DefaultText ? GetSettingDefaultText(id) : GetSettingTextIn(id, record_));
}

void SettingControls::SettingFromEdit(int control, SettingId id, std::optional<bool> number) const {
  if (!number.value_or(!TakesText(id))) return StoreText(id, Item(control).Text().substr(0, kLongestFieldText));
  StoreNumber(id, Item(control).Number().value_or(0));
}

bool SettingControls::ValidateSettingField(int control, SettingId id, UINT fieldNameId,
                                           std::optional<bool> number) const {
  const win::Control field = Item(control);
  const auto owner = UseDialogOwner(GetAncestor(dialog_, GA_ROOT));
  if (!number.value_or(!TakesText(id))) {
    const std::string text = field.Text();
    if (text.size() <= LongestText(id)) return SettingAccepts(id, text, record_);
    ShowSettingLengthError(id, fieldNameId, text.size());
  } else {
    const auto number = field.Number();
    if (number && *number >= GetSettingMinimum(id) && *number <= GetSettingMaximum(id)) return true;
    ShowSettingRangeError(id, fieldNameId);
  }
  field.Focus();
  return false;
}

void SettingControls::DisableIfLocked(int control, SettingId id) const {
  if (!IsSettingModifiable(id)) Item(control).Enable(false);
}

void ShowSettingRangeError(SettingId id, UINT fieldNameId) {
  ShowFieldError(IDS_FIELD_OUT_OF_RANGE, {LoadLangString(fieldNameId), std::to_string(GetSettingMinimum(id)),
                                          std::to_string(GetSettingMaximum(id))});
}

void ShowSettingLengthError(SettingId id, UINT fieldNameId, size_t length) {
  ShowFieldError(IDS_FIELD_TOO_LONG,
                 {LoadLangString(fieldNameId), std::to_string(LongestText(id)), std::to_string(length)});
}

void ShowSettingValueError(UINT fieldNameId) { ShowFieldError(IDS_FIELD_BAD_VALUE, {LoadLangString(fieldNameId)}); }

bool ConfirmOverwrite(HWND owner, const std::string& path, OverwriteMode mode) {
  // A question with Replace and Cancel.
  const UINT text = mode == OverwriteMode::Replace ? IDS_REPLACE_FILE : IDS_FILE_EXISTS;
  return !win::FileExists(path) ||
         usek::MessageBoxById(owner, Question(Buttons::Replace), IDS_PROGRAM_NAME, text, {path}) != Answer::Cancel;
}

}  // namespace terminal
