// The settings that the application shell and its document server keep in the session, beside the core's own.
#pragma once

#include <cstdint>
#include <span>

#include "hostsession/companions/framework/setting_table.h"

namespace q7 {

std::span<const SettingRow> ShellSettingRows();
const SettingRow* FindShellSetting(uint32_t id);

}  // namespace q7
