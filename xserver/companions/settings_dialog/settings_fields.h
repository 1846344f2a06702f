// What each page of the settings dialog shows: a labelled control for each setting, one row each.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "base/enums.h"
#include "xserver/companions/settings_dialog/settings_dialog_messages.h"
#include "xserver/core/settings/setting_table.h"

namespace ztstartcfgdlg {

using xserver::SettingsPage;

// A button sends its command to the server; a list shows what the server puts into it.
enum class FieldKind : uint8_t { Check, Number, Text, Choice, Button, List };

// A numeric or a string setting, read as its number; 0 for a field that shows none.
class FieldSetting {
 public:
  constexpr FieldSetting() = default;
  constexpr FieldSetting(xserver::Setting setting) : number_(base::ToNumber(setting)) {}
  constexpr FieldSetting(xserver::StringSetting setting) : number_(base::ToNumber(setting)) {}
  constexpr operator int() const { return number_; }
  constexpr bool IsString() const { return number_ >= xserver::kFirstStringSetting; }
  constexpr xserver::Setting Numeric() const { return xserver::Setting{number_}; }
  constexpr xserver::StringSetting String() const { return xserver::StringSetting{number_}; }

 private:
  int number_ = 0;
};

struct Field {
  FieldSetting setting;
  FieldKind kind;
  std::string_view label;
  // For a choice, the texts of the values 0, 1, ... separated by "|".
  std::string_view choices = {};
  // The control's id, where the server or the dialog finds the control by it; 0 where nothing does.
  int control = 0;
  // For a choice whose values are not 0, 1, ...: the value of each text.
  std::span<const int32_t> values = {};
};

struct PageFields {
  SettingsPage page;
  std::string_view title;
  std::span<const Field> fields;
};

std::span<const PageFields> SettingsPages();
// The first page for an id that names none.
size_t PageIndexOf(SettingsPage page);

}  // namespace ztstartcfgdlg
