#include "ftp/common/settings.h"

#include "ftp/common/registry_values.h"

namespace ftp {
namespace {

using Missing = ValueReader::Missing;

constexpr char kOlderSettingsKey[] = "SOFTWARE\\Vantorel\\FTP Client\\Settings";

// A record counts as stored when its first value is.
constexpr char kAutoHostUpdate[] = "AutoHostUpdate";
constexpr char kPassthroughAuthentication[] = "Passthrough Authentication";
constexpr char kSaveType[] = "Save Type";

// clang-format off
bool VisitSmartTypes(auto& types, const auto& visit) {
  return visit("Smart Default", types.defaultMethod) &&
         visit("Smart Ascii", types.ascii) &&
         visit("Smart Binary", types.binary) &&
         visit("Smart Tenex", types.tenex);
}

bool VisitFtpSettings(auto& settings, const auto& visit) {
  return visit(kAutoHostUpdate, settings.autoHostUpdate) &&
         visit("HostDateLikeDOS", settings.hostDateLikeDos) &&
         visit("ShowDirConnect", settings.showDirOnConnect) &&
         visit("Download Directory", settings.downloadDirectory) &&
         visit("Email Address", settings.emailAddress) &&
         visit("Disable Save Password", settings.disableSavePassword) &&
         visit("Remember Anonymous Password", settings.rememberAnonymousPassword);
}

bool VisitPassthrough(auto& settings, StoredPassword password, const auto& visit) {
  return visit(kPassthroughAuthentication, settings.authentication) &&
         visit("Passthrough Server Name", settings.serverName) &&
         visit("Passthrough Password", password) &&
         visit("Passthrough Style", settings.style) &&
         visit("Passthrough User Name", settings.userName) &&
         visit("Passthrough Save Password", settings.savePassword);
}

bool VisitViewSettings(auto& settings, const auto& visit) {
  return visit(kSaveType, settings.saveType) &&
         visit("Confirm Delete", settings.confirmDelete) &&
         visit("Quiet Status", settings.quietStatus) &&
         visit("Transfer Type", settings.transferType) &&
         visit("IfFileExists Type", settings.ifExists) &&
         visit("View Type", settings.viewType) &&
         visit("Left Pane Type", settings.leftPaneType) &&
         visit("Right Pane Type", settings.rightPaneType) &&
         visit("Left Arrange Type", settings.leftArrangeType) &&
         visit("Right Arrange Type", settings.rightArrangeType) &&
         visit("Left Auto Arrange", settings.leftAutoArrange) &&
         visit("Right Auto Arrange", settings.rightAutoArrange);
}
// clang-format on

}  // namespace

CSmartTypes::CSmartTypes() {
  if (!Load()) SetDefaults();
}

void CSmartTypes::SetDefaults() {
  defaultMethod = SmartMethod::AskUser;
  ascii = "txt,bat,htm,html,ini";
  binary = "exe,gif,jpg,wav";
}

bool CSmartTypes::Load() { return VisitSmartTypes(*this, ValueReader{kFtpSettingsKey, Missing::Fail}); }

bool CSmartTypes::Save() const { return VisitSmartTypes(*this, ValueWriter{kFtpSettingsKey}); }

CFtpString* CSmartTypes::ListOf(SmartMethod method) {
  switch (method) {
    case SmartMethod::Ascii:
      return &ascii;
    case SmartMethod::Binary:
      return &binary;
    case SmartMethod::Tenex:
      return &tenex;
    default:
      return nullptr;
  }
}

CFtpSettings::CFtpSettings() {
  SetDefaults();
  Load();
}

void CFtpSettings::SetDefaults() {
  emailAddress.ReadRegString(HKEY_CURRENT_USER, kOlderSettingsKey, "EMAIL-ADDRESS");
  showDirOnConnect = TRUE;
  autoHostUpdate = TRUE;
  hostDateLikeDos = FALSE;
  disableSavePassword = FALSE;
  rememberAnonymousPassword = TRUE;
}

bool CFtpSettings::Load() {
  const ValueReader reader{kFtpSettingsKey, Missing::Skip};
  if (!reader.HasNumber(kAutoHostUpdate)) return false;
  smartTypes.Load();
  return VisitFtpSettings(*this, reader);
}

bool CFtpSettings::Save() const { return VisitFtpSettings(*this, ValueWriter{kFtpSettingsKey}) && smartTypes.Save(); }

bool PasswordsMayBeSaved() {
  DWORD disabled = FALSE;
  ReadRegDword(HKEY_CURRENT_USER, kFtpSettingsKey, "Disable Save Password", disabled);
  return !disabled;
}

bool CPassthroughSettings::Load() {
  const ValueReader reader{kFtpSettingsKey, Missing::Skip};
  return reader.HasNumber(kPassthroughAuthentication) && VisitPassthrough(*this, {password, true}, reader);
}

bool CPassthroughSettings::Save() const {
  CFtpString clear = password;
  return VisitPassthrough(*this, {clear, savePassword && PasswordsMayBeSaved()}, ValueWriter{kFtpSettingsKey});
}

bool CPassthroughSettings::Equals(const CPassthroughSettings& other) const {
  return authentication == other.authentication && serverName == other.serverName && style == other.style &&
         userName == other.userName && savePassword == other.savePassword &&
         (!savePassword || password == other.password);
}

CClientViewSettings::CClientViewSettings() {
  SetDefaults();
  Load();
}

void CClientViewSettings::SetDefaults() {
  saveType = SaveType::Ask;
  confirmDelete = TRUE;
  quietStatus = FALSE;
  transferType = TransferType::Smart;
  ifExists = IfExists::AskUser;
  viewType = ViewType::LocalAndSite;
  leftPaneType = rightPaneType = PaneType::LargeIcons;
  leftArrangeType = rightArrangeType = ArrangeType::Name;
  leftAutoArrange = rightAutoArrange = TRUE;
}

bool CClientViewSettings::Load() {
  const ValueReader reader{kClientSettingsKey, Missing::Skip};
  return reader.HasNumber(kSaveType) && VisitViewSettings(*this, reader);
}

bool CClientViewSettings::Save() const { return VisitViewSettings(*this, ValueWriter{kClientSettingsKey}); }

}  // namespace ftp
