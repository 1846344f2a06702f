#include "xserver/frontend/dialogs/printer.h"

#include <windows.h>

#include <commdlg.h>
#include <winspool.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "base/win/clipboard.h"
#include "xserver/core/settings/settings.h"
#include "xserver/desktop/capture/outputs.h"
#include "xserver/frontend/dialogs/file_dialog.h"

namespace xserver {
namespace {

struct DefaultPrinter {
  std::string driver;
  std::string device;
  std::string port;
  base::ByteVector mode;
  base::ByteVector names;
};

std::string NameAt(const base::ByteVector& names, WORD offset) {
  if (offset >= names.size()) return {};
  const auto* text = reinterpret_cast<const char*>(names.data() + offset);
  return {text, strnlen(text, names.size() - offset)};
}

// What the print dialog reports of the default printer, without showing itself.
std::optional<DefaultPrinter> FindDefaultPrinter() {
  PRINTDLGA dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.Flags = PD_RETURNDEFAULT | PD_NOWARNING;
  if (!PrintDialogWithHook(dialog)) return std::nullopt;
  const win::GlobalMemory namesBlock{dialog.hDevNames};
  const win::GlobalMemory modeBlock{dialog.hDevMode};
  const base::ByteVector names = win::CopyFromGlobal(namesBlock);
  if (names.size() < sizeof(DEVNAMES)) return std::nullopt;
  const auto& offsets = *reinterpret_cast<const DEVNAMES*>(names.data());
  return DefaultPrinter{NameAt(names, offsets.wDriverOffset), NameAt(names, offsets.wDeviceOffset),
                        NameAt(names, offsets.wOutputOffset),
                        modeBlock ? win::CopyFromGlobal(modeBlock) : base::ByteVector{}, names};
}

// The driver of the installed printer on the port of the device's name; else the device's name, which printing opens.
std::string SpoolerDriverOf(const std::string& device) {
  DWORD needed = 0;
  DWORD count = 0;
  EnumPrintersA(PRINTER_ENUM_NAME, nullptr, 2, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed);
  if (needed == 0 || !EnumPrintersA(PRINTER_ENUM_NAME, nullptr, 2, buffer.data(), needed, &needed, &count))
    return device;
  const auto* printers = reinterpret_cast<const PRINTER_INFO_2A*>(buffer.data());
  for (DWORD index = count; index-- > 0;) {
    const PRINTER_INFO_2A& printer = printers[index];
    if (printer.pPortName && device == printer.pPortName && printer.pDriverName) return printer.pDriverName;
  }
  return device;
}

void Store(StringSetting id, const std::string& value) {
  StoreSetting(id, value);
  ActiveSetting(id) = value;
}

}  // namespace

bool CheckConfiguredPrinter(bool useDefault) {
  const HDC context = CreateICA(ActiveSetting(StringSetting::PrinterDriver).c_str(),
                                ActiveSetting(StringSetting::PrinterDevice).c_str(),
                                ActiveSetting(StringSetting::PrinterPort).c_str(), nullptr);
  if (context) {
    DeleteDC(context);
    return true;
  }
  if (!useDefault) return false;
  const auto printer = FindDefaultPrinter();
  if (!printer) return false;
  Store(StringSetting::PrinterDriver, printer->driver);
  Store(StringSetting::PrinterSpoolerDriver, SpoolerDriverOf(printer->device));
  Store(StringSetting::PrinterDevice, printer->device);
  Store(StringSetting::PrinterPort, printer->port);
  captureOptions.printerMode = printer->mode;
  captureOptions.printerNames = printer->names;
  return true;
}

}  // namespace xserver
