#include "xserver/companions/ztctrl/settings_store.h"

#include <shlobj.h>

#include <cstdio>

#include "base/path.h"
#include "base/text.h"
#include "base/win/files.h"
#include "base/win/module.h"
#include "base/win/registry.h"

namespace ztctrl {
namespace {

constexpr int kTenthsOfMmPerInch = 254;

struct Configuration {
  std::string name = kDefaultConfiguration;
  win::RegistryKey key;  // open once it exists
};

std::optional<std::string> settingsArea;

// Libraries loaded into the program follow its choice.
constexpr char kConfigurationVariable[] = "VANTOREL_X_CONFIGURATION";

std::string InheritedConfiguration() {
  char name[MAX_PATH] = "";
  const DWORD length = GetEnvironmentVariableA(kConfigurationVariable, name, sizeof name);
  return length > 0 && length < sizeof name ? name : kDefaultConfiguration;
}

Configuration& Current() {
  static Configuration configuration{InheritedConfiguration()};
  return configuration;
}

const win::RegistryKey& KeyForReading() {
  Configuration& current = Current();
  if (!current.key) current.key = win::RegistryKey::Open(HKEY_CURRENT_USER, ConfigurationKey(current.name), KEY_READ);
  return current.key;
}

win::RegistryKey KeyForWriting() {
  win::RegistryKey key = win::RegistryKey::Create(HKEY_CURRENT_USER, ConfigurationKey(Current().name));
  if (!key.ReadText(kProgramFolderValue)) key.WriteText(kProgramFolderValue, OwnProgramFolder());
  return key;
}

template <class Id>
std::string ValueName(Id id) {
  return std::to_string(static_cast<int>(id));
}

// From the resolution that Windows assumes, which suits fonts better than the monitor's true size.
int32_t DisplayMillimetres(bool horizontal) {
  const HDC display = GetDC(nullptr);
  const int pixels = GetDeviceCaps(display, horizontal ? HORZRES : VERTRES);
  const int pixelsPerInch = GetDeviceCaps(display, horizontal ? LOGPIXELSX : LOGPIXELSY);
  ReleaseDC(nullptr, display);
  return MulDiv(pixels, kTenthsOfMmPerInch, 10 * pixelsPerInch);
}

std::string AsFolder(std::string path) { return path.ends_with('\\') ? path : path + '\\'; }

std::string DefaultUserDirectory() {
  char applicationData[MAX_PATH];
  if (FAILED(SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, applicationData)))
    return AsFolder(base::JoinPath(win::ProgramFolder(), "user"));
  return AsFolder(base::JoinPath(applicationData, "Vantorel\\X"));
}

}  // namespace

std::string ConfigurationKey(const std::string& name) { return std::string(kProductKey) + "\\Configurations\\" + name; }

const std::string& CurrentConfiguration() { return Current().name; }

std::string OwnProgramFolder() { return std::string{base::TrimRight(win::ProgramFolder(), "\\")}; }

void UseConfiguration(const std::string& name) {
  Current() = {name};
  SetEnvironmentVariableA(kConfigurationVariable, name.c_str());
}

void ReopenConfiguration() { Current().key = {}; }

void FlushSettings() {
  if (const win::RegistryKey& key = KeyForReading()) RegFlushKey(key);
}

void DesktopWindowOptionsChanged() {
  FlushSettings();
  ReopenConfiguration();
}

void SetSettingsArea(const std::string& text) {
  const std::string area{base::Trim(text)};
  settingsArea = area.empty() ? std::nullopt : std::optional(area);
}

std::optional<std::string> SettingsAreaForSupport() { return settingsArea; }

bool ConfigurationExists(const std::string& name) {
  return !name.empty() && win::RegistryKey::Open(HKEY_CURRENT_USER, ConfigurationKey(name)) != nullptr;
}

int32_t GetNumeric(Setting id) {
  if (!FindSetting(id)) return 0;
  const std::optional<DWORD> stored = KeyForReading().ReadNumber(ValueName(id));
  return stored ? static_cast<int32_t>(*stored) : NumericDefault(id);
}

std::string GetString(StringSetting id) {
  if (!FindSetting(id)) return "";
  const std::optional<std::string> stored = KeyForReading().ReadText(ValueName(id));
  if (!stored) return StringDefault(id);
  const std::string text = stored->substr(0, xserver::kMaxSettingLength);
  // File names are appended to this one as it is.
  return id == StringSetting::UserDirectory && !text.empty() ? AsFolder(text) : text;
}

bool SetNumeric(Setting id, int32_t value) {
  return FindSetting(id) && KeyForWriting().WriteNumber(ValueName(id), static_cast<DWORD>(value));
}

bool SetString(StringSetting id, const std::string& value) {
  return FindSetting(id) && value.size() <= xserver::kMaxSettingLength &&
         KeyForWriting().WriteText(ValueName(id), value);
}

RECT GetWindowRectangle(StringSetting id, const RECT& otherwise) {
  RECT rectangle{};
  if (std::sscanf(GetString(id).c_str(), "%ld %ld %ld %ld", &rectangle.left, &rectangle.top, &rectangle.right,
                  &rectangle.bottom) != 4)
    return otherwise;
  return rectangle;
}

bool SetWindowRectangle(StringSetting id, const RECT& rectangle) {
  return SetString(id, std::to_string(rectangle.left) + " " + std::to_string(rectangle.top) + " " +
                           std::to_string(rectangle.right) + " " + std::to_string(rectangle.bottom));
}

int32_t NumericDefault(Setting id) {
  const xserver::NumericSettingInfo* info = FindSetting(id);
  if (!info) return 0;
  if (id == Setting::ScreenWidthMm || id == Setting::ScreenHeightMm)
    return DisplayMillimetres(id == Setting::ScreenWidthMm);
  return info->initial;
}

std::string StringDefault(StringSetting id) {
  constexpr std::string_view kUserFolder = "<user>";
  if (id == StringSetting::UserDirectory) return DefaultUserDirectory();
  const xserver::StringSettingInfo* info = FindSetting(id);
  if (!info) return "";
  if (info->initial.starts_with(kUserFolder))
    return base::ReplaceAll(info->initial, kUserFolder, GetString(StringSetting::UserDirectory));
  return base::ReplaceAll(info->initial, "<program>", AsFolder(win::ProgramFolder()));
}

bool AcceptUserDirectory(const std::string& directory) {
  char probe[MAX_PATH];
  if (!GetTempFileNameA(directory.c_str(), "zt", 0, probe)) return false;
  DeleteFileA(probe);
  return true;
}

void CreateDefaultUserDirectory() {
  const std::string folder = DefaultUserDirectory();
  if (GetString(StringSetting::UserDirectory) == folder) win::CreateFolders(folder);
}

}  // namespace ztctrl
