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
// Ends the caret's line and puts the text on a new line; the window is made when there is none, and the focus stays
// where it was.
void CommandWindowAppendLine(const std::string& text);
// At the caret, in place of the selection.
void CommandWindowInsertText(const std::string& text);
void RefreshCommandWindow();

void InstallCommandWindow();

}  // namespace terminal
