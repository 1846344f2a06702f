// The settings that the connection object holds, as the session's setting accessors and scripts see them.
#pragma once

#include <optional>

#include "terminal/common/settings/settings.h"
#include "terminal/companions/vcomNGx/connection.h"

namespace terminal {

// Makes the setting accessors read and write the session's connection.
void InstallConnectionItems();

std::optional<vcom::Property> ConnectionPropertyId(SettingId id);
vcom::ValueClass ConnectionSettingClass(SettingId id);
std::optional<int> FindConnectionEnumValue(SettingId id, std::string_view name);

int GetConnectionSettingValue(const vcom::Connection& connection, SettingId id);
std::string GetConnectionSettingText(const vcom::Connection& connection, SettingId id);
// False when the library refuses the value. A change of the session's own connection marks the settings as modified.
bool SetConnectionSettingValue(vcom::Connection& connection, SettingId id, int value, StoreFlags flags = {});
bool SetConnectionSettingText(vcom::Connection& connection, SettingId id, std::string_view text, StoreFlags flags = {});

// Makes the open port follow the connection's settings, and the session the connection's data format.
void ResetConnectionTimers();
// Works out whether host output must be shown line by line: on a slow serial line, and in the modes that move text.
void UpdateSlowOutput();
// ResetConnectionTimers after one setting has changed, with the connection bound anew and its status shown.
void ApplyConnectionSettingChange(SettingId id = SettingId::None);

}  // namespace terminal
