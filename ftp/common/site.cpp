#include "ftp/common/site.h"

#include <iterator>

#include "base/text.h"
#include "ftp/common/registry_values.h"
#include "protocols/ftp/client.h"

namespace ftp {
namespace {

using Missing = ValueReader::Missing;

constexpr char kAddress[] = "Address";
constexpr char kPassive[] = "Passive";
constexpr int32_t kDefaultTimeout = 120;

// clang-format off
bool VisitTranslation(auto& options, const auto& visit) {
  return visit("Client TabsToSpaces", options.clientTabsToSpaces) &&
         visit("Client SpacesPerTab", options.clientSpacesPerTab) &&
         visit("Client ReadCtrlZ", options.clientReadCtrlZ) &&
         visit("Server SpacesToTabs", options.serverSpacesToTabs) &&
         visit("Server WriteCtrlZ", options.serverWriteCtrlZ) &&
         visit("Server DeleteSpaces", options.serverDeleteSpaces) &&
         visit("Translate Files", options.translateFiles) &&
         visit("Translate Messages", options.translateMessages) &&
         visit("Detect ServerKanji", options.detectServerKanji) &&
         visit("Translate Client", options.clientSet) &&
         visit("Translate Server", options.serverSet) &&
         visit("Translate ISO7NRC", options.nationalSet) &&
         visit("Client Roman8ToISO7", options.clientRoman8ToIso7) &&
         visit("Client MCSToNRC", options.clientMcsToNrc) &&
         visit("Client Katakana", options.clientKatakana) &&
         visit("Server ISO7ToRoman8", options.serverIso7ToRoman8) &&
         visit("Server NRCToMCS", options.serverNrcToMcs) &&
         visit("Server Katakana", options.serverKatakana);
}

bool VisitSite(auto& site, StoredPassword password, const auto& visit) {
  return visit(kAddress, site.address) &&
         visit("User Name", site.userName) &&
         visit("Password", password) &&
         visit("Anonymous", site.anonymous) &&
         visit("Save Password", site.savePassword) &&
         visit("Proxy", site.proxy) &&
         visit("TCP Port", site.port) &&
         visit("Account", site.account) &&
         visit("Connect Timeout", site.connectTimeout) &&
         visit("Session Timeout", site.sessionTimeout) &&
         visit("Create 83", site.create83) &&
         visit("Create Upper", site.createUpper) &&
         visit("Case 83", site.case83) &&
         visit("Server HomeDirectory", site.homeDirectory) &&
         visit("Directory Spoofing", site.directorySpoofing);
}
// clang-format on

// With a backslash the name would lead to another key.
bool IsKeyName(const std::string& name) {
  return !name.empty() && name.size() <= kLongestSiteName && !FtpCharInSet(name.c_str(), '\\');
}

std::string KeyOf(const std::string& name) { return kSitesKey + name; }

std::string FreeName(const std::string& base) {
  std::string name = base;
  for (int number = 2; SiteExists(name) || IsDefaultSiteName(name); ++number)
    name = base::Format("%s (%d)", base.c_str(), number);
  return name;
}

// Leaves no half-written key behind.
bool SaveAs(CFtpSite& site, const std::string& name) {
  site.name = name;
  if (site.SaveUnlessDefault()) return true;
  DeleteSite(name);
  return false;
}

// The registry takes both names for one key, so that has to go first. A copy covers the gap.
bool ChangeCase(CFtpSite& site, const std::string& oldName, const std::string& newName) {
  const std::string copy = FreeName("Renamed site");
  if (!SaveAs(site, copy)) return false;
  const bool renamed = DeleteSite(oldName) && SaveAs(site, newName);
  if (renamed || SiteExists(oldName) || SaveAs(site, oldName)) DeleteSite(copy);
  return renamed;
}

}  // namespace

namespace {

using Option = TranslationOption;
using Options = CTranslationOptions;

// By option index; the numbers have none.
constexpr BOOL Options::*kFlags[] = {
    &Options::clientTabsToSpaces,
    &Options::serverSpacesToTabs,
    nullptr,
    &Options::clientReadCtrlZ,
    &Options::serverWriteCtrlZ,
    &Options::serverDeleteSpaces,
    &Options::translateFiles,
    &Options::translateMessages,
    &Options::detectServerKanji,
    nullptr,
    nullptr,
    nullptr,
    &Options::clientRoman8ToIso7,
    &Options::serverIso7ToRoman8,
    &Options::clientMcsToNrc,
    &Options::serverNrcToMcs,
    &Options::clientKatakana,
    &Options::serverKatakana,
};
static_assert(std::size(kFlags) == static_cast<size_t>(Option::NarrowKatakana) + 1);

BOOL Options::*FlagOf(Option option) {
  const auto index = static_cast<size_t>(option);
  return index < std::size(kFlags) ? kFlags[index] : nullptr;
}

}  // namespace

BOOL CTranslationOptions::Flag(Option option) const {
  const auto flag = FlagOf(option);
  return flag ? this->*flag : FALSE;
}

bool CTranslationOptions::SetFlag(Option option, BOOL on) {
  const auto flag = FlagOf(option);
  if (flag) this->*flag = on;
  return flag != nullptr;
}

int32_t CTranslationOptions::Number(Option option) const {
  switch (option) {
    case Option::SpacesPerTab:
      return clientSpacesPerTab;
    case Option::ClientSet:
      return static_cast<int32_t>(clientSet);
    case Option::ServerSet:
      return static_cast<int32_t>(serverSet);
    case Option::NationalSet:
      return static_cast<int32_t>(nationalSet);
    default:
      return 0;
  }
}

bool CTranslationOptions::SetNumber(Option option, int32_t value) {
  switch (option) {
    case Option::SpacesPerTab:
      clientSpacesPerTab = value;
      return true;
    case Option::ClientSet:
      clientSet = static_cast<ClientCharacterSet>(value);
      return true;
    case Option::ServerSet:
      serverSet = static_cast<ServerCharacterSet>(value);
      return true;
    case Option::NationalSet:
      nationalSet = static_cast<NationalSet>(value);
      return true;
    default:
      return false;
  }
}

void CTranslationSettings::SetDefaults() {
  if (!Load(KeyOf(kDefaultSiteName))) static_cast<CTranslationOptions&>(*this) = {};
}

bool CTranslationSettings::Load(const std::string& keyPath) {
  return VisitTranslation(*this, ValueReader{keyPath, Missing::Fail});
}

bool CTranslationSettings::Save(const std::string& keyPath) const {
  return VisitTranslation(*this, ValueWriter{keyPath});
}

// The built-in values come first, for whatever a stored template lacks.
void CFtpSite::SetDefaults() {
  userName = "anonymous";
  anonymous = TRUE;
  proxy = ProxyKind::Direct;
  port = kFtpPort;
  connectTimeout = sessionTimeout = kDefaultTimeout;
  case83 = ShortNameCase::Lower;
  savePassword = create83 = createUpper = directorySpoofing = passive = FALSE;
  Load(kDefaultSiteName);
  if (anonymous) password = CFtpSettings{}.emailAddress;
}

bool CFtpSite::Load(const std::string& siteName) {
  if (siteName.empty()) return false;
  name = siteName;
  if (!IsKeyName(siteName)) return false;
  const ValueReader reader{KeyOf(siteName), Missing::Skip};
  if (!reader.HasText(kAddress)) return false;
  VisitSite(*this, {password, true}, reader);
  translation.Load(KeyOf(siteName));
  passthrough.Load();
  return reader(kPassive, passive);
}

bool CFtpSite::Save() const {
  if (!IsKeyName(name.String())) return false;
  const std::string key = KeyOf(name.String());
  const ValueWriter writer{key};
  CFtpString clear = password;
  const bool keepPassword = anonymous || (savePassword && PasswordsMayBeSaved());
  return VisitSite(*this, {clear, keepPassword}, writer) && translation.Save(key) && passthrough.Save() &&
         writer(kPassive, passive);
}

bool CFtpSite::SaveUnlessDefault() const { return !IsDefaultSiteName(name.View()) && Save(); }

bool CFtpSite::Rename(const std::string& oldName, const std::string& newName) {
  if (!IsKeyName(newName) || IsDefaultSiteName(newName) || !Load(oldName)) return false;
  if (lstrcmpiA(oldName.c_str(), newName.c_str()) == 0) return ChangeCase(*this, oldName, newName);
  if (SiteExists(newName) || !SaveAs(*this, newName)) return false;
  if (DeleteSite(oldName)) return true;
  DeleteSite(newName);
  return false;
}

void CFtpSite::MakeUniqueName() {
  constexpr std::string_view kPrefix = "ftp.";
  std::string base = address.String();
  if (base::StartsWithIgnoringCase(base, kPrefix)) {
    base.erase(0, kPrefix.size());
    base = base.substr(0, base.rfind('.'));
  }
  if (!base.empty() && !IsDBCSLeadByte(base[0])) CharUpperBuffA(base.data(), 1);
  name = FreeName(base);
}

bool CFtpSite::Equals(const CFtpSite& other) const {
  const auto fields = [](const CFtpSite& site) {
    return std::tie(site.name, site.address, site.userName, site.savePassword, site.anonymous, site.proxy, site.port,
                    site.account, site.connectTimeout, site.sessionTimeout, site.create83, site.createUpper,
                    site.case83, site.homeDirectory, site.directorySpoofing, site.passive);
  };
  return fields(*this) == fields(other) && (!savePassword || password == other.password) &&
         translation.Equals(other.translation) &&
         (proxy != ProxyKind::Passthrough || passthrough.Equals(other.passthrough));
}

bool IsDefaultSiteName(std::string_view name) { return base::EqualsIgnoringCase(name, kDefaultSiteName); }

bool SiteExists(const std::string& name) {
  return IsKeyName(name) && win::RegistryKey::Open(HKEY_CURRENT_USER, KeyOf(name));
}

bool DeleteSite(const std::string& name) {
  return SiteExists(name) && RegDeleteKeyA(HKEY_CURRENT_USER, KeyOf(name).c_str()) == ERROR_SUCCESS;
}

bool CSiteEnum::Open() {
  key_ = win::RegistryKey::Open(HKEY_CURRENT_USER, kSitesKey);
  index_ = 0;
  return key_ != nullptr;
}

bool CSiteEnum::Next(char* name, DWORD size) {
  return key_ && RegEnumKeyA(key_, index_++, name, size) == ERROR_SUCCESS;
}

}  // namespace ftp
