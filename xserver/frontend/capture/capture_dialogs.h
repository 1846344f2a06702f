// The export dialog, which sends the data of an X selection to the clipboard, a file or the printer, and the
// selection chooser, which picks the selection that the export dialog starts with.
#pragma once

#include <windows.h>

#include <string>

namespace xserver {

void OpenExportDialog(HWND owner);
void OpenSelectionChooser(HWND owner);

// From the stored base name: its extension replaced, and numbered when the setting asks for it.
std::string ProposeCaptureFileName(const std::string& base, const char* extension);
// True when the configured printer can be reached.
bool CheckConfiguredPrinter();

void InstallCaptureDialogs();

}  // namespace xserver
