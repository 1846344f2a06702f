#include "ftp/shellext/sessions.h"

#include <algorithm>

#include "base/com/object.h"
#include "base/nlr/language.h"
#include "base/scope_guard.h"
#include "base/text.h"
#include "base/win/window.h"
#include "ftp/common/suite_modules.h"
#include "ftp/resources/shellext/ids.h"
#include "ftp/shellext/dialogs.h"
#include "ftp/shellext/per_thread.h"
#include "ftp/shellext/view_records.h"

namespace ftp {
namespace {

constexpr char kExplorerWindowClass[] = "ExploreWClass";
constexpr char kRemovedSiteName[] = "REMOVED";

struct SessionList {
  std::vector<CFtpSession::Ptr> sessions;
  bool cleaningUp = false;
};

SessionList& TheList() { return OfThisThread<SessionList>(); }

template <class Matches>
CFtpSession::Ptr FindSession(Matches matches) {
  const auto found = std::ranges::find_if(TheList().sessions, matches);
  return found == TheList().sessions.end() ? nullptr : *found;
}

class CFtpEngineEvents final : public com::Object<IFtpEngineEvents> {
 public:
  explicit CFtpEngineEvents(std::weak_ptr<CFtpSession> session) : session_(std::move(session)) {}

  STDMETHODIMP OnMessage(EngineEvent event, LPARAM data, void*) override {
    if (const auto session = session_.lock()) session->OnEvent(event, data);
    return S_OK;
  }

