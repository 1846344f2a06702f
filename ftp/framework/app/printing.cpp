#include "ftp/framework/app/printing.h"

namespace ftp {

PrinterChoice& PrinterChoice::Current() {
  static PrinterChoice choice;
  return choice;
}

// The dialog takes the kept handles and may hand back new ones, which are then the choice.
bool PrinterChoice::Run(PRINTDLGA& dialog) {
  dialog.hDevMode = devMode_.Release();
  dialog.hDevNames = devNames_.Release();
  const bool confirmed = PrintDlgA(&dialog) != FALSE;
  devMode_.Reset(dialog.hDevMode);
  devNames_.Reset(dialog.hDevNames);
  return confirmed;
}

void PrinterChoice::Setup(HWND owner) {
  PRINTDLGA dialog{.lStructSize = sizeof dialog, .hwndOwner = owner, .Flags = PD_PRINTSETUP};
  Run(dialog);
}

win::Dc PrinterChoice::Choose(HWND owner) {
  PRINTDLGA dialog{.lStructSize = sizeof dialog,
                   .hwndOwner = owner,
                   .Flags = PD_RETURNDC | PD_NOSELECTION | PD_NOPAGENUMS | PD_USEDEVMODECOPIESANDCOLLATE,
                   .nCopies = 1};
  if (!Run(dialog)) return win::Dc{};
  return win::Dc{dialog.hDC};
}

win::Dc PrinterChoice::Default() {
  PRINTDLGA dialog{.lStructSize = sizeof dialog, .Flags = PD_RETURNDEFAULT | PD_RETURNDC};
  if (devNames_) {
    const auto* names = static_cast<const DEVNAMES*>(GlobalLock(devNames_.Get()));
    const auto* mode = devMode_ ? static_cast<const DEVMODEA*>(GlobalLock(devMode_.Get())) : nullptr;
    const char* base = reinterpret_cast<const char*>(names);
    const HDC dc =
        names ? CreateDCA(base + names->wDriverOffset, base + names->wDeviceOffset, base + names->wOutputOffset, mode)
              : nullptr;
    if (mode) GlobalUnlock(devMode_.Get());
    if (names) GlobalUnlock(devNames_.Get());
    if (dc) return win::Dc{dc};
  }
  if (!PrintDlgA(&dialog)) return win::Dc{};
  // The default printer is kept as the choice.
  devMode_.Reset(dialog.hDevMode);
  devNames_.Reset(dialog.hDevNames);
  return win::Dc{dialog.hDC};
}

win::Dc NamedPrinter(const std::string& printer, const std::string& driver, const std::string& port) {
  if (printer.empty()) return win::Dc{};
  return win::Dc{CreateDCA(driver.empty() ? "WINSPOOL" : driver.c_str(), printer.c_str(),
                           port.empty() ? nullptr : port.c_str(), nullptr)};
}

bool StartPrintedPage(HDC printer, const std::string& title) {
  const DOCINFOA document{.cbSize = sizeof document, .lpszDocName = title.c_str()};
  if (StartDocA(printer, &document) <= 0) return false;
  if (StartPage(printer) <= 0) {
    AbortDoc(printer);
    return false;
  }
  // A screen pixel covers as much paper as it covers glass.
  const HDC screen = GetDC(nullptr);
  const int screenX = GetDeviceCaps(screen, LOGPIXELSX);
  const int screenY = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  SetMapMode(printer, MM_ANISOTROPIC);
  SetWindowExtEx(printer, screenX, screenY, nullptr);
  SetViewportExtEx(printer, GetDeviceCaps(printer, LOGPIXELSX), GetDeviceCaps(printer, LOGPIXELSY), nullptr);
  return true;
}

bool EndPrintedPage(HDC printer) {
  if (EndPage(printer) <= 0) {
    AbortDoc(printer);
    return false;
  }
  return EndDoc(printer) > 0;
}

}  // namespace ftp
