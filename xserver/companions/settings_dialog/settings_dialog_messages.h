// The messages that the settings dialog sends to the server's command window, and the entry point of its library.
// Shared with that library.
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

}  // namespace xserver
