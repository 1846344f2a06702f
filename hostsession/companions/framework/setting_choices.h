// The named values of the settings that have them, in the order that the setting dialogs offer them.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "hostsession/companions/framework/core_ids.h"

namespace q7 {

struct SettingChoice {
  Setting setting;
  int32_t value;
  std::string_view name;
};

std::span<const SettingChoice> ChoicesOf(uint32_t setting);

}  // namespace q7
