/*
 * Turns a site's stored record and the general settings into what the protocol code takes: connect
 * options with login and proxy, text converters, and file names for either side. ConnectOptionsOf
 * gathers the login and the gateway from the helpers above it, while the converters for files and
 * for messages share one character set filter builder. LocalNameFor and RemoteNameFor serve
 * opposite directions of a transfer. ReadSettingsFile goes the other way and builds a site from an
 * INI file, using SetSiteUser so that the anonymous flag and password follow the user name.
 */
#include "ftp/companions/vFtpCom/session/site_options.h"

#include "base/path.h"
#include "base/text.h"
#include "base/win/unicode.h"
#include "ftp/common/socks_settings.h"
#include "protocols/ftp/file_names.h"
#include "protocols/ftp/listing.h"
#include "protocols/ftp/windows/local_files.h"

namespace ftp {
namespace {

constexpr char kAnonymousUser[] = "anonymous";
constexpr char kNoEmailAddress[] = "anonymous@";
constexpr char kSettingsSection[] = "Site";

// Stored values win. Only an anonymous site has its gaps filled, so a named user with an empty
// password logs in with an empty one.
Credentials CredentialsOf(const CFtpSite& site, const CFtpSettings& settings) {
  Credentials login{site.userName.String(), site.password.String(), site.account.String()};
  if (!site.anonymous) return login;
  if (login.user.empty()) login.user = kAnonymousUser;
  if (login.password.empty())
    login.password = settings.emailAddress.IsEmpty() ? kNoEmailAddress : settings.emailAddress.Text();
  return login;
}

// The server's name may end in ":port".
Passthrough GatewayOf(const CPassthroughSettings& settings) {
  Passthrough gateway{.host = settings.serverName.String()};
  // "gate:2121" gives host "gate" and port 2121, and "gate:" falls back to kFtpPort. The port is
  // read before resize cuts it off the host.
  if (const auto colon = gateway.host.find(':'); colon != gateway.host.npos) {
    gateway.port = base::ParseNumber<uint16_t>(gateway.host.substr(colon + 1)).value_or(kFtpPort);
    gateway.host.resize(colon);
  }
  const bool userAtServer = settings.style == PassthroughStyle::UserAtServer;
  if (userAtServer) gateway.style = Passthrough::Style::UserAtServer;
  // With UserAtServer the authentication flag decides whether the gateway gets a login of its own.
  // With the other styles a user name is enough.
  if (userAtServer ? settings.authentication : !settings.userName.IsEmpty())
    gateway.login = {settings.userName.String(), settings.password.String()};
  return gateway;
}

std::unique_ptr<TextFilter> CharacterSetFilter(const CTranslationOptions& options, Direction direction) {
  // Each conversion has one switch for sending and another for receiving, and the direction picks
  // between them.
  const bool sending = direction == Direction::ToServer;
  const CharacterSetOptions sets{
      .client = options.clientSet,
      .server = options.serverSet,
      .national = options.nationalSet,
      .decNational = (sending ? options.clientMcsToNrc : options.serverNrcToMcs) != FALSE,
      .hpNational = (sending ? options.clientRoman8ToIso7 : options.serverIso7ToRoman8) != FALSE,
      .changeKatakana = (sending ? options.clientKatakana : options.serverKatakana) != FALSE,
      .detectKanji = options.detectServerKanji != FALSE,
  };
  return MakeCharacterSetFilter(direction, sets, WindowsCodePage);
}

// In UTF-8 no byte of a double-byte character looks like a forbidden one.
std::string SafeName(std::string_view name) {
  // In a double-byte code page the second byte of a character can equal a backslash (0x5C in
  // Shift-JIS), so a check by bytes would damage the name. Hence the detour through UTF-8 and
  // back.
  if (!GetSystemMetrics(SM_DBCSENABLED)) return base::SafeFileName(name);
  return win::ToAnsi(win::ToWide(base::SafeFileName(win::ToAnsi(win::ToWide(name), CP_UTF8)), CP_UTF8));
}

// A value that does not fit is cut to the buffer, and a cut address or directory leads elsewhere.
std::string SettingsFileText(const std::string& file, const char* key) {
  constexpr size_t kLongestValue = 64 * 1024;
  std::string value(MAX_PATH, '\0');
  for (;; value.resize(value.size() * 2)) {
    const DWORD length = GetPrivateProfileStringA(kSettingsSection, key, "", value.data(),
                                                  static_cast<DWORD>(value.size()), file.c_str());
    // When the buffer is too small the call returns its size less one, so 259 from 260 bytes means
    // "try again with 520". Doubling ends at 66560, the first size that reaches the limit.
    if (length + 1 < value.size() || value.size() >= kLongestValue) {
      value.resize(length);
      return value;
    }
  }
}

}  // namespace

// Setting the same name again changes nothing and keeps the password. A name that differs only in
// case counts as new, though "Anonymous" still sets the anonymous flag.
void SetSiteUser(CFtpSite& site, std::string_view user) {
  if (user == site.userName.View()) return;
  site.userName = user;
  site.anonymous = base::EqualsIgnoringCase(user, kAnonymousUser);
  site.savePassword = FALSE;
  site.password.Empty();
}

// A port outside 1 to 65535 becomes kFtpPort, where a bare cast would turn 70000 into 4464.
// Negative timeouts become 0.
ConnectOptions ConnectOptionsOf(const CFtpSite& site, const CFtpSettings& settings) {
  ConnectOptions options{
      .host = std::string{base::Trim(site.address.View())},
      .port = site.port > 0 && site.port <= UINT16_MAX ? static_cast<uint16_t>(site.port) : kFtpPort,
      .login = CredentialsOf(site, settings),
      .passive = site.passive != FALSE,
      .connectTimeout = std::chrono::seconds{std::max(site.connectTimeout, 0)},
      .sessionTimeout = std::chrono::seconds{std::max(site.sessionTimeout, 0)},
  };
  if (site.proxy == ProxyKind::Socks) options.socks = LoadSocksProxy();
  if (site.proxy == ProxyKind::Passthrough) options.passthrough = GatewayOf(site.passthrough);
  return options;
}

TextConverter FileConverter(const CTranslationOptions& options, Direction direction) {
  const TextOptions text{
      .spacesPerTab = options.clientSpacesPerTab,
      .tabsToSpaces = options.clientTabsToSpaces != FALSE,
      .readCtrlZ = options.clientReadCtrlZ != FALSE,
      .spacesToTabs = options.serverSpacesToTabs != FALSE,
      .deleteTrailingSpaces = options.serverDeleteSpaces != FALSE,
      .writeCtrlZ = options.serverWriteCtrlZ != FALSE,
  };
  // The tab, space and Ctrl+Z options hold even when translateFiles is off. That switch governs
  // the character sets alone.
  return {direction, text, options.translateFiles ? CharacterSetFilter(options, direction) : nullptr};
}

std::string TranslateMessageText(const CTranslationOptions& options, Direction direction, std::string_view text) {
  return Filtered(options.translateMessages ? CharacterSetFilter(options, direction) : nullptr, text);
}

Result<std::string> LocalNameFor(const CFtpSite& site, const std::string& remoteName) {
  const std::string name{WithoutVersion(remoteName)};
  // The last test catches an empty name as well as ".", ".." and names of only dots and spaces,
  // while ".profile" passes. InvalidRequest makes a TransferBatch count the file as failed and go
  // on.
  if (FtpCharInSet(name.c_str(), '\\') || name.find('/') != name.npos || name.find_first_not_of(". ") == name.npos)
    return Status{Error::InvalidRequest, "The name \"" + remoteName + "\" cannot be used for a file on this computer."};
  return SafeName(site.create83 ? ToShortName(name) : name);
}

// To Windows, a name that mixes both cases is a long name, however short it is.
std::string RemoteNameFor(const CFtpSite& site, std::string name, bool folder) {
  const bool shortName = !folder && IsShortName(name) && (name == base::ToUpper(name) || name == base::ToLower(name));
  // createUpper applies to every name, folders and long names included. case83 touches only files
  // with a short name in a single case, so "README.TXT" can become "readme.txt" but "ReadMe.txt"
  // stays.
  if (site.createUpper || (shortName && site.case83 == ShortNameCase::Upper)) {
    CharUpperA(name.data());
  } else if (shortName && site.case83 == ShortNameCase::Lower) {
    CharLowerA(name.data());
  }
  return name;
}

std::optional<CFtpSite> ReadSettingsFile(const std::string& path) {
  // Given a bare file name, Windows would look for the INI file in its own directory, so the path
  // is made full first.
  const std::string file = win::FullPath(path);
  const auto text = [&](const char* key) { return SettingsFileText(file, key); };
  CFtpSite site;
  site.address = text("Address");
  if (site.address.IsEmpty()) return std::nullopt;
  if (const std::string user = text("User Name"); !user.empty()) SetSiteUser(site, user);
  site.port = base::ParseNumber<uint16_t>(text("TCP Port")).value_or(kFtpPort);
  site.account = text("Account");
  site.homeDirectory = text("Server HomeDirectory");
  // Any other value, or a missing key, means active mode.
  site.passive = text("Passive") == "1";
  return site;
}

}  // namespace ftp
