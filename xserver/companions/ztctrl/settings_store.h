// The persistent settings of the X server, shared with its helper programs. Each named configuration is a registry key
// whose values are named by the settings' ids; what is not stored there has its default.
#pragma once

#include <windows.h>

#include <optional>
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

// A window's rectangle, in screen coordinates, kept under a string setting as "left top right bottom"; `otherwise`
// where none is kept.
RECT GetWindowRectangle(StringSetting id, const RECT& otherwise);
bool SetWindowRectangle(StringSetting id, const RECT& rectangle);

int32_t NumericDefault(Setting id);
std::string StringDefault(StringSetting id);

// After the server has loaded its settings, and before a helper program is handed work that may change them: the
// configuration is opened afresh at the next read, since another program may have replaced it meanwhile.
void ReopenConfiguration();
// Writes what has been stored in the current configuration through to the disk, so that a program started now reads
// all of it.
void FlushSettings();
// The desktop-windows page of the settings dialog has changed options, its frame option or those that belong to this
// library alone: they are written through at once, and read afresh, as the page closes.
void DesktopWindowOptionsChanged();

// The text of the option "csa": the settings area that this server's configurations belong to. The support report
// names a configuration within its area; none when no area was given.
void SetSettingsArea(const std::string& text);
std::optional<std::string> SettingsAreaForSupport();

// Creates the user's folder, unless the settings name another one.
void CreateDefaultUserDirectory();
// The folder of the user's own files (without a trailing backslash), once it exists: false when no file can be made
// in it.
bool AcceptUserDirectory(const std::string& directory);

}  // namespace ztctrl
