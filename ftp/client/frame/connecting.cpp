// Connecting engine 1 to a site, and storing what changed when it ends.
#include "base/com/variant.h"
#include "base/scope_guard.h"
#include "ftp/client/application.h"
#include "ftp/client/dialogs/connect_dialog.h"
#include "ftp/client/document.h"
#include "ftp/client/frame/main_frame.h"
#include "ftp/client/text/address.h"
#include "ftp/common/engine_access.h"
#include "ftp/framework/messages.h"
#include "ftp/resources/client/ids.h"

namespace ftp {
namespace {

// Passes back to the engine the values it holds for its current site, so the caller must have
// selected or set up that site first.
void ConnectionCall(IFtpEngine* engine) {
  com::Bstr address, user, password, account;
  engine->GetAddress(address.Put());
  engine->GetUser(user.Put());
  engine->GetPassword(password.Put());
  engine->GetAccount(account.Put());
  WORD port = 0;
  engine->GetPort(&port);
  int value = 0;
  engine->GetConnectValue(&value);
  engine->ConnectToHost(address, user, password, account, port, value);
}

}  // namespace

// A connection given at startup comes first, followed by the script if there is one; a script
// alone runs without connecting here; with neither, the user chooses in the dialog.
void CMainFrame::OnConnect() {
  // A Connect that arrives while the site dialog is up, from a new blank pane, shows no second one.
  static bool connecting = false;
  if (connecting) return;
  const base::ScopedValue busy{connecting, true};
  CVFtpCApp& app = TheApp();
  const bool scripted = !app.scriptFile.empty();
  if (scripted) statusBar_.SetStateFlag(kStateScriptRunning, true);
  if (!app.startupConnection.empty()) {
    // Taking the text out empties the member, so a later Connect does not repeat the startup
    // connection.
    const std::string target = std::exchange(app.startupConnection, {});
    if (app.addressForm)
      ConnectAddress(target);
    else
      ConnectStoredSite(target);
    app.addressForm = false;
    if (scripted) {
      // Connecting leaves posted commands behind, such as ID_ENGINE_CONNECTED from the event sink;
      // they get their turn before the script's first line.
      app.PumpWaitingMessages();
      RunDeferredActions();
      RunScript(app.scriptFile);
    }
  } else if (scripted) {
    RunScript(app.scriptFile);
  } else {
    CConnectDialog dialog;
    if (dialog.RunModal(Hwnd()) == IDC_SITE_CONNECT) ConnectStoredSite(dialog.chosenSite);
  }
  if (scripted) {
    statusBar_.SetStateFlag(kStateScriptRunning, false);
    // A run with a script ends with it. The close is posted, so this handler finishes first.
    PostMessageA(Hwnd(), WM_CLOSE, 0, 0);
  }
}

void CMainFrame::ConnectStoredSite(const std::string& name) {
  IFtpEngine* engine = TheApp().Engine1();
  if (engine->SelectSite(com::MakeBstr(name)) != S_OK) {
    ShowMessage(Hwnd(), UiText(IDS_SITE_NOT_DEFINED, {name}), MB_OK);
    return;
  }
  ConnectionCall(engine);
}

void CMainFrame::ConnectAddress(const std::string& text) {
  IFtpEngine* engine = TheApp().Engine1();
  // The site is reset first because the parts that the text leaves out are not set below.
  if (engine->ResetSite() != S_OK) return;
  FtpAddress address;
  address.host = text;
  // Without the scheme the whole text is the host. With it the text is parsed, and the whole text
  // serves as host only if parsing finds none.
  if (text.find("ftp://") != std::string::npos) {
    const FtpAddress parsed = ParseFtpAddress(text);
    address = parsed;
    if (address.host.empty()) address.host = text;
  }
  engine->SetAddress(com::MakeBstr(address.host));
  if (!address.user.empty()) engine->SetUser(com::MakeBstr(address.user));
  if (!address.password.empty()) engine->SetPassword(com::MakeBstr(address.password));
  if (!address.path.empty()) engine->SetStartDirectory(com::MakeBstr(address.path));
  if (const auto port = AddressPort(address.port)) engine->SetPort(*port);
  CFtpSite site;
  engine->GetSite(&site);
  site.MakeUniqueName();
  engine->SetSiteName(com::MakeBstr(site.name.View()));
  ConnectionCall(engine);
}

void CMainFrame::SaveConnectionState() {
  CVFtpCApp& app = TheApp();
  // Runs with a script leave the stored settings and sites untouched.
  if (!app.scriptFile.empty() || ScriptRunning()) return;
  IFtpEngine* engine = app.Engine1();
  CFtpSettings settings;
  if (SUCCEEDED(engine->GetFtpSettings(&settings))) settings.Save();
  // If the engine does not supply its view settings, the initial save type of this object decides
  // below.
  CClientViewSettings view;
  if (SUCCEEDED(engine->GetClientViewSettings(&view))) view.Save();
  const std::string name = EngineText(engine, &IFtpEngine::GetSiteName);
  CFtpSite stored;
  stored.Load(name);
  CFtpSite current;
  if (FAILED(engine->GetSite(&current))) return;
  // The settings above are stored regardless; a site is considered only when it has a name of its
  // own and differs from its stored form.
  if (name.empty() || IsDefaultSiteName(name) || stored.Equals(current)) return;
  // A save type that is neither of the two named here stores nothing and asks nothing.
  if (view.saveType == SaveType::Ask) {
    const int text = SiteExists(name) ? IDS_SAVE_SITE_CHANGES : IDS_ADD_SITE;
    if (ShowMessage(Hwnd(), UiText(text, {name}), MB_ICONQUESTION | MB_YESNO) == IDYES) current.SaveUnlessDefault();
  } else if (view.saveType == SaveType::Automatically) {
    current.SaveUnlessDefault();
  }
}

}  // namespace ftp
