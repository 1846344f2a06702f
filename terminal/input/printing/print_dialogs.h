// The dialogs that printing asks questions with.
#pragma once

#include <windows.h>

namespace terminal {

// Asks for the print file and stores it in PrintFile; false when the user cancelled.
bool ChoosePrintFile();
// The dialog that is open over the main window, if any, keeps running with this result.
void SetActiveDialogResult(int result);

// The print command: what to print, and how many copies.
void ShowPrintDialog();
// The Windows print setup; true when the user chose a printer.
bool PrintSetupCommand();

// Saves all of display memory, the screen or the selection into a file that the user names; false when nothing was
// saved.
bool SaveDisplayAsCommand();

// Logging of the host's output to the printer or to a file.
void ShowPrinterLoggingDialog();

// Columns, rows and the printer font; true when the user chose OK.
bool ShowPrinterFontDialog(HWND owner);

// The Windows page setup over the terminal's margins and orientation; true when it was accepted.
bool PageSetupCommand();

// 2 metric, 1 U.S.; the machine's locale decides where the user's settings say neither.
enum class Measurement { Unknown = 0, US = 1, Metric = 2 };
Measurement GetMeasurementSystem();

}  // namespace terminal
