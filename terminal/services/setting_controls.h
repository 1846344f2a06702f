// Moves values between a dialog's controls and settings: the session's, or those of a working copy.
#pragma once

#include <optional>

#include "base/win/controls.h"
#include "terminal/common/settings/settings.h"

namespace terminal {

class SettingControls {
 public:
  explicit SettingControls(HWND dialog, SettingsRecord& record = CurrentSettings())
      : dialog_(dialog), record_(record) {}

  // A list or combo box gets the names of the setting's values, if it is still empty, and the value is selected.
  // A caller may say which of the two the control is; otherwise its class tells.
  void FillComboFromSetting(int control, SettingId id, std::optional<bool> combo = std::nullopt) const;
  // Adds the first values that are offered for a number.
  void FillComboFromList(int control, SettingId id, int count) const;
  // Stores the selected item: a text setting takes its text (at most 63 characters), any other the value at its
  // position. Answers true.
  bool SettingFromCombo(int control, SettingId id) const;

  void CheckBoxFromSetting(int control, SettingId id) const;
  // Serves the "on" button of a pair too.
  void SettingFromCheckBox(int control, SettingId id) const;
  void RadioPairFromSetting(int offButton, int onButton, SettingId id) const;

  // How an edit field shows its setting.
  enum class EditKind {
    Value,        // a number or a text, as the setting's type says
    LowWord,      // the value's low 16 bits as an unsigned number
    DefaultText,  // the item's default text in place of the record's
  };
  // These three take a number or a text, as the setting's type says.
  void EditFromSetting(int control, SettingId id, EditKind kind = EditKind::Value) const;
  // A caller may say whether the field holds a number; otherwise the setting's type tells. A text is read up to 220
  // characters.
  void SettingFromEdit(int control, SettingId id, std::optional<bool> number = std::nullopt) const;
  // Reports a number out of range or a text that is too long, naming the field by that text, and gives it the focus.
  // A caller may say whether the field holds a number; otherwise the setting's type tells.
  bool ValidateSettingField(int control, SettingId id, UINT fieldNameId,
                            std::optional<bool> number = std::nullopt) const;

  void DisableIfLocked(int control, SettingId id) const;

 private:
  win::Control Item(int control) const { return win::Control{GetDlgItem(dialog_, control)}; }
  void StoreNumber(SettingId id, int value) const;
  void StoreText(SettingId id, const std::string& text) const;

  HWND dialog_;
  SettingsRecord& record_;
};

void ShowSettingRangeError(SettingId id, UINT fieldNameId);
void ShowSettingLengthError(SettingId id, UINT fieldNameId, size_t length);
void ShowSettingValueError(UINT fieldNameId);

// The question asked before a file is replaced.
enum class OverwriteMode {
  File = 0,     // "The file ... already exists."
  Replace = 1,  // asks outright whether to replace it
};
// Asks before a file is replaced; true when it does not exist or the user agrees.
bool ConfirmOverwrite(HWND owner, const std::string& path, OverwriteMode mode = OverwriteMode::File);

}  // namespace terminal
