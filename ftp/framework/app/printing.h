// Printing a view: the printer that the print-setup dialog chose is kept for the program's run and
// offered again by the print dialog, which prints one page of the view's picture.
#pragma once

#include <windows.h>

#include <commdlg.h>

#include <string>

#include "base/win/handles.h"

namespace ftp {

class PrinterChoice {
 public:
  PrinterChoice() = default;
  PrinterChoice(const PrinterChoice&) = delete;
  PrinterChoice& operator=(const PrinterChoice&) = delete;

  // The print-setup dialog; a confirmed choice replaces the kept one.
  void Setup(HWND owner);
  // The print dialog from the kept choice; a device context of the printer chosen, or none when the
  // user cancelled. A confirmed choice is kept.
  win::Dc Choose(HWND owner);
  // The kept choice without asking, or the system's default printer; none when there is no printer.
  win::Dc Default();

  // The process's one choice.
  static PrinterChoice& Current();

 private:
  bool Run(PRINTDLGA& dialog);

  win::GlobalMemory devMode_;
  win::GlobalMemory devNames_;
};

// A printer named as the shell names it to a program: the printer, its driver (the spooler's when
// empty) and its port.
win::Dc NamedPrinter(const std::string& printer, const std::string& driver, const std::string& port);

bool StartPrintedPage(HDC printer, const std::string& title);
bool EndPrintedPage(HDC printer);

// One page, on which `draw` paints in the screen's units, so that the picture keeps its size on paper.
// False when the printer refused the job; the caller says so.
template <class Draw>
bool PrintPage(HDC printer, const std::string& title, Draw draw) {
  if (!StartPrintedPage(printer, title)) return false;
  draw(printer);
  return EndPrintedPage(printer);
}

}  // namespace ftp
