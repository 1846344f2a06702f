#include "hostsession/companions/framework/setting_choices.h"

#include <algorithm>

#include "base/text.h"
#include "hostsession/companions/framework/setting_table.h"

namespace q7 {

namespace {

// Grouped by setting.
constexpr SettingChoice kChoices[] = {
    {Setting::WindowState, 0, "Normal"},
    {Setting::WindowState, 1, "Minimized"},
    {Setting::WindowState, 2, "Maximized"},
    {Setting::ScriptLanguage, 0, "None"},
    {Setting::ScriptLanguage, 1, "Basic"},
    {Setting::ScriptLanguage, 2, "Command language"},
    {Setting::ScriptLanguage, 3, "Basic, recorded"},
    {Setting::ScriptLanguage, 4, "Command language, recorded"},
    {Setting::RecordingStyle, 0, "Statements"},
    {Setting::RecordingStyle, 1, "Statements and waits"},
    {Setting::RecordingStyle, 2, "Statements, waits and keys"},
    {Setting::RecordingStyle, 3, "Command lines"},
    {Setting::RecordingStyle, 4, "Command lines and waits"},
    {Setting::TerminalFontStyle, 0, "Regular"},
    {Setting::TerminalFontStyle, 1, "Bold"},
    {Setting::TerminalFontStyle, 2, "Italic"},
    {Setting::TerminalFontStyle, 3, "Bold italic"},
    {Setting::WindowVisible, 0, "Hidden"},
    {Setting::WindowVisible, 1, "Visible"},
    {Setting::StatementStyle, 0, "Calls"},
    {Setting::StatementStyle, 1, "Assignments"},
    {Setting::DownloadChoice, 0, "Open"},
    {Setting::DownloadChoice, 1, "Do not open"},
};

}  // namespace

std::span<const SettingChoice> ChoicesOf(uint32_t setting) {
  const auto first = std::ranges::find(kChoices, Setting(setting), &SettingChoice::setting);
  auto last = first;
  while (last != std::end(kChoices) && last->setting == Setting(setting)) ++last;
  return {first, last};
}

namespace {

constexpr std::string_view kTrue = "True";
constexpr std::string_view kFalse = "False";

std::string OneWord(std::string_view name) {
  std::string word;
  bool startsPart = true;
  for (const char c : name) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!letter) {
      startsPart = true;
      continue;
    }
    word += startsPart ? base::ToUpper(c) : c;
    startsPart = false;
  }
  return word;
}

}  // namespace

bool IsBoolean(uint32_t setting) {
  const SettingRow* row = FindSetting(setting);
  return row && row->kind == SettingKind::Number && row->minimum == 0 && row->maximum == 1;
}

std::string ValueStatementName(uint32_t setting, int32_t value) {
  const auto choices = ChoicesOf(setting);
  const auto found = std::ranges::find(choices, value, &SettingChoice::value);
  if (found != choices.end()) return OneWord(found->name);
  if (IsBoolean(setting) && (value == 0 || value == 1)) return std::string{value ? kTrue : kFalse};
  return std::to_string(value);
}

std::optional<int32_t> ValueOfStatementName(uint32_t setting, std::string_view name) {
  for (const SettingChoice& choice : ChoicesOf(setting)) {
    if (base::EqualsIgnoringCase(choice.name, name) || base::EqualsIgnoringCase(OneWord(choice.name), name))
      return choice.value;
  }
  if (IsBoolean(setting) && base::EqualsIgnoringCase(name, kTrue)) return 1;
  if (IsBoolean(setting) && base::EqualsIgnoringCase(name, kFalse)) return 0;
  return std::nullopt;
}

}  // namespace q7
