// What each page of the settings dialog shows: a labelled control for each setting, one row each.
#pragma once

#include <span>
#include <string_view>

#include "xserver/companions/settings_dialog/settings_dialog_messages.h"

namespace ztstartcfgdlg {

using xserver::SettingsPage;

enum class FieldKind : uint8_t { Check, Number, Text, Choice };

struct Field {
  int setting;
  FieldKind kind;
  std::string_view label;
  // For a choice, the texts of the values 0, 1, ... separated by "|".
  std::string_view choices = {};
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
