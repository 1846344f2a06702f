#include "xserver/frontend/command/server_menu.h"

#include <windows.h>

#include "base/enums.h"
#include "base/text.h"
#include "base/win/files.h"
#include "xserver/core/settings/settings.h"
#include "xserver/desktop/frontend_link.h"
#include "xserver/frontend/command/command_window.h"

namespace xserver {
namespace {

constexpr WPARAM kCommandBits = 0xFFF0;
constexpr LPARAM kShowOnly = 2;

enum class Group : uint8_t { Pictures, Programs, About };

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
     [] { return win::FileExists(ActiveSetting(StringSetting::SiteHelpFile)); }},
    {ServerCommand::About, Message::MenuAbout, Group::About, [] { return Never(Setting::HideAboutCommand); }},
};

std::string TextOf(const MenuRow& row) {
  if (row.command == ServerCommand::SiteHelp) {
    const std::string title{base::Trim(ActiveSetting(StringSetting::SiteHelpTitle), " \t\"")};
    if (!title.empty()) return title;
  }
  return FormatMessageString(row.text);
}

void AddItems(HWND, HMENU menu) {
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
}

bool HandleCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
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
}

}  // namespace xserver
