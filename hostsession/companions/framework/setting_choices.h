// The named values of the settings that have them, in the order that the setting dialogs offer them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "hostsession/companions/framework/core_ids.h"

namespace q7 {

struct SettingChoice {
  Setting setting;
  int32_t value;
  std::string_view name;
};

std::span<const SettingChoice> ChoicesOf(uint32_t setting);

// A value as a statement names it: its choice's name as one word of capitalised parts ("Command language, recorded"
// is CommandLanguageRecorded), True or False for a boolean, else its number in decimal.
std::string ValueStatementName(uint32_t setting, int32_t value);
// The value that a statement's name stands for, with the names above; none for another name.
std::optional<int32_t> ValueOfStatementName(uint32_t setting, std::string_view name);
// A number of 0 or 1.
bool IsBoolean(uint32_t setting);

}  // namespace q7
