#include "hostsession/dialog/standard/module_listing.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "base/text.h"
#include "base/win/module.h"
#include "hostsession/companions/framework/misc/q7misc.h"
#include "hostsession/companions/framework/q7rom.h"
#include "hostsession/dialog/base/dialog_client.h"
#include "hostsession/dialog/q7dialog.h"

namespace q7dlg {

namespace {

// The host session: the shell, its framework and object heap, the BASIC-engine server and its components.
constexpr const char* kSessionProgramModules[] = {
    "q7win.exe",    "Q7ROM.dll",    "Q7MISC.dll",  "DU33V32.dll",  "q7dialog.dll", "NBLSRV.dll",
    "Q7EMUAPP.dll", "Q7WIDGET.dll", "Q7MENU.dll",  "Q7KEY.dll",    "Q7TISB.dll",   "Q7DISP.dll",
    "Q7BTNPAL.dll", "Q7CNNCT.dll",  "Q7DRESS.dll", "Q7KEYPAL.dll", "Q7PRINT.dll",  "Q7TERM.dll",
    "Q7XFRDLG.dll", "Q7XFER.dll",   "Q7DDE.dll",   "Q7EXT.dll"};
constexpr const char* kSessionSystemModules[] = {"kernel32.dll", "user32.dll",  "gdi32.dll",    "comctl32.dll",
                                                 "comdlg32.dll", "ole32.dll",   "oleaut32.dll", "shell32.dll",
                                                 "ctl3d32.dll",  "version.dll", "advapi32.dll", "ws2_32.dll"};
// The framework alone, as a program that carries it shows it.
constexpr const char* kFrameworkProgramModules[] = {"Q7ROM.dll", "Q7MISC.dll", "q7dialog.dll"};
constexpr const char* kFrameworkSystemModules[] = {"kernel32.dll", "user32.dll", "gdi32.dll",   "comctl32.dll",
                                                   "comdlg32.dll", "ole32.dll",  "version.dll", "ctl3d32.dll"};
constexpr UINT kFrameworkProduct = 2;
constexpr const char* kExtensions[] = {".DLL", ".EXE", ".386", ".INI"};
constexpr UINT kLoadedText = 55;
constexpr UINT kOnDiskText = 56;
constexpr char kBuildPrefix[] = "ZYVEXTLIB";
constexpr UINT kMissingModuleHelp = 61;  // the help topic of a missing module

// The resource module is the same for every session.
std::string ResourceText(UINT id) { return win::LoadText(GetModuleHandleA("Q7ROM.dll"), id); }

std::string Search(const std::string& name) {
  char path[MAX_PATH] = "";
  if (SearchPathA(nullptr, name.c_str(), nullptr, MAX_PATH, path, nullptr)) return path;
  for (const char* extension : kExtensions) {
    if (SearchPathA(nullptr, name.c_str(), extension, MAX_PATH, path, nullptr)) return path;
  }
  return {};
}

// The product's font files are installed where they are registered from: the fonts folder of this library's folder,
// or that folder itself.
std::string FontFile(const std::string& name) {
  const std::string library = win::ModulePath(win::ThisModule());
  const std::string product = library.substr(0, library.rfind('\\') + 1);
  for (const std::string& folder : {product + "fonts\\", product}) {
    for (const char* extension : {".FON", ".TTF"}) {
      const std::string path = folder + name + extension;
      if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) return path;
    }
  }
  return {};
}

}  // namespace

bool DescribeModule(const std::string& name, std::string& line, std::string& specialBuild) {
  line.clear();
  specialBuild.clear();
  std::string path;
  UINT state = kOnDiskText;
  if (const HMODULE loaded = GetModuleHandleA(name.c_str())) {
    path = win::ModulePath(loaded);
    state = kLoadedText;
  } else {
    path = Search(name);
    if (path.empty()) path = FontFile(name);
    if (path.empty()) return false;
    if (GetModuleHandleA(path.c_str())) state = kLoadedText;
  }
  std::string version = win::FileVersionText(path, "FileVersion").substr(0, 255);
  specialBuild = win::FileVersionText(path, "SpecialBuild");
  if (base::StartsWithIgnoringCase(specialBuild, kBuildPrefix)) specialBuild.erase(0, strlen(kBuildPrefix));
  WIN32_FILE_ATTRIBUTE_DATA data{};
  GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data);
  line = base::Format("%s\t%s\t%s\t%ld\t%s", base::ToUpper(name).c_str(), version.c_str(), ResourceText(state).c_str(),
                      long(data.nFileSizeLow), base::ToLower(path).c_str());
  return true;
}

