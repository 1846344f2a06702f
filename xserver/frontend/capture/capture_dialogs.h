// The capture dialogs: the export dialog, which sends the data of an X selection to the clipboard, a file or the
// printer; the output dialog, which does the same for a captured picture or a text; and the selection chooser, which
// picks the selection that the export dialog starts with.
#pragma once

#include <windows.h>

#include <string>

namespace xserver {

void OpenExportDialog(HWND owner);
void OpenSelectionChooser(HWND owner);
// The output dialog for a text: `text` goes to a file and the printer, `clipboardText` to the clipboard.
void OpenTextOutputDialog(std::string text, std::string clipboardText);

// From the stored base name: its extension replaced, and numbered when the setting asks for it.
std::string ProposeCaptureFileName(const std::string& base, const char* extension);

void InstallCaptureDialogs();

}  // namespace xserver
