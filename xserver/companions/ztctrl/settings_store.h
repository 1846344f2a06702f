// The persistent settings of the X server, shared with its helper programs. Each named configuration is a registry key
// whose values are named by the settings' ids; what is not stored there has its default.
#pragma once

#include <windows.h>

#include <string>

#include "xserver/core/settings/setting_table.h"

namespace ztctrl {

using xserver::Setting;
using xserver::StringSetting;

// Below HKEY_CURRENT_USER.
inline constexpr char kProductKey[] = "Software\\Vantorel\\X";
inline constexpr char kDefaultConfiguration[] = "Default";
// Beside the settings, each configuration notes the folder of the server program that made it.
inline constexpr char kProgramFolderValue[] = "ProgramFolder";

std::string ConfigurationKey(const std::string& name);
const std::string& CurrentConfiguration();
// For this process and the libraries and programs that it starts. The configuration is made when something is first
// stored in it.
void UseConfiguration(const std::string& name);
// In the user's own settings.
bool ConfigurationExists(const std::string& name);
// Whether a configuration is named by a settings file of its own. Here each is a registry key, and a settings file is
// only imported into one.
constexpr bool ConfigurationsAreFiles() { return false; }
// Without a trailing backslash.
std::string OwnProgramFolder();

// An id that names no setting reads as 0 or empty, and is not stored.
int32_t GetNumeric(Setting id);
std::string GetString(StringSetting id);
bool SetNumeric(Setting id, int32_t value);
// Refuses a text of more than kMaxSettingLength characters.
bool SetString(StringSetting id, const std::string& value);

int32_t NumericDefault(Setting id);
std::string StringDefault(StringSetting id);

// Creates the user's folder, unless the settings name another one.
void CreateDefaultUserDirectory();

}  // namespace ztctrl
