// What a site's record means for connections, texts and file names.
#pragma once

#include "ftp/common/site.h"
#include "protocols/ftp/client.h"
#include "protocols/ftp/text_conversion.h"

namespace ftp {

// A real name ends the anonymous login and forgets its password.
void SetSiteUser(CFtpSite& site, std::string_view user);
ConnectOptions ConnectOptionsOf(const CFtpSite& site, const CFtpSettings& settings);

TextConverter FileConverter(const CTranslationOptions& options, Direction direction);
std::string TranslateMessageText(const CTranslationOptions& options, Direction direction, std::string_view text);

// Refuses a listed name that would lead out of the target folder.
Result<std::string> LocalNameFor(const CFtpSite& site, const std::string& remoteName);
std::string RemoteNameFor(const CFtpSite& site, std::string localName, bool folder);

// A settings file is an INI file whose section [Site] has the keys "Address", "TCP Port",
// "User Name", "Account", "Server HomeDirectory" and "Passive". Only the address is required.
std::optional<CFtpSite> ReadSettingsFile(const std::string& path);

}  // namespace ftp
