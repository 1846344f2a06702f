#include "xserver/companions/ztctrl/profile_settings.h"

#include <windows.h>

#include "base/text.h"
#include "base/win/files.h"
#include "base/win/registry.h"
#include "xserver/companions/ztctrl/settings_import.h"
#include "xserver/companions/ztctrl/settings_store.h"

namespace ztctrl {
namespace {

std::string FolderOf(const std::string& path) {
  const size_t separator = path.find_last_of("\\/");
  return separator == std::string::npos ? "" : path.substr(0, separator);
}

// A setting as a line of the profile file, or nothing for one that is not kept there.
std::optional<std::string> ProfileLine(const win::RegistryKey& key, const std::string& valueName) {
  const auto id = base::ParseNumber<int>(valueName);
  if (!id) return std::nullopt;
  if (*id >= xserver::kFirstStringSetting) {
    const StringSetting setting{*id};
    const auto* info = xserver::FindSetting(setting);
    const auto text = key.ReadText(valueName);
    // A line break would end the value early when it is read back.
    if (!info || xserver::IsSecret(setting) || !text || text->find_first_of("\r\n") != std::string::npos)
      return std::nullopt;
    return base::Format("%.*s=%s\r\n", static_cast<int>(info->name.size()), info->name.data(), text->c_str());
  }
  const auto* info = xserver::FindSetting(Setting{*id});
  const auto number = key.ReadNumber(valueName);
  if (!info || !number) return std::nullopt;
  return base::Format("%.*s=%d\r\n", static_cast<int>(info->name.size()), info->name.data(),
                      static_cast<int32_t>(*number));
}

}  // namespace

bool LoadProfileSettings(const std::string& profileFile, const std::string& configuration) {
  if (!win::FileExists(profileFile)) return false;
  const std::string earlier = CurrentConfiguration();
  UseConfiguration(configuration);
  StoreSettingLines(profileFile);
  UseConfiguration(earlier);
  return true;
}

bool SaveProfileSettings(const std::string& configuration, const std::string& profileFile) {
  const win::RegistryKey key = win::RegistryKey::Open(HKEY_CURRENT_USER, ConfigurationKey(configuration));
  if (!key || profileFile.empty()) return false;
  std::string text = "; Settings of one user of the X server\r\n";
  for (const std::string& name : key.ValueNames())
    if (const auto line = ProfileLine(key, name)) text += *line;
  const std::string folder = FolderOf(profileFile);
  if (!folder.empty()) win::CreateFolders(folder);
  return win::ReplaceFileContents(profileFile, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

// The user's folder is made on the first start, as the default one is.
void UseProfileText(const std::string& text) {
  const std::string folder{base::Trim(text)};
  if (folder.empty()) return;
  win::CreateFolders(folder);
  SetString(StringSetting::UserDirectory, folder);
}

}  // namespace ztctrl
