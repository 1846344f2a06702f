// The shortcuts that are made to session documents as they are saved.
#pragma once

#include <windows.h>

#include <string>

namespace terminal {

// What the save dialog's check box says about where a shortcut goes.
std::string ShortcutLineText();
void CreateDocumentShortcut(const std::string& document);
void ShowShortcutFolderDialog(HWND owner);

}  // namespace terminal
