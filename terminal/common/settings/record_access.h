// Where a setting's value is found; shared by the files of the setting store.
#pragma once

#include "terminal/common/settings/setting_table.h"

namespace terminal {

// Whether the record holds the value itself. Otherwise it is a global value.
inline bool LiesInside(const SettingItem& item, const SettingsRecord& record) {
  return item.flags.Has(SettingFlag::PerSession) || (record.holdsGlobals && item.size > 0);
}

}  // namespace terminal
