/*
 * Copies one setting from a working record into the session, as text or as a number, if the two
 * differ.
 */
#include "terminal/settings/dialogs/copy_back.h"

namespace terminal {

void CopyBackSetting(SettingId id, const SettingsRecord& from) {
  if (SettingsEqual(id, CurrentSettings(), from)) return;
  if (IsTextSetting(id)) {
    SetSettingText(id, GetSettingTextIn(id, from));
    return;
  }
  SetSetting(id, from.Number(id));
}

}  // namespace terminal
