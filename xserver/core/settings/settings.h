// The server's settings: the stored values, and the working copies that each server generation
// loads from them.
#pragma once

#include <array>
#include <string>

#include "xserver/core/settings/setting_table.h"
#include "xserver/core/support/hook.h"

namespace xserver {

// The persistent store. Until the program installs it, values live in memory over the defaults.
struct SettingStoreHooks {
  Hook<int32_t(Setting)> GetNumeric;
  Hook<void(Setting, int32_t)> SetNumeric;
  Hook<std::string(StringSetting)> GetString;
  Hook<bool(StringSetting, const std::string&)> SetString;
  Hook<void()> SettingsLoaded;
};

inline SettingStoreHooks settingStoreHooks;

// Straight from and to the store; too slow for every request.
int32_t StoredSetting(Setting id);
std::string StoredSetting(StringSetting id);
void StoreSetting(Setting id, int32_t value);
bool StoreSetting(StringSetting id, const std::string& value);

namespace settings_detail {
extern std::array<int32_t, kSettingsOfEachKind> numericCopies;
}

// The working copy, within its range. A settings page that applies a change at once assigns to it.
inline int32_t& ActiveSetting(Setting id) {
  return settings_detail::numericCopies[static_cast<int>(id) - kFirstNumericSetting];
}

std::string& ActiveSetting(StringSetting id);

inline bool SettingOn(Setting id) { return ActiveSetting(id) != 0; }

// Fills every working copy from the store and applies the rules that tie settings together.
void LoadServerSettings();

// The close codes of the settings pages.
enum class SettingsGroup : int {
  All = 0,
  Windows = 2000,
  BackingStore = 3000,
  Lines = 4000,
  WindowsAndLines = 32700,
};

void ReloadSettingsGroup(SettingsGroup group);
// Takes over a drawing setting without a reload; false for any other setting.
bool UpdateCachedSetting(Setting id, int32_t value);

// The vendor text of the connection block, from the working copies.
std::string VendorString();

}  // namespace xserver