 private:
  std::weak_ptr<CFtpSession> session_;
};

}  // namespace

bool CreateEngineObject(REFCLSID classId, REFIID iid, void** object) {
  return CreateComObject(nlr::GetResourceInstance(), IDS_NOT_REGISTERED, IDS_NAMESPACE, classId, iid, object);
}

com::Ptr<IFtpEngine> CreateEngine() {
  com::Ptr<IFtpEngine> engine;
  CreateEngineObject(kEngineClassId, __uuidof(IFtpEngine), engine.PutVoid());
  return engine;
}

std::vector<CFtpSession::Ptr> AllSessions() { return TheList().sessions; }

// With no view open, the sessions end: the idle ones first, then, unless an Explorer window may
// still hold their folders, the connections, then the rest. A busy session is in the middle of an
// engine call, which may be about to open a view, and ending it there would pull the engine out
// from under that call; it stays for the next round.
void CleanUpSessions() {
  SessionList& list = TheList();
  if (list.cleaningUp || AnyViewIsOpen()) return;
  const base::ScopedValue running{list.cleaningUp, true};
  const auto sessions = AllSessions();
  for (auto last = sessions.rbegin(); last != sessions.rend(); ++last)
    if (!(*last)->Connected() && !(*last)->Busy()) (*last)->Retire();
  if (!FindWindowA(kExplorerWindowClass, nullptr))
    for (const CFtpSession::Ptr& session : AllSessions())
      if (session->Connected() && !session->Busy()) session->Disconnect(false);
  for (const CFtpSession::Ptr& session : AllSessions()) {
    if (!session->Busy()) session->Retire();
  }
}

void DestroySessionLists() { DestroyEveryThreadsValue<SessionList>(); }

CFtpSession::Ptr CFtpSession::Find(const std::string& site) {
  return FindSession([&](const Ptr& session) { return session->site_ == site; });
}

CFtpSession::Ptr CFtpSession::Find(IFtpEngine* engine) {
  return FindSession([&](const Ptr& session) { return session->Engine() == engine; });
}

CFtpSession::Ptr CFtpSession::FindOrCreate(const std::string& site) {
  if (Ptr session = Find(site)) return session;
  const auto session = std::make_shared<CFtpSession>();
  return session->Create(site) ? TheList().sessions.emplace_back(session) : nullptr;
}

bool CFtpSession::IsConnected(const std::string& site) {
  const Ptr session = Find(site);
  return session && session->connected_;
}

bool CFtpSession::Create(const std::string& site) {
  site_ = site;
  engine_ = CreateEngine();
  // The session lives without the shell interface too; what needs it then answers E_NOINTERFACE.
  shell_ = com::Query<IFtpEngineShell>(engine_.Get());
  if (!engine_ || !subscription_.Begin(engine_.Get(), com::Make<CFtpEngineEvents>(weak_from_this()).Get()))
    return false;
  // The engine reads the view's transfer type itself; smart transfers fall back on it too.
  const CClientViewSettings view;
  CFtpSettings ftp;
  ftp.smartTypes.defaultMethod = static_cast<SmartMethod>(view.transferType);
  ftp.Save();
  engine_->SetIfExistsMode(view.ifExists);
  return SUCCEEDED(engine_->SelectSite(com::MakeBstr(site)));
}

// Folders may hold the engine for longer. They must not connect it again, with nobody listening.
CFtpSession::~CFtpSession() {
  subscription_.End();
  if (shell_) shell_->SetOption(EngineOption::ConnectOnDemand, FALSE);
  if (connected_) engine_->Disconnect();
}

void CFtpSession::Retire() { std::erase(TheList().sessions, shared_from_this()); }

HRESULT CFtpSession::Connect() {
  if (connected_) return S_OK;
  return shell_ ? shell_->ConnectSite() : E_NOINTERFACE;
}

void CFtpSession::Disconnect(bool deleteAfter) {
  deletePending_ = deleteAfter;
  if (connected_) engine_->Disconnect();
}

void CFtpSession::SetOwnerWindow(HWND window) const {
  if (shell_ && IsWindow(window)) shell_->SetUiWindow(window);
}

HRESULT CFtpSession::BindToFolder(LPCITEMIDLIST absolute, IShellFolder** folder) {
  if (!shell_) return E_NOINTERFACE;
  BeginBusy();
  const HRESULT result = shell_->BindToSiteFolder(absolute, nullptr, IID_PPV_ARGS(folder));
  EndBusy();
  return result;
}

void CFtpSession::Renamed(const std::string& site) {
  site_ = site;
  engine_->SetSiteName(com::MakeBstr(site));
}

void CFtpSession::Pulse() {
  BeginBusy();
  EndBusy();
}

void CFtpSession::BeginBusy() {
  if (++busy_ == 1 && !refreshing_) ForViewsOf(Engine(), [](SessionView& view) { view.ShowBusy(true); });
}

// The refreshes bring busy periods of their own, which are only counted.
void CFtpSession::EndBusy() {
  busy_ = std::max(busy_ - 1, 0);
  if (busy_ > 0 || refreshing_) return;
  const base::ScopedValue refreshing{refreshing_, true};
  RefreshMarkedViews();
  // The session stays until the unload clean-up, under a name that no site has.
  if (std::exchange(deletePending_, false)) {
    DeleteSite(site_);
    MarkSiteLists();
    RefreshMarkedViews();
    site_ = kRemovedSiteName;
  }
  ForViewsOf(Engine(), [](SessionView& view) { view.ShowBusy(false); });
}

void CFtpSession::OnConnection(bool connected) {
  if (!std::exchange(connected_, connected) && !connected) return;
  if (!connected && deletePending_) CloseWindowsOf(Engine());
  ForViewsOf(Engine(), [&](SessionView& view) { view.ShowConnection(connected); });
  MarkExplorerViews();
  Pulse();
}

void CFtpSession::OnEvent(EngineEvent event, LPARAM data) {
  const auto text = [&] { return std::string{data ? win::FromParam<const char>(data) : ""}; };
  switch (event) {
    case EngineEvent::Error:
      if (EventRouting(Engine()) & kRouteErrorQueue) ShowErrorMessageLater(std::string{base::TrimRight(text())});
      return;
    case EngineEvent::Connected:
      return OnConnection(true);
    case EngineEvent::Disconnected:
      return OnConnection(false);
    case EngineEvent::RemoteContents:
      return MarkViewsOfPath(Engine(), text());
    case EngineEvent::Busy:
      return BeginBusy();
    case EngineEvent::BusyState:
      return data ? BeginBusy() : EndBusy();
    case EngineEvent::Idle:
      return EndBusy();
    default:
      return;
  }
}

}  // namespace ftp