bool ListModuleVersions(int flag, std::vector<ModuleLine>& lines, UINT_PTR session) {
  bool special = false;
  std::vector<std::string> listed;
  const auto add = [&](const char* name) {
    // A module that the session reports as well as the built-in list names is listed once.
    if (std::ranges::any_of(listed, [name](const std::string& seen) { return base::EqualsIgnoringCase(seen, name); }))
      return;
    listed.emplace_back(name);
    ModuleLine entry;
    if (!DescribeModule(name, entry.line, entry.specialBuild)) return;
    special |= !entry.specialBuild.empty();
    lines.push_back(std::move(entry));
  };
  const bool framework = q7::GetProductKind() == kFrameworkProduct;
  const std::span<const char* const> programs =
      framework ? std::span<const char* const>{kFrameworkProgramModules} : kSessionProgramModules;
  const std::span<const char* const> system =
      framework ? std::span<const char* const>{kFrameworkSystemModules} : kSessionSystemModules;
  for (const char* name : flag == 1 ? system : programs) add(name);
  if (flag == 1 || !session) return special;
  using ModuleCallback = char*(WINAPI*)(q7::Instance instance);
  FARPROC* callbacks = q7::GetCallbackTable(q7::Instance(session));
  const auto modules =
      callbacks
          ? reinterpret_cast<ModuleCallback>(reinterpret_cast<void (*)()>(callbacks[size_t(q7::CallbackSlot::Modules)]))
          : nullptr;
  if (char* reported = modules ? modules(q7::Instance(session)) : nullptr) {
    for (const char* name = reported; *name; name += strlen(name) + 1) add(name);
    q7::MiscFree(reported);
  }
  return special;
}

extern "C" {

BOOL WINAPI checkModulesExistence(SessionId session, HWND owner, BOOL report, const char* const* names) {
  bool all = true;
  for (const char* const* name = names; name && *name; ++name) {
    if (!Search(*name).empty()) continue;
    all = false;
    if (report) {
      const UINT message = q7::GetModuleMessage(session, *name);
      q7::ShowCoreMessage(
          session, owner,
          q7::SetCoreMessageHelp(
              q7::FormatCoreMessage(message / 1000, message % 1000, MB_ICONEXCLAMATION | MB_OK, 1, UINT_PTR(*name), 0),
              kMissingModuleHelp));
    }
  }
  return all;
}

BOOL WINAPI listModuleVersions(int flag, char** text) {
  if (!text) return FALSE;
  *text = nullptr;
  std::vector<ModuleLine> lines;
  // The caller names no session: the modules that the served session's core reports are listed too.
  const bool special = ListModuleVersions(flag == 1 ? 1 : 0, lines, UINT_PTR(ServedSession()));
  std::string entries;
  for (const ModuleLine& entry : lines) {
    entries += entry.line + '\0';
    entries += (entry.specialBuild.empty() ? std::string{" "} : entry.specialBuild) + '\0';
  }
  entries += '\0';
  auto* block = static_cast<char*>(q7::MiscAllocate(UINT(entries.size()), FALSE));
  if (!block) return FALSE;
  std::memcpy(block, entries.data(), entries.size());
  *text = block;
  return special;
}

BOOL WINAPI describeModule(const char* name, char* line, char* specialBuild) {
  std::string text, special;
  const bool found = name && DescribeModule(name, text, special);
  if (line) base::CopyText({line, 256}, text);
  if (specialBuild) base::CopyText({specialBuild, 256}, special);
  return found;
}

}  // extern "C"

}  // namespace q7dlg
