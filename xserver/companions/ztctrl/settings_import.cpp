#include "xserver/companions/ztctrl/settings_import.h"

#include <windows.h>

#include <fstream>

#include "base/text.h"
#include "base/win/files.h"
#include "base/win/registry.h"
#include "xserver/companions/ztctrl/settings_store.h"

namespace ztctrl {
namespace {

constexpr int kMostConfigurations = 100;
constexpr int kMostRenamings = 1000;

std::string ImportsKey() { return std::string(kProductKey) + "\\Imports"; }

std::optional<int> SettingIdOf(std::string_view key) {
  if (const auto number = base::ParseNumber(key)) return number;
  for (const auto& info : xserver::kNumericSettings)
    if (base::EqualsIgnoringCase(info.name, key)) return static_cast<int>(info.id);
  for (const auto& info : xserver::kStringSettings)
    if (base::EqualsIgnoringCase(info.name, key)) return static_cast<int>(info.id);
  return std::nullopt;
}

}  // namespace

int StoreSettingLines(const std::string& path) {
  std::ifstream file{path};
  int stored = 0;
  for (std::string line; std::getline(file, line);) {
    const std::string_view text = base::Trim(line);
    const size_t equals = text.find('=');
    if (text.empty() || text.front() == ';' || text.front() == '[' || equals == std::string_view::npos) continue;
    const auto id = SettingIdOf(base::Trim(text.substr(0, equals)));
    const std::string value{base::Trim(text.substr(equals + 1))};
    if (!id) continue;
    if (*id >= xserver::kFirstStringSetting) {
      stored += SetString(StringSetting{*id}, value);
    } else if (const auto number = base::ParseNumber<int32_t>(value)) {
      stored += SetNumeric(Setting{*id}, *number);
    }
  }
  return stored;
}

namespace {

std::optional<std::string> FreeConfigurationName() {
  for (int number = 0; number < kMostConfigurations; ++number) {
    const std::string name = base::Format("config%02d", number);
    if (!ConfigurationExists(name)) return name;
  }
  return std::nullopt;
}

void RenameImported(const std::string& path) {
  const size_t dot = path.rfind('.');
  const size_t slash = path.find_last_of("\\/");
  const std::string stem =
      dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(0, dot) : path;
  for (int number = 0; number < kMostRenamings; ++number) {
    const std::string target = base::Format("%s.%03d", stem.c_str(), number);
    if (!win::FileExists(target)) {
      MoveFileA(path.c_str(), target.c_str());
      return;
    }
  }
}

}  // namespace

std::optional<std::string> ImportSettingsFile(const std::string& path) {
  const std::string fullPath = win::FullPath(path);
  const win::RegistryKey imports = win::RegistryKey::Create(HKEY_CURRENT_USER, ImportsKey());
  if (const auto earlier = imports.ReadText(base::ToLower(fullPath)); earlier && ConfigurationExists(*earlier))
    return earlier;
  if (!win::FileExists(fullPath)) return std::nullopt;
  const auto name = FreeConfigurationName();
  if (!name) return std::nullopt;
  const std::string earlierConfiguration = CurrentConfiguration();
  UseConfiguration(*name);
  const int stored = StoreSettingLines(fullPath);
  UseConfiguration(earlierConfiguration);
  if (stored == 0) return std::nullopt;
  RenameImported(fullPath);
  imports.WriteText(base::ToLower(fullPath), *name);
  return name;
}

}  // namespace ztctrl
