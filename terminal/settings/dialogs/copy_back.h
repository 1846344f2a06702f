// Moving a setting from a sheet's working copy into the session.
#pragma once

#include "terminal/common/settings/settings.h"

namespace terminal {

// Through the session's setters, so that the change handler runs; a value the session already has is left alone.
void CopyBackSetting(SettingId id, const SettingsRecord& from);

}  // namespace terminal
