#include "terminal/services/product_folders.h"

#include <shlobj.h>

#include "base/path.h"
#include "base/text.h"
#include "base/win/files.h"
#include "base/win/module.h"
#include "base/win/registry.h"
#include "terminal/common/app_state.h"
#include "terminal/common/settings/settings.h"
#include "terminal/services/messages.h"

namespace terminal {
namespace {

constexpr char kMakerProfile[] = "vantor.ini";
constexpr char kLocationsProfile[] = "LOCATE.INI";
constexpr DWORD kProfileTextSize = 4096;

std::string userDirectory;

std::string InProgramFolder(std::string_view name) { return base::JoinPath(win::ProgramFolder(), name); }

std::string ReadProfile(const std::string& path, const char* section, const char* key, const char* fallback = "") {
  std::string text(kProfileTextSize, '\0');
  text.resize(GetPrivateProfileStringA(section, key, fallback, text.data(), kProfileTextSize, path.c_str()));
  return text;
}

const char* LocationKey(ProductFolder kind) {
  switch (kind) {
    case ProductFolder::Fonts:
      return "Fonts";
    case ProductFolder::Help:
      return "Help";
    case ProductFolder::Settings:
      return "Settings";
    case ProductFolder::Scripts:
      return "Scripts";
    default:
      return "User";
  }
}

std::string ConfiguredFolder(ProductFolder kind) {
  const std::string folder = ReadProfile(InProgramFolder(kLocationsProfile), "Locations", LocationKey(kind));
  return folder.empty() || base::IsAbsolutePath(folder) ? folder : InProgramFolder(folder);
}

std::string FindUserDirectory() {
  // Without a folder, Windows looks for an INI file in its own.
  const std::string beside = InProgramFolder(kMakerProfile);
  const std::string named = ReadProfile(win::FileExists(beside) ? beside : kMakerProfile, "Kesta", "UserDirectory");
  if (!named.empty() && win::CreateFolders(named)) return named;
  // The program's folder may be one that the user cannot write; then the user's Documents folder serves.
  const std::string own = InProgramFolder("User");
  return win::CreateFolders(own) ? own : ShellFolder(CSIDL_PERSONAL);
}

std::vector<std::string> SearchFolders(ProductFolder kind) {
  if (kind == ProductFolder::Fonts) return {ConfiguredFolder(kind), ShellFolder(CSIDL_FONTS), win::ProgramFolder()};
  const bool script = kind == ProductFolder::UserFiles || kind == ProductFolder::Scripts;
  return {win::CurrentFolder(), script ? GetSettingString(SettingId::ScriptFolder) : "", GetUserDirectory(),
          ConfiguredFolder(kind), win::ProgramFolder()};
}

std::optional<std::string> FindExactly(ProductFolder kind, const std::string& name) {
  if (base::IsAbsolutePath(name)) return win::FileExists(name) ? std::optional(win::FullPath(name)) : std::nullopt;
  for (const std::string& folder : SearchFolders(kind)) {
    const std::string path = base::JoinPath(folder, name);
    if (!folder.empty() && win::FileExists(path)) return win::FullPath(path);
  }
  return std::nullopt;
}

}  // namespace

std::string GetUserDirectory() {
  if (userDirectory.empty()) userDirectory = FindUserDirectory();
  return userDirectory;
}

void SetUserDirectory(const std::string& folder) {
  if (win::CreateFolders(win::FullPath(folder))) userDirectory = win::FullPath(folder);
}

std::string LocateProductDir(ProductFolder kind) {
  if (std::string folder = ConfiguredFolder(kind); !folder.empty()) return folder;
  if (kind == ProductFolder::Fonts) return ShellFolder(CSIDL_FONTS);
  if (kind == ProductFolder::Help) return win::ProgramFolder();
  const std::string scripts = kind == ProductFolder::Scripts ? GetSettingString(SettingId::ScriptFolder) : "";
  return scripts.empty() ? GetUserDirectory() : scripts;
}

std::optional<std::string> LocateProductFile(ProductFolder kind, const std::string& name) {
  if (name.empty()) return std::nullopt;
  if (auto path = FindExactly(kind, name)) return path;
  const char* extension = kind == ProductFolder::Settings    ? ".ksw"
                          : kind == ProductFolder::UserFiles ? ".nbs"
                                                             : nullptr;
  return extension && base::ExtensionOf(name).empty() ? FindExactly(kind, name + extension) : std::nullopt;
}

std::string ProductProfilePath(UINT fileNameId) {
  const std::string name = LoadLangString(fileNameId);
  const std::string own = base::JoinPath(GetUserDirectory(), name);
  return win::FileExists(own) ? own : InProgramFolder(name);
}

std::string GetProductProfileString(UINT fileNameId, const std::string& section, const std::string& key,
                                    const std::string& fallback) {
  return ReadProfile(ProductProfilePath(fileNameId), section.c_str(), key.c_str(), fallback.c_str());
}

std::vector<std::string> GetProductProfileKeys(UINT fileNameId, const std::string& section) {
  const std::string list = ReadProfile(ProductProfilePath(fileNameId), section.c_str(), nullptr);
  const auto keys = base::SplitWords(list, std::string_view("\0", 1));
  return {keys.begin(), keys.end()};
}

std::string ShellFolder(int csidl) {
  char path[MAX_PATH] = {};
  return SHGetSpecialFolderPathA(nullptr, path, csidl, FALSE) ? path : "";
}

// The shell keeps its choices in a binary value; bit 1 of its fifth byte is set while extensions are shown. An older
// shell, or a value that cannot be read, hides them.
bool ExplorerHidesExtensions() {
  constexpr size_t kLongestShellState = 256;
  constexpr size_t kOptionsByte = 4;
  constexpr std::uint8_t kShowsExtensions = 0x2;
  if (!App().mode.Has(AppMode::NewShell)) return false;
  const auto key = win::RegistryKey::Open(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer");
  const auto value = key.Read("ShellState");
  if (!value || value->bytes.size() <= kOptionsByte || value->bytes.size() > kLongestShellState) return true;
  return !(value->bytes[kOptionsByte] & kShowsExtensions);
}

}  // namespace terminal
