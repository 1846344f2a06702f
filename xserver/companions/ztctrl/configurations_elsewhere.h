// Configurations that a user's own settings lack but that another store of this computer holds: the computer's
// settings for every user, another user's, or a system account's. Such a configuration can be taken over into the
// user's own settings.
#pragma once

#include <optional>
#include <string>

#include "base/win/registry.h"

namespace ztctrl {

enum class ConfigurationPlace {
  Computer = 1,       // HKEY_LOCAL_MACHINE, set up for every user
  OtherUser = 2,      // another user's hive that is loaded
  SystemAccount = 3,  // the default hive or a service account's
};

struct ConfigurationElsewhere {
  ConfigurationPlace place;
  std::string directory;  // the program folder of the server that made it; empty when it does not say
  std::string location;   // the computer's or the account's name
  win::RegistryKey key;   // open for reading until the record goes
};

// The first place in the order of ConfigurationPlace that holds the configuration; nothing when none does. The user's
// own settings are not searched.
std::optional<ConfigurationElsewhere> FindConfigurationElsewhere(const std::string& name);

// In the user's own settings or elsewhere.
bool ConfigurationExistsAnywhere(const std::string& name);

// Copies every value of the configuration into the user's own configuration of that name, which then belongs to this
// copy of the server. Another account's user directory and secrets are not taken, since they are that account's. True
// when every value was stored.
bool TakeOverConfiguration(const std::string& name, const ConfigurationElsewhere& found);

}  // namespace ztctrl
