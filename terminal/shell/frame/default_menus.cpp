#include "terminal/shell/frame/default_menus.h"

#include "terminal/common/command_id.h"
#include "terminal/resources/menus_ids.h"

namespace terminal {
namespace {

struct Entry {
  MenuItemKind kind;
  std::uint32_t captionId = 0;
  std::uint32_t statusId = 0;
  CommandId command{};
};

constexpr Entry Popup(std::uint32_t caption, std::uint32_t status) { return {MenuItemKind::Popup, caption, status}; }
constexpr Entry EndOfPopup() { return {MenuItemKind::EndOfPopup}; }
constexpr Entry Separator() { return {MenuItemKind::Separator}; }
constexpr Entry Command(std::uint32_t caption, CommandId command) {
  return {MenuItemKind::Command, caption, caption + 1, command};
}

constexpr Entry kMainMenu[] = {
    Popup(IDS_FILE_MENU, IDS_FILE_MENU_STATUS),
    Command(IDS_MENU_DEFAULTS, CommandId::Defaults),
    Command(IDS_MENU_FILE_NEW_SESSION, CommandId::FileNewSession),
    Command(IDS_MENU_FILE_OPEN, CommandId::FileOpen),
    Separator(),
    Command(IDS_MENU_FILE_SAVE, CommandId::FileSave),
    Command(IDS_MENU_FILE_SAVE_AS, CommandId::FileSaveAs),
    Command(IDS_MENU_FILE_PROPERTIES, CommandId::FileProperties),
    Separator(),
    Command(IDS_MENU_FILE_TRANSFER, CommandId::FileTransfer),
    Command(IDS_MENU_FILE_SAVE_DISPLAY_AS, CommandId::FileSaveDisplayAs),
    Command(IDS_MENU_FILE_LOGGING, CommandId::FileLogging),
    Separator(),
    Command(IDS_MENU_FILE_PRINT, CommandId::FilePrint),
    Command(IDS_MENU_FILE_PRINT_SETUP, CommandId::FilePrintSetup),
    Command(IDS_MENU_PAGE_SETUP, CommandId::PageSetup),
    Command(IDS_MENU_FILE_CLOSE_PRINTER, CommandId::FileClosePrinter),
    Separator(),
    Command(IDS_MENU_FILE_SEND_MAIL, CommandId::FileSendMail),
    Separator(),
    Command(IDS_MENU_FILE_EXIT, CommandId::FileExit),
    EndOfPopup(),

    Popup(IDS_EDIT_MENU, IDS_EDIT_MENU_STATUS),
    Command(IDS_MENU_EDIT_COPY, CommandId::EditCopy),
    Command(IDS_MENU_EDIT_COPY_TABLE, CommandId::EditCopyTable),
    Command(IDS_MENU_EDIT_PASTE, CommandId::EditPaste),
    Separator(),
    Command(IDS_MENU_EDIT_SELECT_ALL, CommandId::EditSelectAll),
    Command(IDS_MENU_EDIT_SELECT_DISPLAY, CommandId::EditSelectDisplay),
    Separator(),
    Command(IDS_MENU_EDIT_CLEAR_DISPLAY, CommandId::EditClearDisplay),
    Command(IDS_MENU_EDIT_CLEAR_ALL, CommandId::EditClearAll),
    EndOfPopup(),

    Popup(IDS_CONNECTION_MENU, IDS_CONNECTION_MENU_STATUS),
    Command(IDS_MENU_CONNECTION_CONNECT, CommandId::ConnectionConnect),
    Command(IDS_MENU_CONNECTION_CLOSE, CommandId::ConnectionClose),
    Separator(),
    Command(IDS_MENU_CONNECTION_SETUP, CommandId::ConnectionSetup),
    Command(IDS_MENU_CONNECTION_DIRECTORY_V5, CommandId::ConnectionDirectoryV5),
    Command(IDS_MENU_CONNECTION_STATISTICS, CommandId::ConnectionStatistics),
    Separator(),
    Command(IDS_MENU_CONNECTION_SUSPEND, CommandId::ConnectionSuspend),
    Command(IDS_MENU_CONNECTION_NEXT, CommandId::ConnectionNext),
    Separator(),
    Command(IDS_MENU_VT_BREAK, CommandId::VtBreak),
    Command(IDS_MENU_CLEAR_COMMUNICATIONS, CommandId::ClearCommunications),
    Command(IDS_MENU_TERMINAL_RESET, CommandId::TerminalReset),
    Command(IDS_MENU_TERMINAL_RECALL_LAST_SETUP, CommandId::TerminalRecallLastSetup),
    Command(IDS_MENU_TERMINAL_ONLINE, CommandId::TerminalOnline),
    Separator(),
    Command(IDS_MENU_SUSPENDED_CONNECTION_LIST, CommandId::SuspendedConnectionList),
    EndOfPopup(),

    Popup(IDS_SETUP_MENU, IDS_SETUP_MENU_STATUS),
    Command(IDS_MENU_TERMINAL_SETUP, CommandId::TerminalSetup),
    Command(IDS_MENU_DISPLAY_SETUP, CommandId::DisplaySetup),
    Command(IDS_MENU_FILE_TRANSFER_SETUP, CommandId::FileTransferSetup),
    Separator(),
    Command(IDS_MENU_KEYBOARD_MAP_SETUP, CommandId::KeyboardMapSetup),
    Command(IDS_MENU_MOUSE_MAP_SETUP, CommandId::MouseMapSetup),
    Command(IDS_MENU_HOTSPOTS_SETUP, CommandId::HotspotsSetup),
    Command(IDS_MENU_TOOLBAR_SETUP, CommandId::ToolbarSetup),
    Command(IDS_MENU_MENU_SETUP, CommandId::MenuSetup),
    Separator(),
    Command(IDS_MENU_DDE_SETUP, CommandId::DDESetup),
    Command(IDS_MENU_PREFERENCES_SETUP, CommandId::PreferencesSetup),
    Command(IDS_MENU_VIEW_SETTINGS, CommandId::ViewSettings),
    EndOfPopup(),

    Popup(IDS_SCRIPT_MENU, IDS_SCRIPT_MENU_STATUS),
    Command(IDS_MENU_RUN_SCRIPT, CommandId::RunScript),
    Command(IDS_MENU_STOP_SCRIPT, CommandId::StopScript),
    Command(IDS_MENU_EDIT_SCRIPT, CommandId::EditScript),
    Separator(),
    Command(IDS_MENU_START_RECORDING_SCRIPT, CommandId::StartRecordingScript),
    Command(IDS_MENU_PAUSE_RECORDING_SCRIPT, CommandId::PauseRecordingScript),
    Command(IDS_MENU_STOP_RECORDING_SCRIPT, CommandId::StopRecordingScript),
    Separator(),
    Command(IDS_MENU_SHOW_COMMAND_LINE, CommandId::ShowCommandLine),
    Command(IDS_MENU_COMMAND_WINDOW, CommandId::CommandWindow),
    Separator(),
    Popup(IDS_MENU_TRACING, IDS_MENU_TRACING + 1),
    Command(IDS_MENU_TOGGLE_TRACE, CommandId::ToggleTrace),
    Command(IDS_MENU_PROCESS_EVENT_TRACE, CommandId::ProcessEventTrace),
    EndOfPopup(),
    EndOfPopup(),

    Popup(IDS_WINDOW_MENU, IDS_WINDOW_MENU_STATUS),
    Command(IDS_MENU_TOGGLE_TERMINAL_KEYBOARD, CommandId::ToggleTerminalKeyboard),
    Popup(IDS_MENU_TOOLBARS, IDS_MENU_TOOLBARS + 1),
    Command(IDS_MENU_TOOLBAR_LIST, CommandId::ToolbarList),
    EndOfPopup(),
    Separator(),
    Command(IDS_MENU_FONT_GROW, CommandId::FontGrow),
    Command(IDS_MENU_FONT_SHRINK, CommandId::FontShrink),
    Command(IDS_MENU_FONT_DEFAULT, CommandId::FontDefault),
    Separator(),
    Command(IDS_MENU_WINDOW_CASCADE, CommandId::WindowCascade),
    Command(IDS_MENU_WINDOW_TILE, CommandId::WindowTile),
    Command(IDS_MENU_WINDOW_NEXT, CommandId::WindowNext),
    Separator(),
    Command(IDS_MENU_WINDOW_LIST, CommandId::WindowList),
    EndOfPopup(),

    Popup(IDS_HELP_MENU, IDS_HELP_MENU_STATUS),
    Command(IDS_MENU_HELP_CONTENTS, CommandId::HelpContents),
    Command(IDS_MENU_HELP_SEARCH, CommandId::HelpSearch),
    Command(IDS_MENU_HELP_USING_HELP, CommandId::HelpUsingHelp),
    Command(IDS_MENU_HELP_CUSTOM, CommandId::HelpCustom),
    Separator(),
    Command(IDS_MENU_HELP_TECHNICAL_SUPPORT, CommandId::HelpTechnicalSupport),
    Command(IDS_MENU_TROUBLE_SHOOTING_TOOLBAR, CommandId::TroubleShootingToolbar),
    Separator(),
    Command(IDS_MENU_HELP_ABOUT_VANTOREL, CommandId::HelpAboutVantorel),
    EndOfPopup(),
};

constexpr Entry kContextMenu[] = {
    Command(IDS_MENU_EDIT_COPY, CommandId::EditCopy),
    Command(IDS_MENU_EDIT_PASTE, CommandId::EditPaste),
    Separator(),
    Command(IDS_MENU_EDIT_SELECT_ALL, CommandId::EditSelectAll),
    Command(IDS_MENU_EDIT_CLEAR_DISPLAY, CommandId::EditClearDisplay),
    Separator(),
    Command(IDS_MENU_FILE_PRINT, CommandId::FilePrint),
    Separator(),
    Command(IDS_MENU_CONNECTION_CONNECT, CommandId::ConnectionConnect),
    Command(IDS_MENU_CONNECTION_CLOSE, CommandId::ConnectionClose),
    Separator(),
    Command(IDS_MENU_TERMINAL_SETUP, CommandId::TerminalSetup),
    Command(IDS_MENU_DISPLAY_SETUP, CommandId::DisplaySetup),
};

constexpr Entry kTemplates[] = {
    Command(IDS_NEW_COMMAND_ITEM, CommandId{}),
    Popup(IDS_NEW_POPUP_ITEM, IDS_NEW_POPUP_ITEM + 1),
    EndOfPopup(),
    Separator(),
};

MenuModel Append(MenuModel model, std::span<const Entry> entries) {
  for (const Entry& entry : entries) {
    model.push_back({entry.kind, entry.captionId, entry.statusId, static_cast<int>(entry.command)});
  }
  return model;
}

}  // namespace

const MenuModel& DefaultMenuModel(MenuKind kind) {
  static const MenuModel main = Append({}, kMainMenu);
  static const MenuModel context = Append({}, kContextMenu);
  return kind == MenuKind::Main ? main : context;
}

MenuModel AllCommandsMenuModel() {
  MenuModel model = Append(Append({}, kTemplates), kMainMenu);
  model.push_back({MenuItemKind::Popup, IDS_CONTEXT_MENU});
  model = Append(std::move(model), kContextMenu);
  model.push_back({MenuItemKind::EndOfPopup});
  return model;
}

}  // namespace terminal
