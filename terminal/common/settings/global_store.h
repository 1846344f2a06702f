// The settings that live outside the session's record: in the registry, or in the connection.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "terminal/common/settings/settings.h"

namespace terminal {

// Holds the connection items and ConnectionSettings, ConnectionType and HostsFile.
class ConnectionSettingStore {
 public:
  virtual ~ConnectionSettingStore() = default;

  virtual int Value(SettingId id) = 0;
  virtual std::string Text(SettingId id) = 0;
  virtual SettingError PutValue(SettingId id, int value, StoreFlags flags) = 0;
  virtual SettingError PutText(SettingId id, std::string_view text, StoreFlags flags) = 0;
  // Whether a hosts file of that name can be found, as a store of HostsFile would look for it.
  virtual bool HostsFileExists(std::string_view name) = 0;

  // For the connection items only; DefaultText also for ConnectionType.
  virtual int Minimum(SettingId id) = 0;
  virtual int Maximum(SettingId id) = 0;
  virtual int Size(SettingId id) = 0;
  virtual int Default(SettingId id) = 0;
  virtual std::string DefaultText(SettingId id) = 0;
  // Nothing when the connection cannot tell.
  virtual std::optional<bool> IsDefault(SettingId id) = 0;
  virtual std::string ValueName(SettingId id, int value) = 0;
};

// The program's values in the registry.
class RegistrySettingStore {
 public:
  // What the user sees, or what the user would see without a value of their own.
  enum class Scope { User, Machine };

  virtual ~RegistrySettingStore() = default;

  virtual std::optional<int> ReadNumber(Scope scope, const char* section, const char* name) = 0;
  virtual std::optional<std::string> ReadText(Scope scope, const char* section, const char* name) = 0;
  virtual bool WriteNumber(const char* section, const char* name, int value) = 0;
  virtual bool WriteText(const char* section, const char* name, std::string_view text) = 0;
  virtual void Delete(const char* section, const char* name) = 0;
};

// Without a store, its settings read as their defaults and ignore changes.
struct GlobalStores {
  ConnectionSettingStore* connection = nullptr;
  RegistrySettingStore* registry = nullptr;
};
GlobalStores& SettingStores();

int GetGlobalValue(SettingId id);
std::string GetGlobalText(SettingId id);
SettingError PutGlobalValue(SettingId id, int value, SettingsRecord& record, StoreFlags flags);
SettingError PutGlobalText(SettingId id, std::string_view text, const SettingsRecord& record, StoreFlags flags);

}  // namespace terminal
