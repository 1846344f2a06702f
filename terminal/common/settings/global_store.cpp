#include "terminal/common/settings/global_store.h"

#include "base/path.h"
#include "base/text.h"

namespace terminal {
namespace {

using Id = SettingId;
using Scope = RegistrySettingStore::Scope;

struct RegistryPlace {
  SettingId id;
  const char* section;
  const char* name;
};

constexpr RegistryPlace kRegistryPlaces[] = {
    {Id::SaveChanges, "Kesta", "SaveChanges"},
    {Id::ConfirmExit, "Kesta", "ConfirmExit"},
    {Id::NumberOfComPorts, "Global Values", "NumComPorts"},
    {Id::HostForDefaultSettings, "Kesta", "HostForDefaultSettings"},
    {Id::ConnectAsynchronously, "Debug", "AsyncConnect"},
    {Id::CharacterDelayBlockSize, "Debug", "CharDelayBlockSize"},
    {Id::SessionLimitsTelnet, "Session Limits", "Telnet"},
    {Id::SessionLimitsLat, "Session Limits", "LAT"},
    {Id::SessionLimitsNsvt, "Session Limits", "NSVT"},
    {Id::UseModemDialerV5, "Global Values", "UseModemDialerV5"},
    {Id::CreateShortcut, "Kesta", "CreateShortcut"},
    {Id::DisplayLinkCheckBox, "Global Values", "DisplayLinkCheckBox"},
    {Id::YclConfirmExit, "Kesta", "YCLConfirmExit"},
    {Id::WebSecurity, "Kesta", "WebSecurity"},
    {Id::CustomHelpFile, "Kesta", "CustomHelpFile"},
    {Id::CustomHelpMenuName, "Kesta", "CustomHelpMenuName"},
    {Id::ShortcutFolder, "Kesta", "ShortcutFolder"},
    {Id::SiteDefaults, "Kesta", "SiteDefaults"},
};

const RegistryPlace* FindPlace(SettingId id) {
  if (!SettingStores().registry) return nullptr;
  for (const RegistryPlace& place : kRegistryPlaces) {
    if (place.id == id) return &place;
  }
  return nullptr;
}

ConnectionSettingStore* ConnectionHolding(SettingId id) {
  const bool held = GetSettingItem(id).flags.Has(SettingFlag::ConnectionItem) || id == Id::ConnectionSettings ||
                    id == Id::ConnectionType || id == Id::HostsFile;
  return held ? SettingStores().connection : nullptr;
}

std::string ReadText(const RegistryPlace& place, Scope scope, std::string_view fallback) {
  return SettingStores().registry->ReadText(scope, place.section, place.name).value_or(std::string(fallback));
}

// The user keeps a value only while it differs from what they would get without one.
bool WriteText(const RegistryPlace& place, std::string_view text, std::string_view fallback) {
  RegistrySettingStore& registry = *SettingStores().registry;
  if (ReadText(place, Scope::Machine, fallback) != text) return registry.WriteText(place.section, place.name, text);
  registry.Delete(place.section, place.name);
  return true;
}

void WriteNumber(const RegistryPlace& place, int value) {
  RegistrySettingStore& registry = *SettingStores().registry;
  const int fallback = GetSettingItem(place.id).defaultValue;
  if (registry.ReadNumber(Scope::Machine, place.section, place.name).value_or(fallback) == value) {
    registry.Delete(place.section, place.name);
  } else {
    registry.WriteNumber(place.section, place.name, value);
  }
}

SettingError PutDefaultHost(DefaultHost host, SettingsRecord& record) {
  const RegistryPlace* place = FindPlace(Id::HostForDefaultSettings);
  if (place && IsCurrent(record) && !WriteText(*place, host == DefaultHost::OpenVms ? "VMS" : "UNIX", "UNIX")) {
    return SettingError::BadValue;
  }
  ApplyHostDefaults(host, record);
  return SettingError::None;
}

}  // namespace

GlobalStores& SettingStores() {
  static GlobalStores stores;
  return stores;
}

int GetGlobalValue(SettingId id) {
  if (IsTextSetting(id)) return 0;
  if (ConnectionSettingStore* connection = ConnectionHolding(id)) return connection->Value(id);
  const SettingItem& item = GetSettingItem(id);
  const RegistryPlace* place = FindPlace(id);
  if (!place) return item.defaultValue;
  if (id == Id::HostForDefaultSettings) {
    const std::string host = ReadText(*place, Scope::User, "UNIX");
    return host == "VMS" || base::EqualsIgnoringCase(host, "OpenVMS");
  }
  const auto value = SettingStores().registry->ReadNumber(Scope::User, place->section, place->name);
  return value && *value >= item.minimum && *value <= item.maximum ? *value : item.defaultValue;
}

std::string GetGlobalText(SettingId id) {
  if (ConnectionSettingStore* connection = ConnectionHolding(id)) return connection->Text(id);
  const SettingItem& item = GetSettingItem(id);
  const RegistryPlace* place = FindPlace(id);
  // A text kept nowhere reads as its default, as a number does.
  std::string text = place ? ReadText(*place, Scope::User, {}) : std::string(item.defaultText);
  const auto capacity = static_cast<std::size_t>(item.size - 1);
  if (id == Id::ShortcutFolder && !text.empty() && !text.ends_with('\\')) text += '\\';
  return text.substr(0, capacity);
}

SettingError PutGlobalValue(SettingId id, int value, SettingsRecord& record, StoreFlags flags) {
  if (id == Id::HostForDefaultSettings) return PutDefaultHost(DefaultHost{value}, record);
  if (!IsCurrent(record)) return SettingError::None;
  if (ConnectionSettingStore* connection = ConnectionHolding(id)) return connection->PutValue(id, value, flags);
  if (const RegistryPlace* place = FindPlace(id)) WriteNumber(*place, value);
  return SettingError::None;
}

SettingError PutGlobalText(SettingId id, std::string_view text, const SettingsRecord& record, StoreFlags flags) {
  ConnectionSettingStore* connection = ConnectionHolding(id);
  // Any record may name only a hosts file that exists; only the session's goes to the connection.
  const bool missingHosts = id == Id::HostsFile && connection && !text.empty() && !connection->HostsFileExists(text);
  if (missingHosts) return SettingError::FileNotFound;
  if (!IsCurrent(record)) return SettingError::None;
  if (connection) return connection->PutText(id, text, flags);
  const RegistryPlace* place = FindPlace(id);
  return place && !WriteText(*place, text, {}) ? SettingError::BadValue : SettingError::None;
}

}  // namespace terminal
