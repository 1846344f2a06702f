// The keyboard page of the settings dialog, on the server's side: key maps tried and taken, key layers switched,
// BackSpace and Delete exchanged, and the page's changes put back when it is cancelled.
#pragma once

#include <windows.h>

#include <cstdint>

namespace xserver {

void SelectKeyboardPage(HWND pageWindow);
void CloseKeyboardPage(int closeCode);
LRESULT KeyboardPageCommand(int id, LPARAM data);
LRESULT KeyboardPageQuery(int item, LPARAM data);
// `data` points to the address of a table in the form of the map file's record, which takes the place of the
// server's: the layers, the kind overrides, the dead keys or the modifier combinations. 0 for another table.
LRESULT KeyboardPageSet(int item, LPARAM data);
bool ApplyKeyboardSetting(int setting);

// Message 1152: fills the dialog's row with the server's keyboard tables, which stay until the page is left.
LRESULT CopyKeyboardTables(LPARAM row);

// Closes the key-map editor window that the page opened, before a reset or the end of the server.
void CloseKeyboardToolWindow();

}  // namespace xserver
