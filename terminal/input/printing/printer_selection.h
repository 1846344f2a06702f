// The one configured printer, named "device,driver,port" by DefaultPrinter, and its device mode.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace terminal {

// The parts of the printer string; empty when the string has no such part, which is recorded as a device failure.
std::string GetPrinterDeviceName();
std::string GetPrinterDriverName();
std::string GetPrinterPortName();
// The name that the dialogs show: empty without a valid printer; false when printing goes to a file.
bool GetPrinterDisplayName(std::string& name);

// Takes the Windows default printer when none is named; gives whether there is a printer.
bool LoadDefaultPrinter();
bool ValidatePrinterSelection();
// Checks once after start-up, when the session's settings first ask for a printer.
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

// A part of a printer string: the device is the text before the first comma, the driver the text up to the next,
// the port the rest; blanks after a comma are skipped. An empty device fails, and so does a driver or port without a
// comma.
enum class PrinterPart { Device, Driver, Port };
std::optional<std::string> PrinterStringPart(const std::string& text, PrinterPart part);

}  // namespace terminal
