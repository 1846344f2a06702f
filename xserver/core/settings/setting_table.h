// The id, name, default and range of every setting of the X server and its helper programs.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>

namespace xserver {

enum class Setting : int {
#define NUMERIC_SETTING(name, id, initial, lowest, highest) name = id,
#include "xserver/core/settings/numeric_settings.inc"
#undef NUMERIC_SETTING
};

enum class StringSetting : int {
#define STRING_SETTING(name, id, initial) name = id,
#include "xserver/core/settings/string_settings.inc"
#undef STRING_SETTING
};

inline constexpr int kFirstNumericSetting = 1024;
inline constexpr int kFirstStringSetting = 2048;
inline constexpr int kSettingsOfEachKind = 1024;
inline constexpr size_t kMaxSettingLength = 260;

struct NumericSettingInfo {
  static constexpr int32_t kSmallest = std::numeric_limits<int32_t>::min();
  static constexpr int32_t kLargest = std::numeric_limits<int32_t>::max();
  static constexpr int32_t kFromDisplay = -1;  // a default that the store measures

  Setting id;
  std::string_view name;
  int32_t initial;
  int32_t lowest;
  int32_t highest;

  static const NumericSettingInfo kTable[];
};

inline constexpr NumericSettingInfo NumericSettingInfo::kTable[] = {
#define NUMERIC_SETTING(name, id, initial, lowest, highest) {Setting::name, #name, initial, lowest, highest},
#include "xserver/core/settings/numeric_settings.inc"
#undef NUMERIC_SETTING
};

inline constexpr auto& kNumericSettings = NumericSettingInfo::kTable;

struct StringSettingInfo {
  StringSetting id;
  std::string_view name;
  std::string_view initial;
};

inline constexpr StringSettingInfo kStringSettings[] = {
#define STRING_SETTING(name, id, initial) {StringSetting::name, #name, initial},
#include "xserver/core/settings/string_settings.inc"
#undef STRING_SETTING
};

// Both give null for an id that names no setting.
constexpr const NumericSettingInfo* FindSetting(Setting id) {
  const auto* row = std::ranges::find(kNumericSettings, id, &NumericSettingInfo::id);
  return row == std::end(kNumericSettings) ? nullptr : row;
}

constexpr const StringSettingInfo* FindSetting(StringSetting id) {
  const auto* row = std::ranges::find(kStringSettings, id, &StringSettingInfo::id);
  return row == std::end(kStringSettings) ? nullptr : row;
}

// A secret must reach no log and no trace.
constexpr bool IsSecret(StringSetting id) {
  return id == StringSetting::LocalCookie || id == StringSetting::PrintAccessText ||
         id == StringSetting::PasswordScramblerKey || id == StringSetting::OldPasswordWordKey;
}

}  // namespace xserver
