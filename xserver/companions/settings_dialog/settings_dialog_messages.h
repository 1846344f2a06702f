// What the settings dialog and the server agree on: the messages that the dialog sends to the server's command window,
// the entry point of its library, and the pages, items, commands and controls that those messages name. Shared with
// that library.
#pragma once

#include <windows.h>

namespace xserver {

enum SettingsDialogMessage : UINT {
  kSettingsNothing = WM_USER + 120,         // 1144
  kSettingsApplied = WM_USER + 121,         // 1145: wParam is the setting just stored
  kSettingsPageShown = WM_USER + 122,       // 1146: wParam the page, lParam its window
  kSettingsPageLeft = WM_USER + 123,        // 1147: wParam the close code
  kSettingsClosed = WM_USER + 124,          // 1148: wParam the last page
  kSettingsEnded = WM_USER + 125,           // 1149: closed without acting on the changes
  kSettingsCommand = WM_USER + 126,         // 1150: wParam the command, lParam its data
  kSettingsQuery = WM_USER + 127,           // 1151: wParam the item, lParam an int32_t* for the value
  kSettingsKeyboardTables = WM_USER + 128,  // 1152
  kSettingsSetValue = WM_USER + 129,        // 1153: wParam the item, lParam its data
};

inline constexpr char kSettingsDialogLibrary[] = "ZtStartCfgDlg.dll";
inline constexpr char kSettingsDialogEntry[] = "ZtStartCfgDlg";

// (instance, reserved, page, modeless, show the page list). The dialog is modeless; a second call brings it forward.
using SettingsDialogEntry = void(WINAPI*)(HINSTANCE instance, int reserved, int page, int flagA, int flagB);

// The settings pages by their ids.
enum class SettingsPage : int {
  None = 0,
  WindowManager = 1,
  Screen = 2,
  Server = 3,
  Drawing = 4,
  Mouse = 5,
  Keyboard = 6,
  Fonts = 7,
  Clipboard = 8,
  Colours = 9,
  HostAccess = 11,
  DesktopWindows = 12,
  Printing = 13,
  Network = 15,
  InputMethod = 16,
  Resources = 17,
  Extensions = 18,
};

// Queries of the pages (message 1151).
enum SettingsQueryItem : int {
  kQueryDefaultVisualClass = 1,
  kQueryVisualClassMask = 2,
  kQueryColourDepth = 3,
  kQueryTerminalServer = 2015,
  kQueryListeningDisplay = 2016,
  kQueryScreenDepth = 3016,
};

// Values that a page hands to the server (message 1153).
enum SettingsSetItem : int {
  // lParam is the PRINTDLGA of the printer set-up; the server takes its DEVMODE and DEVNAMES blocks and frees them.
  kSetPrinterSetup = 18004,
};

// Commands of the pages (message 1150).
enum SettingsPageCommand : int {
  kCommandFreeGdiResources = 4016,
  kCommandCloseClipboardManager = 8008,
  kCommandReapplyPalette = 9008,
  kCommandReadHostFile = 12005,
  kCommandResourceViewer = 17003,
  kCommandVisualsRestart = 32218,
};

// The keyboard page's commands (message 1150); the first ones are also its controls that the server reads, and items
// of its queries (message 1151).
enum KeyboardPageItem : int {
  kKeyboardCancel = IDCANCEL,
  kKeyboardRightAltCheck = 6004,
  kKeyboardLeftAltCheck = 6005,
  kKeyboardMapName = 6010,  // the control that holds the name, and the command that takes it
  kKeyboardToolWindow = 6013,
  kKeyboardLayerNone = 6015,  // 6016 to 6020 make layers 1 to 5 active
  kKeyboardLayerLast = 6020,
  kKeyboardKindStandard = 6021,
  kKeyboardKindFirst = 6022,
  kKeyboardTryMap = 22001,
  kKeyboardModifierNotify = 22005,
  kKeyboardTrialLoad = 22076,
  kKeyboardKeyNotify = 22201,
};

// The input method page's check box, which the server disables when no input method is there.
inline constexpr int kInputMethodOffCheck = 6506;

// The resources page's controls; the server reads the file name, fills the list, and runs the buttons' commands.
enum ResourcesPageControl : int {
  kResourceFileEdit = 32405,
  kResourceLoadButton = 32406,
  kResourceViewButton = 32409,
  kResourceRemoveButton = 32410,
  kResourceList = 32426,
};

}  // namespace xserver
