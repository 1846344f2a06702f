/*
 * Carries out what the user asks for stored sites and for the settings that sessions share. Each
 * change goes to the store and to the live sessions of the calling thread, then the site lists are
 * marked and refreshed. Sessions of other threads are not reached, as the session list is per
 * thread.
 */
#include "ftp/shellext/site_commands.h"

#include "ftp/dialogs/exports.h"
#include "ftp/framework/messages.h"
#include "ftp/resources/shellext/ids.h"
#include "ftp/shellext/dialogs.h"
#include "ftp/shellext/sessions.h"
#include "ftp/shellext/view_records.h"

namespace ftp {

RenameOutcome RenameSite(const std::string& oldName, const std::string& newName) {
  if (newName.empty() || lstrcmpiA(oldName.c_str(), newName.c_str()) == 0) return RenameOutcome::Unchanged;
  if (!CFtpSite{}.Rename(oldName, newName)) return RenameOutcome::Failed;
  MarkSiteLists();
  if (const auto session = CFtpSession::Find(oldName)) {
    session->Renamed(newName);
    // The empty busy period refreshes the marked lists at its end, or leaves that to a longer
    // period already under way.
    session->Pulse();
  } else {
    RefreshMarkedViews();
  }
  return RenameOutcome::Renamed;
}

bool RemoveSite(const std::string& site) {
  const auto session = CFtpSession::Find(site);
  if (session && session->Connected()) {
    session->Disconnect(true);
    // The deletion waits for the end of the busy period. While the session is busy it is still to
    // come, which counts as success; otherwise the store tells whether it has happened.
    return session->Busy() || !SiteExists(site);
  }
  if (!DeleteSite(site)) return false;
  if (session) session->Retire();
  MarkSiteLists();
  RefreshMarkedViews();
  return true;
}

HRESULT ConnectSite(const std::string& site) {
  const auto session = CFtpSession::FindOrCreate(site);
  return session ? session->Connect() : E_UNEXPECTED;
}

void EditSiteProperties(const std::string& name) {
  const auto session = CFtpSession::FindOrCreate(name);
  if (!session) return;
  CFtpSite site;
  session->Engine()->GetSite(&site);
  site.name = name;
  if (!vFtpLLib_FtpServerProperties(session->Engine(), FALSE, &site, SitePage::General)) return;
  // Asked again after the sheet, because the session may have been renamed while the sheet was
  // open.
  site.name = session->SiteName();
  if (!site.SaveUnlessDefault()) return ShowErrorMessage(GetActiveWindow(), UiText(IDS_SITE_NOT_SAVED));
  // Selects the site anew so that the engine takes up what was just stored.
  session->Engine()->SelectSite(com::MakeBstr(session->SiteName()));
  MarkSiteLists();
  RefreshMarkedViews();
}

bool EditFtpOptions() {
  const auto engine = CreateEngine();
  if (!engine || !vFtpLLib_FtpProperties(engine.Get())) return false;
  const CFtpSettings settings;
  // The settings were read after the sheet had closed, so the sessions get the confirmed values.
  for (const auto& session : AllSessions()) session->Engine()->SetFtpSettings(&settings);
  return true;
}

void ShowAboutFtp() {
  const auto sessions = AllSessions();
  if (const auto engine = sessions.empty() ? CreateEngine() : com::Ptr{sessions[0]->Engine()})
    vFtpLLib_FtpAboutProperties(engine.Get());
}

void SetTransferSettings(std::optional<TransferType> type, std::optional<IfExists> ifExists) {
  for (const auto& session : AllSessions()) {
    if (type) session->Engine()->SetTransferType(*type);
    if (ifExists) session->Engine()->SetIfExistsMode(*ifExists);
  }
  CClientViewSettings stored;
  // A setting that was not given keeps its stored value.
  stored.transferType = type.value_or(stored.transferType);
  stored.ifExists = ifExists.value_or(stored.ifExists);
  stored.Save();
  // The type is also what smart transfers fall back on; the two kinds share their numbers.
  if (type) {
    CFtpSettings ftp;
    ftp.smartTypes.defaultMethod = static_cast<SmartMethod>(*type);
    ftp.Save();
  }
}

std::pair<TransferType, IfExists> CurrentTransferSettings() {
  CClientViewSettings view;
  if (const auto sessions = AllSessions(); !sessions.empty()) {
    sessions[0]->Engine()->GetTransferType(&view.transferType);
    sessions[0]->Engine()->GetIfExistsMode(&view.ifExists);
  }
  return {view.transferType, view.ifExists};
}

}  // namespace ftp
