#include "hostsession/companions/framework/setting_choices.h"

#include <algorithm>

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

}  // namespace q7
