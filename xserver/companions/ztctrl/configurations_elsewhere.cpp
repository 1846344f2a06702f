#include "xserver/companions/ztctrl/configurations_elsewhere.h"

#include <windows.h>

#include <sddl.h>

#include <algorithm>

#include "base/text.h"
#include "base/win/handles.h"
#include "xserver/companions/ztctrl/settings_store.h"

namespace ztctrl {
namespace {

// The hive of the local system account.
constexpr char kDefaultHive[] = ".DEFAULT";
constexpr char kLocalSystem[] = "S-1-5-18";
constexpr std::string_view kClassesHiveEnd = "_Classes";
// The local system, local service and network service accounts.
constexpr std::string_view kServiceAccounts[] = {"S-1-5-18", "S-1-5-19", "S-1-5-20"};

std::string OwnAccountSid() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return "";
  const win::Handle owned{token};
  alignas(TOKEN_USER) BYTE buffer[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
  DWORD size = 0;
  if (!GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size)) return "";
  char* text = nullptr;
  if (!ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &text)) return "";
  std::string sid{text};
  LocalFree(text);
  return sid;
}

// "DOMAIN\user", or the SID itself when the account is unknown here.
std::string AccountName(const std::string& sidText) {
  PSID sid = nullptr;
  if (!ConvertStringSidToSidA(sidText.c_str(), &sid)) return sidText;
  char name[256] = "";
  char domain[256] = "";
  DWORD nameSize = sizeof name;
  DWORD domainSize = sizeof domain;
  SID_NAME_USE use;
  const bool found = LookupAccountSidA(nullptr, sid, name, &nameSize, domain, &domainSize, &use);
  LocalFree(sid);
  if (!found) return sidText;
  return domain[0] ? std::string(domain) + '\\' + name : std::string(name);
}

std::string ComputerName() {
  char name[MAX_COMPUTERNAME_LENGTH + 1] = "";
  DWORD size = sizeof name;
  return GetComputerNameA(name, &size) ? std::string(name, size) : "";
}

std::optional<ConfigurationElsewhere> OpenIn(HKEY root, const std::string& below, ConfigurationPlace place,
                                             std::string location) {
  win::RegistryKey key = win::RegistryKey::Open(root, below);
  if (!key) return std::nullopt;
  std::string directory = key.ReadText(kProgramFolderValue).value_or("");
  return ConfigurationElsewhere{place, std::string{base::TrimRight(directory, "\\")}, std::move(location),
                                std::move(key)};
}

bool IsServiceAccount(std::string_view hive) {
  return base::EqualsIgnoringCase(hive, kDefaultHive) ||
         std::ranges::any_of(kServiceAccounts, [hive](std::string_view sid) { return sid == hive; });
}

// Hives of other accounts are loaded while those accounts are logged on or run services.
std::optional<ConfigurationElsewhere> FindInOtherHives(const std::string& name, ConfigurationPlace place) {
  const std::string own = OwnAccountSid();
  const win::RegistryKey users = win::RegistryKey::Open(HKEY_USERS, "");
  for (const std::string& hive : users.SubkeyNames()) {
    if (base::EqualsIgnoringCase(hive, own) || hive.ends_with(kClassesHiveEnd)) continue;
    const bool service = IsServiceAccount(hive);
    if (service != (place == ConfigurationPlace::SystemAccount)) continue;
    if (auto found = OpenIn(users, hive + '\\' + ConfigurationKey(name), place, "")) {
      // Naming an account may ask a domain controller, so only the one that holds the configuration is named.
      found->location = AccountName(base::EqualsIgnoringCase(hive, kDefaultHive) ? kLocalSystem : hive);
      return found;
    }
  }
  return std::nullopt;
}

// The folder of an account's files and its secrets stay with the account.
bool BelongsToTheAccount(const std::string& valueName) {
  const auto id = base::ParseNumber<int>(valueName);
  if (!id || *id < xserver::kFirstStringSetting) return false;
  const StringSetting setting{*id};
  return setting == StringSetting::UserDirectory || xserver::IsSecret(setting);
}

}  // namespace

std::optional<ConfigurationElsewhere> FindConfigurationElsewhere(const std::string& name) {
  if (name.empty() || name.find('\\') != std::string::npos) return std::nullopt;
  if (auto found = OpenIn(HKEY_LOCAL_MACHINE, ConfigurationKey(name), ConfigurationPlace::Computer, ComputerName()))
    return found;
  if (auto found = FindInOtherHives(name, ConfigurationPlace::OtherUser)) return found;
  return FindInOtherHives(name, ConfigurationPlace::SystemAccount);
}

bool ConfigurationExistsAnywhere(const std::string& name) {
  return ConfigurationExists(name) || FindConfigurationElsewhere(name).has_value();
}

bool TakeOverConfiguration(const std::string& name, const ConfigurationElsewhere& found) {
  const win::RegistryKey own = win::RegistryKey::Create(HKEY_CURRENT_USER, ConfigurationKey(name));
  if (!own) return false;
  const bool othersAccount = found.place != ConfigurationPlace::Computer;
  bool stored = true;
  for (const std::string& value : found.key.ValueNames()) {
    if (value == kProgramFolderValue || (othersAccount && BelongsToTheAccount(value))) continue;
    const auto contents = found.key.Read(value);
    stored = contents && own.Write(value, contents->type, contents->bytes) && stored;
  }
  stored = own.WriteText(kProgramFolderValue, OwnProgramFolder()) && stored;
  // The settings are read afresh from the configuration that now exists.
  if (CurrentConfiguration() == name) UseConfiguration(name);
  return stored;
}

}  // namespace ztctrl
