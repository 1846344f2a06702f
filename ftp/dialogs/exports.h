// The wizards and property sheets of vFtpLLib.dll. Each is modal to the thread's active window. A
// wizard gives true when it ended with Finish, a sheet when it was applied at least once. The engine
// is used only during the call. (The directory-definition wizard is in ftp/common/listing_parser.h.)
#pragma once

#include "base/exported_name.h"
#include "ftp/common/engine.h"

namespace ftp {

enum class SitePage : int { General, Proxy, Translation, Advanced, Information };

}  // namespace ftp

extern "C" {

// Stores the new site and gives its name. `connectNow` may be null.
BOOL WINAPI vFtpLLib_AddSiteWizard(ftp::IFtpEngine* engine, char* siteName, int siteNameSize, BOOL* connectNow)
    SUITE_EXPORTED_AS(vFtpLLib_AddSiteWizard);
// Edits, stores and hands back the engine's current site; or edits `site`, which the caller stores.
BOOL WINAPI vFtpLLib_FtpServerProperties(ftp::IFtpEngine* engine, BOOL fromEngine, ftp::CFtpSite* site,
                                         ftp::SitePage startPage) SUITE_EXPORTED_AS(vFtpLLib_FtpServerProperties);
// Both store the settings and give them to the engine. The second adds the client's preferences.
BOOL WINAPI vFtpLLib_FtpProperties(ftp::IFtpEngine* engine) SUITE_EXPORTED_AS(vFtpLLib_FtpProperties);
BOOL WINAPI vFtpLLib_FtpApplicationProperties(ftp::IFtpEngine* engine)
    SUITE_EXPORTED_AS(vFtpLLib_FtpApplicationProperties);
void WINAPI vFtpLLib_FtpAboutProperties(ftp::IFtpEngine* engine) SUITE_EXPORTED_AS(vFtpLLib_FtpAboutProperties);
}
