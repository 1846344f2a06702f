// The font page of the settings dialog, on the server's side: new font settings are installed while the server runs,
// and the old ones come back when the new ones cannot be used.
#pragma once

#include <windows.h>

#include "xserver/companions/settings_dialog/font_settings_record.h"

namespace xserver {

// True when the new settings are in force, or nothing had to be done.
bool ApplyFontPageSettings(FontSettingsRecord& newSettings, FontSettingsRecord& oldSettings, bool force);

LRESULT FontPageQuery(int item, LPARAM data);
// The dialog installs the page as a whole through its query; single settings have nothing more to do.
bool ApplyFontSetting(int setting);

}  // namespace xserver
