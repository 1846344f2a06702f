// The command window: an editor for command-language text that runs the caret line, a selection or the whole text.
#pragma once

#include <windows.h>

#include <string>

namespace terminal {

void CreateCommandWindow();
HWND CommandWindowHandle();
// False when the user keeps the window.
bool CloseCommandWindow(bool asked);
// Runs lines 0-based and inclusive; true when they ran without an error.
bool CommandWindowRunLines(int first, int last);
bool CommandWindowLoadFile(const std::string& name);
// False when the user cancels; unsaved changes are offered for saving.
bool CommandWindowQuerySave();
void CommandWindowNew();
void RefreshCommandWindow();

void InstallCommandWindow();

}  // namespace terminal
