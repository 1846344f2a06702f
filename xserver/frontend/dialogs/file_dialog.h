// The dialog in which the user names a file to save pictures or text into, and the print dialog; both hand their
// messages to the settings store's dialog pre-processing.
#pragma once

#include <windows.h>

#include <commdlg.h>

#include <string>

#include "xserver/core/report/message.h"

namespace xserver {

// True when the file can be opened for writing, or created where it does not exist yet.
bool CanWriteFile(const std::string& path);

// `path` holds the proposal and receives the choice. A proposal without a folder starts in the user directory, and one
// that cannot be written offers the filter's first pattern. An existing file is replaced only when the user agrees.
bool BrowseForFileName(HWND owner, Message title, Message filter, const char* extension, std::string& path);
void InstallFileDialogs();

// The Windows print dialog, run with the hook of the server's dialogs.
BOOL PrintDialogWithHook(PRINTDLGA& dialog);

}  // namespace xserver
