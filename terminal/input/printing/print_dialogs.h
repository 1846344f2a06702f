// The dialogs that printing asks questions with.
#pragma once

namespace terminal {

// Asks for the print file and stores it in PrintFile; false when the user cancelled.
bool ChoosePrintFile();
// The dialog that is open over the main window, if any, keeps running with this result.
void SetActiveDialogResult(int result);

// The print command: what to print, and how many copies.
void ShowPrintDialog();
// The Windows print setup; true when the user chose a printer.
bool PrintSetupCommand();

}  // namespace terminal
