// The text form of connection settings, as scripts and settings documents hold it: keywords and
// values separated by blanks, such as `Host alpha TelnetPort 2323 ConnectionName "My host"`.
// The connection type is not part of it, and the password only when it is asked for.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/companions/vcomNGx/settings/connection_settings.h"

namespace terminal::vcom {

// The value of one setting, without quotation marks.
std::string ValueText(const ConnectionSettings& settings, Property property);
Error SetValueText(ConnectionSettings& settings, Property property, std::string_view value);

// Every setting that applies to the connection type.
std::string FullSettingsText(const ConnectionSettings& settings);
// Those that differ from `reference`: by default, from the defaults.
std::string ChangedSettingsText(const ConnectionSettings& settings, const ConnectionSettings& reference = {});
// One keyword and its value, to be appended (after a blank) to a settings text.
std::string SettingPair(Property property, std::string_view value);

// Applies all of the text, or nothing of it.
Error ApplySettingsText(ConnectionSettings& settings, std::string_view text);

// The value of the setting of that keyword, which must apply to the connection type.
Error ReadNamedSetting(const ConnectionSettings& settings, std::string_view keyword, std::string& value);

// The words of a settings text; nothing when a quotation is left open.
std::optional<std::vector<std::string>> SplitSettingsText(std::string_view text);

}  // namespace terminal::vcom
