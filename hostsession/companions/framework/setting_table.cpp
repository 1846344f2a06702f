#include "hostsession/companions/framework/setting_table.h"

#include <algorithm>

#include "base/text.h"
#include "hostsession/companions/framework/shell_settings.h"

namespace q7 {

namespace {

using enum SettingKind;

// Sorted by id, so that lookup can halve.
constexpr SettingRow kSettings[] = {
    {Setting::CommandResult, "CommandResult", "Result of the last command", Number, 0, "", INT32_MIN, INT32_MAX,
     kTransient},
    {Setting::ConfirmExit, "ConfirmExit", "Ask before ending a session", Number, 1, "", 0, 1, kRanged | kViaCommand},
    {Setting::WindowState, "WindowState", "Window state", Number, 0, "", 0, 2, kRanged | kViaCommand},
    {Setting::ScriptLanguage, "ScriptLanguage", "Script language", Number, 1, "", 0, 4, kRanged | kViaCommand},
    {Setting::ProfileUser, "UserName", "User name", Text, 0, "", 0, 64, kViaCommand},
    {Setting::WindowRectangle, "WindowRectangle", "Window rectangle", Binary, 0, "", 0, 16, 0},
    {Setting::ScriptFile, "ScriptFile", "Script file", Text, 0, "", 0, 260, kViaCommand},
    {Setting::ScriptArguments, "ScriptArguments", "Arguments of the script", Text, 0, "", 0, 260, kViaCommand},
    {Setting::FontFile, "FontFile", "Font file", Text, 0, "", 0, 260, kViaCommand},
    {Setting::OnePlaceOffered, "OnePlaceOffered", "Offer one folder for settings files", Number, 1, "", 0, 1,
     kRanged | kViaCommand},
    // Bytes per block of a transfer, then what the transfer reports.
    {Setting::TransferStatus, "TransferStatus", "Transfer block size", Text, 0, "4096", 0, 260, kViaCommand},
    {Setting::PlaybackToWindow, "PlaybackToWindow", "Play traces back into the window", Number, 0, "", 0, 1,
     kRanged | kViaCommand},
    {Setting::RecordingStyle, "RecordingStyle", "What a recording writes", Number, 0, "", 0, 4, kRanged | kViaCommand},
    {Setting::ProfilePort, "Port", "Host port", Number, 23, "", 0, 65535, kRanged | kViaCommand},
    {Setting::HostTypeList, "HostTypeList", "List files by host type", Number, 0, "", 0, 1, kRanged | kViaCommand},
    {Setting::StatementPrefix, "StatementPrefix", "Statement prefix", Text, 0, "", 0, 32, kViaCommand},
    {Setting::TraceMask, "TraceMask", "Kinds of traced events", Number, 0, "", 0, 0xFFFF, kRanged | kViaCommand},
    {Setting::ProfileHost, "HostName", "Host name", Text, 0, "", 0, 128, kViaCommand},
    {Setting::ProfileService, "Service", "Service", Text, 0, "", 0, 64, kViaCommand},
    {Setting::TerminalFace, "TerminalFace", "Terminal font face", Text, 0, "Courier New", 0, 31, kViaCommand},
    {Setting::TerminalFontStyle, "TerminalFontStyle", "Terminal font style", Number, 0, "", 0, 3,
     kRanged | kViaCommand},
    {Setting::UserLanguage, "UserLanguage", "User language", Number, 0, "", 0, 9, kRanged | kReadOnly},
    {Setting::WindowVisible, "Visible", "Window visible", Number, 1, "", 0, 1, kRanged | kViaCommand},
    {Setting::AnyCharacterSet, "AnyCharacterSet", "Fonts of any character set", Number, 0, "", 0, 1,
     kRanged | kViaCommand},
    {Setting::StatementStyle, "StatementStyle", "Statements as assignments", Number, 0, "", 0, 1,
     kRanged | kViaCommand},
    {Setting::SettingsInOnePlace, "SettingsInOnePlace", "Keep settings files in one folder", Number, 0, "", 0, 1,
     kRanged | kViaCommand},
    {Setting::SessionStarted, "SessionStarted", "Session started", Number, 0, "", 0, 1, kTransient},
    {Setting::Closing, "Closing", "Session closing", Number, 0, "", 0, 1, kTransient},
    {Setting::CloseWaiting, "CloseWaiting", "Close waiting", Number, 0, "", 0, 1, kTransient},
    {Setting::HelpPending, "HelpPending", "Help key pending", Number, 0, "", 0, 1, kTransient},
    {Setting::Busy, "Busy", "Session busy", Number, 0, "", 0, 1, kTransient},
    {Setting::Modified, "Modified", "Settings modified", Number, 0, "", 0, 1, kTransient},
    {Setting::ModalRunning, "ModalRunning", "Modal dialog running", Number, 0, "", 0, 1, kTransient},
    {Setting::CommandLineDone, "CommandLineDone", "Command line read", Number, 0, "", 0, 1, kTransient},
    {Setting::WindowsCharacterSet, "WindowsCharacterSet", "Windows character set", Number, 0, "", 0, 255,
     kRanged | kReadOnly},
    {Setting::ApplicationName, "ApplicationName", "Application name", Text, 0, "", 0, 260, kTransient},
    {Setting::ExtensionName, "ExtensionName", "Extension name", Text, 0, "", 0, 260, kTransient},
    {Setting::CommandLine, "CommandLine", "Command line", Text, 0, "", 0, 260, kTransient},
    {Setting::TransferProgress, "TransferProgress", "Transfer progress", Number, 0, "", 0, INT32_MAX, kTransient},
    {Setting::CreateShortcut, "CreateShortcut", "Shortcuts to saved settings", Number, 0, "", 0, 1,
     kRanged | kViaCommand},
    {Setting::ShortcutFolder, "ShortcutFolder", "Folder of the shortcuts", Text, 0, "", 0, 260, kViaCommand},
    {Setting::DownloadChoice, "DownloadChoice", "Open downloaded files", Number, 0, "", 0, 1, kRanged | kViaCommand},
};

constexpr bool SortedById() {
  for (size_t i = 1; i < std::size(kSettings); ++i) {
    if (kSettings[i - 1].id >= kSettings[i].id) return false;
  }
  return true;
}
static_assert(SortedById());

}  // namespace

std::span<const SettingRow> SettingRows() { return kSettings; }

const SettingRow* FindSetting(uint32_t id) {
  const auto found = std::lower_bound(std::begin(kSettings), std::end(kSettings), id,
                                      [](const SettingRow& row, uint32_t key) { return uint32_t(row.id) < key; });
  if (found != std::end(kSettings) && uint32_t(found->id) == id) return &*found;
  return FindShellSetting(id);
}

const SettingRow* FindSetting(std::string_view name) {
  for (const SettingRow& row : kSettings) {
    if (base::EqualsIgnoringCase(row.name, name)) return &row;
  }
  return nullptr;
}

}  // namespace q7
