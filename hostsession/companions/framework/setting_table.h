// The settings that the core knows: one row each, with kind, default, range and flags. Lookup, range checks,
// profiles and the setting dialogs all derive from this table.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "hostsession/companions/framework/core_ids.h"

namespace q7 {

enum SettingFlag : uint32_t {
  kRanged = 1,
  kPasswordLike = 2,
  kViaCommand = 4,  // changed by the set commands, so the setting dialogs may list it
  kReadOnly = 8,    // set by the core alone
  kTransient = 16,  // never written to a profile
};

struct SettingRow {
  Setting id;
  std::string_view name;  // the statement name
  std::string_view description;
  SettingKind kind;
  int32_t defaultNumber;
  std::string_view defaultText;
  int32_t minimum;
  int32_t maximum;  // for a text, its longest length
  uint32_t flags;
};

std::span<const SettingRow> SettingRows();
const SettingRow* FindSetting(uint32_t id);
const SettingRow* FindSetting(std::string_view name);

}  // namespace q7
