// Shortcuts to files that the file dialogs save: where they go, the dialog that chooses the folder, and the link
// itself.
#pragma once

#include <windows.h>

#include <string>

#include "hostsession/dialog/base/dialog_client.h"

namespace q7dlg {

// Whether saved files get a shortcut (the session's own choice).
bool ShortcutsOn(const DialogClient& client);
// The line that tells where a shortcut will be created; "off" gives the line that says none will be.
std::string ShortcutPlaceText(const DialogClient& client, HMODULE resources, bool off);
// Lets the user choose whether and where shortcuts go; true when the choice was kept.
bool RunShortcutOptions(const DialogClient& client, HWND owner);
// Writes a shortcut to the file into the shortcut folder; a failure has been reported to the user. A transfer
// shortcut starts the program to send (or receive) the file.
bool CreateFileShortcut(const DialogClient& client, HWND owner, const std::string& file, bool transfer, bool send);
// Shows the system's folder browser from the folder; false when the user cancels.
bool BrowseForFolder(HWND owner, HMODULE resources, std::string& folder);
// A path shortened for the status line: its first three characters, "..." and its last 40.
std::string ShortenedPath(const std::string& path);

}  // namespace q7dlg
