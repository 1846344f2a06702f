#include "base/nlr/help.h"

#include "base/nlr/folders.h"
#include "base/nlr/language.h"
#include "base/path.h"
#include "base/win/files.h"

namespace nlr {

std::string LocateHelpFile(HMODULE module, const char* folder) {
  std::string start = folder ? folder : GetModuleFolder(module);
  AddTrailingBackslashText(start);
  char help[MAX_PATH];
  GetPrivateProfileStringA("Locations", "HELP", "HELP", help, sizeof help, (start + "LOCATE.INI").c_str());
  return start + help;
}

std::string HelpFilePath(HMODULE module, const char* name) {
  const bool reference = name && std::string_view{name} == kReferenceWindow;
  if (reference) name = nullptr;
  const std::string folder = GetModuleFolder(module);
  if (folder.empty()) return name ? name : "";

  const std::string file = name ? name : std::string{base::StemOf(GetModulePath(module))} + ".HLP";
  std::string path = LocateHelpFile(module) + '\\' + file;
  if (!win::FileExists(path)) path = folder + file;
  if (!win::FileExists(path)) path = file;
  return reference ? path + kReferenceWindow : path;
}

bool LocateWinHelp(HMODULE module, HWND owner, const char* name, UINT command, ULONG_PTR data) {
  const std::string path = HelpFilePath(module, name);
  return !path.empty() && WinHelpA(owner, path.c_str(), command, data);
}

}  // namespace nlr
