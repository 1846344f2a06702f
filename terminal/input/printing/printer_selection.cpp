/*
 * Turns the DefaultPrinter setting into a printer that Windows can open, and owns the memory
 * blocks that describe it. Validation checks the named device against the registry and the Windows
 * device list, and falls back to the Windows default printer when the check fails. The result
 * lives in the shared print state: printerValid, the DEVMODE handles and the DEVNAMES handle.
 * Device contexts need printerValid set first, and they read a DEVMODE on demand. Changes to paper
 * or orientation start with a fresh DEVMODE, edit it under a lock, and pass it through the driver
 * again.
 */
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

// The longest device, driver and port that are kept, without the terminating null; longer parts
// are cut, not refused.
constexpr size_t kDeviceBytes = 80;
constexpr size_t kDriverBytes = 40;
constexpr size_t kPortBytes = 128;
constexpr size_t kProfileBytes = 255;
constexpr size_t kDevicesEntryBytes = 80;

// For text that is empty or all blanks the search gives npos, which the minimum turns into the
// text's size, so substr returns an empty string instead of throwing.
std::string SkipBlanks(const std::string& text) {
  return text.substr(std::min(text.size(), text.find_first_not_of(' ')));
}

// The part of the configured printer string; a missing part is recorded quietly as a malformed string.
std::optional<std::string> CurrentPart(PrinterPart part) {
  // The setting is read and split anew on each call, so a changed printer string takes effect at
  // once. With "Laser1" the device is found, but asking for the driver or the port records a
  // failure.
  auto text = PrinterStringPart(GetSettingString(S::DefaultPrinter), part);
  if (!text) {
    PrintFailed(IDS_PRINTER_STRING_MALFORMED, false);
    ClosePrintJobState();
  }
  return text;
}

// Unlocks a block that a dialog may have left locked, and frees it.
void FreeBlock(HGLOBAL& block) {
  if (!block) return;
  // GlobalUnlock returns nonzero while locks remain, so the loop runs until the count is down to
  // zero. The handle is cleared through the reference, which makes a second call harmless.
  while (GlobalUnlock(block)) {
  }
  GlobalFree(block);
  block = nullptr;
}

