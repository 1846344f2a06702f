#include "xserver/frontend/command/server_menu.h"

#include <windows.h>

#include "base/enums.h"
#include "base/text.h"
#include "base/win/files.h"
#include "xserver/companions/ztctrl/history_list.h"
#include "xserver/core/settings/settings.h"
#include "xserver/desktop/frontend_link.h"
#include "xserver/frontend/command/command_window.h"
#include "xserver/frontend/starter/client_starter_link.h"
#include "xserver/frontend/starter/start_definition.h"
#include "xserver/frontend/text/display_path.h"
#include "xserver/frontend/text/quoted_text.h"

namespace xserver {
namespace {

constexpr WPARAM kCommandBits = 0xFFF0;
constexpr LPARAM kShowOnly = 2;
// The entries of the file history, one code each, newest first.
constexpr UINT kFirstHistoryCommand = 0x910;
constexpr UINT kHistoryCommandStep = 0x10;
constexpr size_t kHistoryNameLength = 30;

// A separator goes before each group that has an entry shown.
enum class Group : uint8_t { Pictures, Programs };

struct MenuRow {
  ServerCommand command;
  Message text;
  Group group;
  bool (*shown)();
};

bool Never(Setting hidden) { return !SettingOn(hidden); }

constexpr MenuRow kRows[] = {
    {ServerCommand::Export, Message::MenuExport, Group::Pictures, [] { return Never(Setting::HideExportCommand); }},
    {ServerCommand::CopyGraphics, Message::MenuCopyGraphics, Group::Pictures,
     [] { return Never(Setting::HideCopyGraphicsCommand); }},
    {ServerCommand::ToggleScreenWindow, Message::MenuScreenWindow, Group::Pictures,
     [] { return Never(Setting::HideScreenWindowCommand); }},
    {ServerCommand::ClientStarter, Message::MenuClientStarter, Group::Programs,
     [] { return frontendState.permissions.clientStarter; }},
    {ServerCommand::Settings, Message::MenuSettings, Group::Programs,
     [] { return frontendState.permissions.settingsDialog; }},
    {ServerCommand::Trace, Message::MenuTrace, Group::Programs, [] { return frontendState.permissions.trace; }},
    {ServerCommand::Help, Message::MenuHelp, Group::Programs, [] { return Never(Setting::HideHelpCommand); }},
    {ServerCommand::SiteHelp, Message::MenuSiteHelp, Group::Programs,
     [] {
       const std::string& file = ActiveSetting(StringSetting::SiteHelpFile);
       return !file.empty() && win::FileExists(file);
     }},
    {ServerCommand::About, Message::MenuAbout, Group::Programs, [] { return Never(Setting::HideAboutCommand); }},
};

std::string TextOf(const MenuRow& row) {
  if (row.command == ServerCommand::SiteHelp) {
    const std::string title =
        ScanQuotedString(ActiveSetting(StringSetting::SiteHelpTitle), kMaxSettingLength + 1).value_or("");
    if (!title.empty()) return title;
  }
  return FormatMessageString(row.text);
}

UINT HistoryCommand(size_t index) { return kFirstHistoryCommand + static_cast<UINT>(index) * kHistoryCommandStep; }

std::optional<size_t> HistoryIndex(WPARAM code) {
  const auto command = static_cast<UINT>(code & kCommandBits);
  if (command < kFirstHistoryCommand) return std::nullopt;
  const size_t index = (command - kFirstHistoryCommand) / kHistoryCommandStep;
  return index < ztctrl::kFileHistoryLength ? std::optional{index} : std::nullopt;
}

bool IsSeparator(HMENU menu, int position) {
  return position >= 0 && (GetMenuState(menu, position, MF_BYPOSITION) & MF_SEPARATOR) != 0;
}

// The entries go before the menu's last item, after a separator of their own.
void BuildFileHistoryMenu(HWND, HMENU menu) {
  for (size_t index = 0; index < ztctrl::kFileHistoryLength; ++index)
    DeleteMenu(menu, HistoryCommand(index), MF_BYCOMMAND);
  const int count = GetMenuItemCount(menu);
  if (IsSeparator(menu, count - 1) && IsSeparator(menu, count - 2)) DeleteMenu(menu, count - 2, MF_BYPOSITION);
  if (SettingOn(Setting::HideFileHistory) || !frontendState.permissions.clientStarter) return;

  const ztctrl::HistoryList history{ztctrl::kFileHistory, ztctrl::kFileHistoryLength};
  for (size_t index = 0; const std::optional<std::string> file = history.Entry(index); ++index) {
    const UINT before = static_cast<UINT>(std::max(0, GetMenuItemCount(menu) - 1));
    if (index == 0) InsertMenuA(menu, before, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
    const std::string text = base::Format("&%zu ", index + 1) + ShortenDisplayPath(*file, kHistoryNameLength);
    InsertMenuA(menu, before + (index == 0 ? 1 : 0), MF_BYPOSITION | MF_STRING, HistoryCommand(index), text.c_str());
  }
}

void OpenFileHistoryEntry(size_t index) {
  ztctrl::HistoryList history{ztctrl::kFileHistory, ztctrl::kFileHistoryLength};
  const std::optional<std::string> file = history.Entry(index);
  if (!file) return;
  if (!win::FileExists(*file)) {
    ReportErrorMessage(nullptr, Message::HistoryFileMissing, *file);
    history.Remove(*file);
    return;
  }
  OpenInClientStarter(*file);
  StartDefinitionFile(*file);
}

void AddItems(HWND window, HMENU menu) {
  if (Never(Setting::HideResetCommand)) {
    InsertMenuA(menu, SC_CLOSE, MF_BYCOMMAND | MF_STRING, base::ToNumber(ServerCommand::Reset),
                FormatMessageString(Message::MenuReset).c_str());
  }
  std::optional<Group> group;
  for (const MenuRow& row : kRows) {
    if (!row.shown()) continue;
    if (group != row.group) AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    group = row.group;
    AppendMenuA(menu, MF_STRING, base::ToNumber(row.command), TextOf(row).c_str());
  }
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  BuildFileHistoryMenu(window, menu);
}

bool HandleCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const std::optional<size_t> historyEntry = HistoryIndex(wParam);
  if (historyEntry && (message == WM_SYSCOMMAND || message == WM_COMMAND))
    return OpenFileHistoryEntry(*historyEntry), true;
  if (message != WM_SYSCOMMAND) return false;
  const ServerCommand command{static_cast<UINT>(wParam & kCommandBits)};
  switch (command) {
    case ServerCommand::ClientStarter:
      return SendCommandWindowMessage(WM_SYSCOMMAND, wParam, kShowOnly), true;
    case ServerCommand::About:
    case ServerCommand::Settings:
    case ServerCommand::Trace:
    case ServerCommand::Reset:
    case ServerCommand::ToggleScreenWindow:
    case ServerCommand::Help:
    case ServerCommand::SiteHelp:
      return SendCommandWindowMessage(WM_SYSCOMMAND, wParam, lParam), true;
    case ServerCommand::Export:
    case ServerCommand::CopyGraphics:
    case ServerCommand::CopyWindow:
    case ServerCommand::ChooseSelection:
      return SendCommandWindowMessage(WM_SYSCOMMAND, wParam, reinterpret_cast<LPARAM>(window)), true;
    default:
      return false;
  }
}

}  // namespace

void InstallServerMenu() {
  frontendLink.AddServerSystemMenuItems = &AddItems;
  frontendLink.HandleServerMenuCommand = &HandleCommand;
  frontendLink.BuildFileHistoryMenu = &BuildFileHistoryMenu;
}

}  // namespace xserver
