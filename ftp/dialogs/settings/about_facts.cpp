#include "ftp/dialogs/settings/about_facts.h"

#include "base/nlr/folders.h"
#include "base/text.h"
#include "base/win/guards.h"
#include "base/win/module.h"
#include "ftp/common/engine_access.h"
#include "ftp/dialogs/controls/dib_bitmap.h"
#include "ftp/framework/messages.h"
#include "ftp/resources/dialogs/ids.h"

namespace ftp {
namespace {

using std::to_string;

std::optional<OSVERSIONINFOA> WindowsVersion() {
  OSVERSIONINFOA version{sizeof version};
  if (!GetVersionExA(&version)) return std::nullopt;
  return version;
}

std::string FileVersionOf(const std::string& path) {
  const std::string version = win::FileVersionText(path, "FileVersion");
  return version.empty() ? "?.?" : version;
}

std::string OperatingSystem() {
  const auto version = WindowsVersion();
  if (!version) return {};
  if (version->dwPlatformId == VER_PLATFORM_WIN32s) {
    char folder[MAX_PATH] = "";
    GetSystemDirectoryA(folder, sizeof folder);
    return UiText(IDS_SYSTEM_WIN32S, {FileVersionOf(folder + std::string{"\\W32SYS.DLL"})});
  }
  const bool nt = version->dwPlatformId == VER_PLATFORM_WIN32_NT;
  const DWORD build = nt ? version->dwBuildNumber : LOWORD(version->dwBuildNumber);
  return UiText(nt ? IDS_SYSTEM_NT : IDS_SYSTEM_95,
                {to_string(version->dwMajorVersion), to_string(version->dwMinorVersion), to_string(build)});
}

std::string Processor() {
  SYSTEM_INFO system;
  GetSystemInfo(&system);
  // The "i" and the number name an Intel generation (i386, i486); a 64-bit processor's type is no such number.
  if (system.dwProcessorType == PROCESSOR_AMD_X8664) return "x64";
  return system.dwProcessorType == PROCESSOR_INTEL_PENTIUM ? "Pentium" : 'i' + to_string(system.dwProcessorType);
}

std::string WindowsFolder() {
  char folder[MAX_PATH] = "";
  GetWindowsDirectoryA(folder, sizeof folder);
  return CharLowerA(folder);
}

std::string Display() {
  const win::WindowDc screen;
  const bool palette = GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE;
  return UiText(IDS_DISPLAY_FORMAT, {to_string(GetSystemMetrics(SM_CXSCREEN)), to_string(GetSystemMetrics(SM_CYSCREEN)),
                                     to_string(ColourDepth(screen)), palette ? UiText(IDS_PALETTE_BASED) : ""});
}

std::optional<std::string> FindModule(const std::string& name) {
  if (const HMODULE loaded = GetModuleHandleA(name.c_str())) return win::ModulePath(loaded);
  const auto library = nlr::FindProductFile(win::ThisModule(), name + ".dll");
  return library ? library : nlr::FindProductFile(win::ThisModule(), name + ".exe");
}

}  // namespace

std::optional<std::string> PlatformName() {
  const auto version = WindowsVersion();
  if (!version) return std::nullopt;
  return version->dwPlatformId == VER_PLATFORM_WIN32_NT ? "NT" : "95";
}

FactTable SystemFacts() {
  return {{UiText(IDS_OPERATING_SYSTEM), OperatingSystem()},
          {UiText(IDS_CPU), Processor()},
          {UiText(IDS_WINDOWS_DIRECTORY), WindowsFolder()},
          {UiText(IDS_DISPLAY), Display()}};
}

FactTable NetworkFacts(IFtpEngine* engine) {
  const std::string description = EngineText(engine, &IFtpEngine::GetSocketsDescription);
  return {{UiText(IDS_HOST_NAME), EngineText(engine, &IFtpEngine::GetLocalHostName)},
          {UiText(IDS_IP_ADDRESS), EngineText(engine, &IFtpEngine::GetLocalAddress)},
          {UiText(IDS_SOCKETS), EngineText(engine, &IFtpEngine::GetSocketsVersion)},
          {UiText(IDS_SOCKETS_DESCRIPTION), description.substr(0, description.find('\r'))}};
}

FactTable ModuleFacts() {
  const base::ByteSpan names = win::ResourceBytes(win::ThisModule(), MAKEINTRESOURCEA(IDR_MODULES), RT_RCDATA);
  FactTable rows;
  for (const std::string_view name : base::SplitWords(base::AsText(names), {"\0", 1})) {
    const auto path = FindModule(std::string{name});
    WIN32_FILE_ATTRIBUTE_DATA file;
    if (!path || !GetFileAttributesExA(path->c_str(), GetFileExInfoStandard, &file)) continue;
    CFtpString size;
    size.FormatInt64(int64_t{file.nFileSizeHigh} << 32 | file.nFileSizeLow);
    rows.push_back({std::string{name}, FileVersionOf(*path), size.String(), *path});
  }
  return rows;
}

}  // namespace ftp
