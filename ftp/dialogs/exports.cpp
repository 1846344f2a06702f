// The library's entry points, and its start and end.
#include "ftp/dialogs/exports.h"

#include "ftp/dialogs/library_application.h"
#include "ftp/dialogs/settings/settings_sheets.h"
#include "ftp/dialogs/site/site_sheet.h"
#include "ftp/dialogs/wizards/server_wizard.h"
#include "ftp/dialogs/wizards/site_wizard.h"

using namespace ftp;

namespace {

void StartLibrary() { TheLibrary().InitInstance(); }

}  // namespace

// When the whole process ends, the language library may be gone already.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, void* processEnding) {
  if (reason == DLL_PROCESS_DETACH && !processEnding) TheLibrary().ExitInstance();
  return TRUE;
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  StartLibrary();
  return TheLibrary().GetClassObject(clsid, iid, out);
}

STDAPI DllCanUnloadNow() { return TheLibrary().CanUnloadNow(); }

// The classes of the library keep no registry entries of their own.
STDAPI DllRegisterServer() {
  StartLibrary();
  return S_OK;
}

BOOL WINAPI vFtpLLib_AddSiteWizard(IFtpEngine* engine, char* siteName, int siteNameSize, BOOL* connectNow) {
  StartLibrary();
  const auto added = RunSiteWizard(engine);
  if (added && siteName && siteNameSize > 0) lstrcpynA(siteName, added->name.c_str(), siteNameSize);
  if (connectNow) *connectNow = added && added->connectNow;
  return added.has_value();
}

BOOL WINAPI vFtpLLib_DefineServerWizard(HWND owner, ListingParser* parser, const CStringList* banner,
                                        const CStringList* serverTypes, const CStringList* listing, int serverType) {
  StartLibrary();
  return banner && serverTypes && listing &&
         RunServerWizard(owner, {parser, *banner, *serverTypes, *listing, serverType});
}

BOOL WINAPI vFtpLLib_FtpServerProperties(IFtpEngine* engine, BOOL fromEngine, CFtpSite* site, SitePage startPage) {
  StartLibrary();
  return (fromEngine || site) && CServerPropSheet{engine, fromEngine ? nullptr : site}.Show(startPage);
}

BOOL WINAPI vFtpLLib_FtpProperties(IFtpEngine* engine) {
  StartLibrary();
  return ShowFtpProperties(engine);
}

BOOL WINAPI vFtpLLib_FtpApplicationProperties(IFtpEngine* engine) {
  StartLibrary();
  return ShowApplicationProperties(engine);
}

void WINAPI vFtpLLib_FtpAboutProperties(IFtpEngine* engine) {
  StartLibrary();
  ShowAbout(engine);
}
