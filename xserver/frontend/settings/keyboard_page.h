// The keyboard page of the settings dialog, on the server's side: key maps tried and taken, key layers switched,
// BackSpace and Delete exchanged, and the page's changes put back when it is cancelled.
#pragma once

#include <windows.h>

#include <cstdint>

namespace xserver {

// The page's commands (message 1150).
enum KeyboardPageCommand : int {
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

void SelectKeyboardPage(HWND pageWindow);
void CloseKeyboardPage(int closeCode);
LRESULT KeyboardPageCommand(int id, LPARAM data);
LRESULT KeyboardPageQuery(int item, LPARAM data);
bool ApplyKeyboardSetting(int setting);

// Message 1152: fills the dialog's row with the server's keyboard tables, which stay until the page is left.
LRESULT CopyKeyboardTables(LPARAM row);

// Closes the key-map editor window that the page opened, before a reset or the end of the server.
void CloseKeyboardToolWindow();

}  // namespace xserver
