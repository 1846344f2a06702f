/*
 * Greys controls and group boxes on the pages that edit a settings record, and resets a list of
 * settings in that record while passing over the locked ones.
 */
#include "terminal/settings/dialogs/setup_page.h"

#include <algorithm>

namespace terminal {

void RecordPage::DisableLocked(std::initializer_list<std::pair<int, SettingId>> controls) const {
  const SettingControls bound = Controls();
  for (const auto& [control, id] : controls) bound.DisableIfLocked(control, id);
}

void RecordPage::GreyGroupUnlessAny(int group, std::initializer_list<int> controls) const {
  // Reads the controls' present state, so it belongs after the calls that grey them; an empty list
  // greys the group.
  const bool any = std::ranges::any_of(controls, [&](int control) { return IsWindowEnabled(Item(control)) != FALSE; });
  Item(group).Enable(any);
}

void ResetUnlocked(SettingsRecord& record, std::initializer_list<SettingId> ids) {
  for (const SettingId id : ids) {
    if (IsSettingModifiable(id)) ResetSettingToDefault(id, record, DefaultSet::Site, StoreFlag::Internal);
  }
}

}  // namespace terminal
