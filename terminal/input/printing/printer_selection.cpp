#include "terminal/input/printing/printer_selection.h"

#include <commdlg.h>
#include <winspool.h>

#include <cstring>
#include <utility>
#include <vector>

#include "terminal/common/settings/settings.h"
#include "terminal/input/printing/print_output.h"
#include "terminal/resources/printing_ids.h"

namespace terminal {
namespace {

using S = SettingId;

constexpr size_t kDeviceBytes = 80;
constexpr size_t kDriverBytes = 40;
constexpr size_t kPortBytes = 128;

std::string SkipBlanks(const std::string& text) {
  return text.substr(std::min(text.size(), text.find_first_not_of(' ')));
}

std::optional<PrinterStringParts> CurrentParts() {
  auto parts = SplitPrinterString(GetSettingString(S::DefaultPrinter));
  if (!parts) {
    PrintFailed(IDS_PRINTER_STRING_MALFORMED, false);
    ClosePrintJobState();
  }
  return parts;
}

std::string ProfileString(const char* section, const char* key) {
  char value[256] = {};
  GetProfileStringA(section, key, "", value, sizeof value);
  return value;
}

bool IsLocalPrinter(const std::string& device) {
  DWORD needed = 0;
  DWORD count = 0;
  EnumPrintersA(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 4, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed);
  if (needed == 0 ||
      !EnumPrintersA(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 4, buffer.data(), needed, &needed, &count))
    return false;
  const auto* printers = reinterpret_cast<const PRINTER_INFO_4A*>(buffer.data());
  for (DWORD i = 0; i < count; ++i)
    if (lstrcmpiA(printers[i].pPrinterName, device.c_str()) == 0) return true;
  return false;
}

// The registry's list of local printers; names compare without case.
bool IsRegisteredPrinter(const std::string& device) {
  HKEY printers = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\Print\\Printers", 0, KEY_READ,
                    &printers) != ERROR_SUCCESS)
    return false;
  bool found = false;
  char subkey[256];
  for (DWORD i = 0; !found; ++i) {
    DWORD size = sizeof subkey;
    if (RegEnumKeyExA(printers, i, subkey, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    char name[82] = {};
    DWORD nameSize = sizeof name - 1;
    if (RegGetValueA(printers, subkey, "Name", RRF_RT_REG_SZ, nullptr, name, &nameSize) == ERROR_SUCCESS &&
        lstrcmpiA(name, device.c_str()) == 0)
      found = true;
  }
  RegCloseKey(printers);
  return found;
}

// A printer of a network print server, named \\server\printer: the server is known without case, the printer
// exactly.
bool IsNetworkPrinter(const std::string& device) {
  if (!device.starts_with("\\\\")) return false;
  const size_t split = device.find('\\', 2);
  if (split == std::string::npos) return false;
  const std::string server = device.substr(2, split - 2);
  const std::string printer = device.substr(split + 1);
  HKEY servers = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE,
                    "System\\CurrentControlSet\\Control\\Print\\Providers\\LanMan Print Services\\Servers", 0, KEY_READ,
                    &servers) != ERROR_SUCCESS)
    return false;
  bool found = false;
  char name[256];
  for (DWORD i = 0; !found; ++i) {
    DWORD size = sizeof name;
    if (RegEnumKeyExA(servers, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    if (lstrcmpiA(name, server.c_str()) != 0) continue;
    HKEY printers = nullptr;
    if (RegOpenKeyExA(servers, (std::string(name) + "\\Printers").c_str(), 0, KEY_READ, &printers) != ERROR_SUCCESS)
      continue;
    char subkey[256];
    for (DWORD j = 0; !found; ++j) {
      DWORD subkeySize = sizeof subkey;
      if (RegEnumKeyExA(printers, j, subkey, &subkeySize, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      char value[82] = {};
      DWORD valueSize = sizeof value - 1;
      found = RegGetValueA(printers, subkey, "Name", RRF_RT_REG_SZ, nullptr, value, &valueSize) == ERROR_SUCCESS &&
              printer == value;
    }
    RegCloseKey(printers);
  }
  RegCloseKey(servers);
  return found;
}

}  // namespace

std::optional<PrinterStringParts> SplitPrinterString(const std::string& text) {
  const size_t first = text.find(',');
  if (first == 0 || text.empty() || first == std::string::npos) return std::nullopt;
  PrinterStringParts parts;
  parts.device = text.substr(0, first).substr(0, kDeviceBytes);
  const size_t second = text.find(',', first + 1);
  parts.driver =
      SkipBlanks(text.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1))
          .substr(0, kDriverBytes);
  // Without a second comma there is no port.
  if (second != std::string::npos) parts.port = SkipBlanks(text.substr(second + 1)).substr(0, kPortBytes);
  return parts;
}

std::string GetPrinterDeviceName() {
  const auto parts = CurrentParts();
  return parts ? parts->device : std::string();
}

std::string GetPrinterDriverName() {
  const auto parts = CurrentParts();
  return parts ? parts->driver : std::string();
}

std::string GetPrinterPortName() {
  const auto parts = CurrentParts();
  return parts ? parts->port : std::string();
}

bool LoadDefaultPrinter() {
  PrintState& p = Printing();
  p.printerValid = true;
  if (!GetSettingString(S::DefaultPrinter).empty()) return true;
  FreePrinterDevMode();
  const std::string device = ProfileString("windows", "device");
  if (!device.empty()) {
    SetSettingTextIn(S::DefaultPrinter, device, CurrentSettings());
  } else {
    SetSettingInternal(S::PrintToDisk, true);
    p.printerValid = false;
  }
  return p.printerValid;
}

bool ValidatePrinterSelection() {
  PrintState& p = Printing();
  LoadDefaultPrinter();
  const auto parts = SplitPrinterString(GetSettingString(S::DefaultPrinter));
  p.printerValid = false;
  if (parts && (IsRegisteredPrinter(parts->device) || IsLocalPrinter(parts->device))) {
    std::string entry = ProfileString("devices", parts->device.c_str());
    const size_t comma = entry.find(',');
    entry = comma == std::string::npos ? std::string() : SkipBlanks(entry.substr(comma + 1));
    p.printerValid = !parts->driver.empty() && entry == parts->port;
  }
  if (!p.printerValid && parts && IsNetworkPrinter(parts->device)) p.printerValid = true;
  if (p.printerValid) return true;
  SetSettingTextIn(S::DefaultPrinter, "", CurrentSettings());
  return LoadDefaultPrinter();
}

void ValidatePrinterIfPending() {
  static bool checkPending = true;
  if (std::exchange(checkPending, false)) ValidatePrinterSelection();
}

HDC CreatePrinterDC(bool real) {
  PrintState& p = Printing();
  if (!p.printerValid) ValidatePrinterIfPending();
  if (!p.printerValid) {
    PrintFailed(IDS_NO_PRINTER, true);
    return nullptr;
  }
  const auto parts = CurrentParts();
  if (!p.devMode) GetDefaultPrinterDevMode();
  if (!parts || parts->device.empty() || parts->driver.empty()) {
    PrintFailed(IDS_PRINTER_NAME_INCOMPLETE, true);
    return nullptr;
  }
  const auto* mode = p.devMode ? static_cast<const DEVMODEA*>(GlobalLock(p.devMode)) : nullptr;
  HDC dc = real ? CreateDCA(parts->driver.c_str(), parts->device.c_str(), nullptr, mode)
                : CreateICA(parts->driver.c_str(), parts->device.c_str(), nullptr, mode);
  if (p.devMode) GlobalUnlock(p.devMode);
  return dc;
}

bool GetDefaultPrinterDevMode() {
  PrintState& p = Printing();
  const auto parts = SplitPrinterString(GetSettingString(S::DefaultPrinter));
  if (!parts) return false;
  HANDLE printer = nullptr;
  std::string device = parts->device;
  if (!OpenPrinterA(device.data(), &printer, nullptr)) return false;
  const LONG size = DocumentPropertiesA(nullptr, printer, device.data(), nullptr, nullptr, 0);
  if (size <= 0) {
    ClosePrinter(printer);
    return false;
  }
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  auto* output = block ? static_cast<DEVMODEA*>(GlobalLock(block)) : nullptr;
  auto* input = p.devMode ? static_cast<DEVMODEA*>(GlobalLock(p.devMode)) : nullptr;
  const LONG result = output ? DocumentPropertiesA(nullptr, printer, device.data(), output, input,
                                                   DM_OUT_BUFFER | (input ? DM_IN_BUFFER : 0))
                             : -1;
  if (input) GlobalUnlock(p.devMode);
  if (output) GlobalUnlock(block);
  ClosePrinter(printer);
  if (result < 0) {
    if (block) GlobalFree(block);
    return false;
  }
  if (p.devMode) GlobalFree(p.devMode);
  p.devMode = block;
  return true;
}

bool ApplyPrinterDevMode(bool update) {
  PrintState& p = Printing();
  const auto parts = SplitPrinterString(GetSettingString(S::DefaultPrinter));
  if (!parts || !p.devMode) return false;
  HANDLE printer = nullptr;
  std::string device = parts->device;
  if (!OpenPrinterA(device.data(), &printer, nullptr)) return false;
  auto* mode = static_cast<DEVMODEA*>(GlobalLock(p.devMode));
  const LONG result = DocumentPropertiesA(nullptr, printer, device.data(), mode, mode,
                                          DM_IN_BUFFER | DM_OUT_BUFFER | (update ? DM_UPDATE : 0));
  GlobalUnlock(p.devMode);
  ClosePrinter(printer);
  return result >= 0;
}

bool SetPrinterOrientation(int orientation) {
  PrintState& p = Printing();
  if (!GetDefaultPrinterDevMode()) return false;
  if (orientation <= 0) return true;
  auto* mode = static_cast<DEVMODEA*>(GlobalLock(p.devMode));
  const bool has = (mode->dmFields & DM_ORIENTATION) != 0;
  if (has) mode->dmOrientation = static_cast<short>(orientation);
  GlobalUnlock(p.devMode);
  return has && ApplyPrinterDevMode(false);
}

bool SetPrinterDevModeFields(short paperSize, const std::string& formName, short defaultSource, short orientation) {
  PrintState& p = Printing();
  if (!GetDefaultPrinterDevMode()) return false;
  auto* mode = static_cast<DEVMODEA*>(GlobalLock(p.devMode));
  if (!mode) return false;
  if (mode->dmFields & DM_PAPERSIZE) mode->dmPaperSize = paperSize;
  if (mode->dmFields & DM_ORIENTATION) mode->dmOrientation = orientation;
  if (mode->dmFields & DM_FORMNAME) lstrcpynA(reinterpret_cast<char*>(mode->dmFormName), formName.c_str(), CCHFORMNAME);
  if (mode->dmFields & DM_DEFAULTSOURCE) mode->dmDefaultSource = defaultSource;
  GlobalUnlock(p.devMode);
  return ApplyPrinterDevMode(false);
}

bool BuildPrinterDevNames() {
  PrintState& p = Printing();
  const auto drop = [&p] {
    if (p.devNames) GlobalFree(p.devNames);
    p.devNames = nullptr;
  };
  if (!ValidatePrinterSelection()) {
    drop();
    return false;
  }
  const auto parts = CurrentParts();
  if (!parts) return false;
  drop();
  constexpr size_t kHeader = sizeof(DEVNAMES);
  const size_t size = kHeader + parts->driver.size() + parts->device.size() + parts->port.size() + 3;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  auto* names = block ? static_cast<DEVNAMES*>(GlobalLock(block)) : nullptr;
  if (!names) {
    if (block) GlobalFree(block);
    PrintFailed(IDS_PRINTER_NAMES_NO_MEMORY, true);
    return false;
  }
  char* text = reinterpret_cast<char*>(names);
  size_t at = kHeader;
  const auto put = [&](const std::string& name) {
    const auto offset = static_cast<WORD>(at);
    memcpy(text + at, name.c_str(), name.size() + 1);
    at += name.size() + 1;
    return offset;
  };
  names->wDeviceOffset = put(parts->device);
  names->wDriverOffset = put(parts->driver);
  names->wOutputOffset = put(parts->port);
  names->wDefault = 0;
  GlobalUnlock(block);
  p.devNames = block;
  return true;
}

void FreePrinterDevMode() {
  PrintState& p = Printing();
  for (HGLOBAL* block : {&p.devMode, &p.devNames}) {
    if (!*block) continue;
    // A block that a dialog left locked is unlocked first.
    while (GlobalUnlock(*block)) {
    }
    GlobalFree(*block);
    *block = nullptr;
  }
}

}  // namespace terminal
