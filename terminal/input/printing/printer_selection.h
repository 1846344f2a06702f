// The one configured printer, named "device,driver,port" by DefaultPrinter, and its device mode.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace terminal {

// The parts of the printer string; empty when the string has no such part.
std::string GetPrinterDeviceName();
std::string GetPrinterDriverName();
std::string GetPrinterPortName();

// Takes the Windows default printer when none is named; gives whether there is a printer.
bool LoadDefaultPrinter();
bool ValidatePrinterSelection();
// Checks once, when the session's settings first ask for a printer.
void ValidatePrinterIfPending();
// A device context of the printer, or an information context; null after a reported failure.
HDC CreatePrinterDC(bool real);
bool GetDefaultPrinterDevMode();
bool ApplyPrinterDevMode(bool update);
bool SetPrinterOrientation(int orientation);
// Puts back the fields that a dialog may have changed, each where the printer's DEVMODE announces it.
bool SetPrinterDevModeFields(short paperSize, const std::string& formName, short defaultSource, short orientation);
// Frees the DEVMODE and the DEVNAMES; the main window calls it when it goes.
void FreePrinterDevMode();
// Builds the DEVNAMES block of the configured printer into the print state; false when there is none.
bool BuildPrinterDevNames();

// Pure parts of the printer string, for the cases above.
struct PrinterStringParts {
  std::string device, driver, port;
};
std::optional<PrinterStringParts> SplitPrinterString(const std::string& text);

}  // namespace terminal