// Reads at most `most` characters of a Windows profile entry; a missing entry gives an empty
// string. The buffer has one byte more for the null, and is then shrunk to the text before it.
std::string ProfileString(const char* section, const char* key, size_t most = kProfileBytes) {
  std::string value(most + 1, '\0');
  GetProfileStringA(section, key, "", value.data(), static_cast<DWORD>(value.size()));
  value.resize(strlen(value.c_str()));
  return value;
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
    // RegEnumKeyExA overwrites the size with the length of the name it found, so it must be set
    // again in each round.
    DWORD size = sizeof subkey;
    if (RegEnumKeyExA(printers, i, subkey, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    // Holds a device of 80 characters, the longest that the printer string yields, with its null.
    // A longer registered name makes RegGetValueA fail and counts as no match; the search then
    // goes on with the next key.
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
  // The search starts behind the two leading backslashes. In \\srv\Laser it finds position 5, so
  // the server is the 3 characters from position 2, "srv", and the printer is "Laser". A name
  // without this third backslash is no network printer.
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

// In "Laser1, DRV1,  LPT1:" the commas stand at 6 and 12: the driver is cut from " DRV1" and the
// port from "  LPT1:", both then without their blanks. Blanks around the device are kept, and
// further commas belong to the port. A failed part is nullopt, which callers must tell from a part
// that is present but empty.
std::optional<std::string> PrinterStringPart(const std::string& text, PrinterPart part) {
  const size_t first = text.find(',');
  if (part == PrinterPart::Device) {
    if (first == 0 || text.empty()) return std::nullopt;
    return text.substr(0, first).substr(0, kDeviceBytes);
  }
  if (first == std::string::npos) return std::nullopt;
  const size_t second = text.find(',', first + 1);
  if (part == PrinterPart::Driver)
    return SkipBlanks(text.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1))
        .substr(0, kDriverBytes);
  // Without a second comma the port is empty.
  if (second == std::string::npos) return std::string();
  return SkipBlanks(text.substr(second + 1)).substr(0, kPortBytes);
}

// These three getters give an empty string both for a missing part and for an empty one; code that
// must tell them apart uses CurrentPart.
std::string GetPrinterDeviceName() { return CurrentPart(PrinterPart::Device).value_or(""); }

std::string GetPrinterDriverName() { return CurrentPart(PrinterPart::Driver).value_or(""); }

std::string GetPrinterPortName() { return CurrentPart(PrinterPart::Port).value_or(""); }

bool GetPrinterDisplayName(std::string& name) {
  name.clear();
  // Tested before the disk setting: without a valid printer the answer is true with an empty name,
  // even when printing goes to a file.
  if (!Printing().printerValid) return true;
  if (IsSettingOn(S::PrintToDisk)) return false;
  name = GetPrinterDeviceName();
  return true;
}

bool LoadDefaultPrinter() {
  PrintState& p = Printing();
  p.printerValid = true;
  // A printer that is already named is taken at its word here; only ValidatePrinterSelection
  // checks that it exists.
  if (!GetSettingString(S::DefaultPrinter).empty()) return true;
  // The blocks describe the printer used before. Left in place, the old DEVMODE would be merged
  // into the new printer's first read.
  FreePrinterDevMode();
  const std::string device = ProfileString("windows", "device");
  if (!device.empty()) {
    SetSettingTextIn(S::DefaultPrinter, device, CurrentSettings());
  } else {
    // With no Windows default either, printing is switched to a file.
    SetSettingInternal(S::PrintToDisk, true);
    p.printerValid = false;
  }
  return p.printerValid;
}

bool ValidatePrinterSelection() {
  PrintState& p = Printing();
  LoadDefaultPrinter();
  // Taken after LoadDefaultPrinter, which may just have filled in an empty setting.
  const auto device = CurrentPart(PrinterPart::Device);
  p.printerValid = false;
  if (device && IsRegisteredPrinter(*device)) {
    p.printerValid = true;
    const auto driver = CurrentPart(PrinterPart::Driver);
    const auto port = CurrentPart(PrinterPart::Port);
    std::string entry = ProfileString("devices", device->c_str(), kDevicesEntryBytes);
    const size_t comma = entry.find(',');
    entry = comma == std::string::npos ? std::string() : SkipBlanks(entry.substr(comma + 1));
    // The Windows device list holds "driver,port" under the device's name, so "DRV1,LPT1:" leaves
    // "LPT1:" to compare with the configured port. The comparison is exact. The driver is not
    // compared; it only has to be there.
    p.printerValid = driver && !driver->empty() && port && entry == *port;
  }
  // Also the second chance of a registered printer whose driver or port did not pass.
  if (!p.printerValid && device && IsNetworkPrinter(*device)) p.printerValid = true;
  if (p.printerValid) return true;
  // The setting must be emptied first, or LoadDefaultPrinter would accept the rejected name again.
  // The Windows default that it then takes is not put through the checks above.
  SetSettingTextIn(S::DefaultPrinter, "", CurrentSettings());
  return LoadDefaultPrinter();
}

void ValidatePrinterIfPending() {
  // The flag is cleared before the check runs, so later calls do nothing until it is set again.
  if (std::exchange(Printing().checkPending, false)) ValidatePrinterSelection();
}

HDC CreatePrinterDC(bool real) {
  PrintState& p = Printing();
  if (!p.printerValid) {
    PrintFailed(IDS_NO_PRINTER, true);
    return nullptr;
  }
  const auto device = CurrentPart(PrinterPart::Device);
  const auto driver = CurrentPart(PrinterPart::Driver);
  // The result is not needed: if the read fails, `mode` below stays null and the driver uses its
  // own defaults.
  if (!p.devMode) GetDefaultPrinterDevMode();
  if (!device || device->empty() || !driver || driver->empty()) {
    PrintFailed(IDS_PRINTER_NAME_INCOMPLETE, true);
    return nullptr;
  }
  const auto* mode = p.devMode ? static_cast<const DEVMODEA*>(GlobalLock(p.devMode)) : nullptr;
  // The DEVMODE stays locked during the call because `mode` points into the movable block. The
  // caller owns the context and releases it with DeleteDC.
  HDC dc = real ? CreateDCA(driver->c_str(), device->c_str(), nullptr, mode)
                : CreateICA(driver->c_str(), device->c_str(), nullptr, mode);
  if (mode) GlobalUnlock(p.devMode);
  return dc;
}

// A fresh DEVMODE of the printer; the one that the last read or the page setup left is merged into it.
bool GetDefaultPrinterDevMode() {
  PrintState& p = Printing();
  const auto device = CurrentPart(PrinterPart::Device);
  const auto driver = CurrentPart(PrinterPart::Driver);
  const auto port = CurrentPart(PrinterPart::Port);
  if (!device || !driver || !port) return false;
  HANDLE printer = nullptr;
  std::string name = *device;
  if (!OpenPrinterA(name.data(), &printer, nullptr)) return false;
  // With a mode of 0 the driver returns the bytes its DEVMODE needs. That includes private data
  // behind the public structure, so sizeof(DEVMODEA) would be too small.
  const LONG size = DocumentPropertiesA(nullptr, printer, name.data(), nullptr, nullptr, 0);
  if (size <= 0) {
    ClosePrinter(printer);
    return false;
  }
  // Usually the same block as devMode, so edits made there since the last read are carried into
  // the new one. With no earlier block the driver's defaults are returned.
  auto* input = p.prevDevMode ? static_cast<DEVMODEA*>(GlobalLock(p.prevDevMode)) : nullptr;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  auto* output = block ? static_cast<DEVMODEA*>(GlobalLock(block)) : nullptr;
  const LONG result = output ? DocumentPropertiesA(nullptr, printer, name.data(), output, input,
                                                   DM_OUT_BUFFER | (input ? DM_IN_BUFFER : 0))
                             : -1;
  if (input) GlobalUnlock(p.prevDevMode);
  if (output) GlobalUnlock(block);
  ClosePrinter(printer);
  // The old blocks are still untouched here, so a failed read leaves the print state as it was.
  if (result < 0) {
    if (block) GlobalFree(block);
    return false;
  }
  // A block that a dialog handed back in place of the last read goes too.
  if (p.devMode != p.prevDevMode) FreeBlock(p.devMode);
  FreeBlock(p.prevDevMode);
  // Both handles now name one block. Code that frees them has to compare them first, or the block
  // would be freed twice.
  p.devMode = block;
  p.prevDevMode = block;
  return true;
}

bool ApplyPrinterDevMode(bool update) {
  PrintState& p = Printing();
  const auto device = CurrentPart(PrinterPart::Device);
  const auto driver = CurrentPart(PrinterPart::Driver);
  const auto port = CurrentPart(PrinterPart::Port);
  if (!device || !driver || !port || !p.devMode) return false;
  auto* mode = static_cast<DEVMODEA*>(GlobalLock(p.devMode));
  if (!mode) return false;
  HANDLE printer = nullptr;
  std::string name = *device;
  LONG result = -1;
  if (OpenPrinterA(name.data(), &printer, nullptr)) {
    // Input and output are the same buffer: the driver checks the edited fields and writes the
    // settled settings back in place. DM_UPDATE is added only when the caller asks for it.
    result = DocumentPropertiesA(nullptr, printer, name.data(), mode, mode,
                                 DM_IN_BUFFER | DM_OUT_BUFFER | (update ? DM_UPDATE : 0));
    ClosePrinter(printer);
  }
  GlobalUnlock(p.devMode);
  return result >= 0;
}

bool SetPrinterOrientation(int orientation) {
  PrintState& p = Printing();
  if (!GetDefaultPrinterDevMode()) return false;
  // Zero or a negative value asks for no particular orientation; the fresh read alone is then the
  // success.
  if (orientation <= 0) return true;
  auto* mode = static_cast<DEVMODEA*>(GlobalLock(p.devMode));
  const bool has = (mode->dmFields & DM_ORIENTATION) != 0;
  if (has) mode->dmOrientation = static_cast<short>(orientation);
  GlobalUnlock(p.devMode);
  // Fails when the driver does not announce an orientation, although the freshly read DEVMODE
  // stays in place.
  return has && ApplyPrinterDevMode(false);
}

bool SetPrinterDevModeFields(short paperSize, const std::string& formName, short defaultSource, short orientation) {
  PrintState& p = Printing();
  // The fresh read merges the previous DEVMODE, so only the fields set below are overridden and
  // other choices carry over.
  if (!GetDefaultPrinterDevMode()) return false;
  auto* mode = static_cast<DEVMODEA*>(GlobalLock(p.devMode));
  if (!mode) return false;
  if (mode->dmFields & DM_PAPERSIZE) mode->dmPaperSize = paperSize;
  if (mode->dmFields & DM_ORIENTATION) mode->dmOrientation = orientation;
  // lstrcpynA counts the null in its limit, so a longer form name is cut and still terminated.
  if (mode->dmFields & DM_FORMNAME) lstrcpynA(reinterpret_cast<char*>(mode->dmFormName), formName.c_str(), CCHFORMNAME);
  if (mode->dmFields & DM_DEFAULTSOURCE) mode->dmDefaultSource = defaultSource;
  GlobalUnlock(p.devMode);
  return ApplyPrinterDevMode(false);
}

bool BuildPrinterDevNames() {
  PrintState& p = Printing();
  const auto drop = [&p] { FreeBlock(p.devNames); };
  if (!ValidatePrinterSelection()) {
    drop();
    return false;
  }
  const auto device = CurrentPart(PrinterPart::Device);
  const auto driver = CurrentPart(PrinterPart::Driver);
  const auto port = CurrentPart(PrinterPart::Port);
  if (!device || !driver || !port) return false;
  drop();
  constexpr size_t kHeader = sizeof(DEVNAMES);
  // The 3 extra bytes are the nulls of the three strings. For "Laser1,DRV1,LPT1:" and the 8-byte
  // header that makes 8 + 4 + 6 + 5 + 3 = 26.
  const size_t size = kHeader + driver->size() + device->size() + port->size() + 3;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  auto* names = block ? static_cast<DEVNAMES*>(GlobalLock(block)) : nullptr;
  if (!names) {
    if (block) GlobalFree(block);
    PrintFailed(IDS_PRINTER_NAMES_NO_MEMORY, true);
    return false;
  }
  char* text = reinterpret_cast<char*>(names);
  size_t at = kHeader;
  // Appends a string with its null and returns where it starts, counted from the beginning of the
  // block as DEVNAMES wants it. "Laser1", "DRV1" and "LPT1:" land at 8, 15 and 20. The length
  // limits of the parts keep the offsets well within a WORD.
  const auto put = [&](const std::string& name) {
    const auto offset = static_cast<WORD>(at);
    memcpy(text + at, name.c_str(), name.size() + 1);
    at += name.size() + 1;
    return offset;
  };
  names->wDeviceOffset = put(*device);
  names->wDriverOffset = put(*driver);
  names->wOutputOffset = put(*port);
  // Zero leaves out the flag that would tell the dialogs these names are the system's default
  // printer.
  names->wDefault = 0;
  GlobalUnlock(block);
  p.devNames = block;
  return true;
}

void FreePrinterDevMode() {
  PrintState& p = Printing();
  // The last read is the DEVMODE itself, or none.
  if (p.prevDevMode != p.devMode) FreeBlock(p.prevDevMode);
  // When both handles name one block, this one is only cleared, and the next line frees the block
  // once.
  p.prevDevMode = nullptr;
  FreeBlock(p.devMode);
  FreeBlock(p.devNames);
}

}  // namespace terminal
