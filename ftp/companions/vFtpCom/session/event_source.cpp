#include "ftp/companions/vFtpCom/session/event_source.h"

#include <olectl.h>

#include "base/scope_guard.h"
#include "base/text.h"
#include "base/win/window.h"

namespace ftp {

// A sink may come or go while another one is being called.
void EventSource::Raise(EngineEvent event, LPARAM data) {
  for (auto next = sinks_.begin(); next != sinks_.end();) {
    const auto [cookie, sink] = *next;
    sink->OnMessage(event, data, target_);
    next = sinks_.upper_bound(cookie);
  }
}

void EventSource::Raise(EngineEvent event, const std::string& text) { Raise(event, win::ToParam(text.c_str())); }

void EventSource::Say(EngineEvent event, std::string_view text, DWORD routes) {
  const base::ScopedValue routed{routes_, routes};
  Raise(event, std::string{base::TrimRight(text, "\r\n")} + "\r\n");
}

HRESULT EventSource::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = iid == IID_IUnknown || iid == IID_IConnectionPoint ? this : nullptr;
  if (!*out) return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

HRESULT EventSource::GetConnectionInterface(IID* iid) {
  if (!iid) return E_POINTER;
  *iid = __uuidof(IFtpEngineEvents);
  return S_OK;
}

HRESULT EventSource::GetConnectionPointContainer(IConnectionPointContainer** container) {
  return com::Ptr{&container_}.CopyTo(container);
}

HRESULT EventSource::Advise(IUnknown* sink, DWORD* cookie) {
  if (!cookie) return E_POINTER;
  *cookie = 0;
  const auto events = com::Query<IFtpEngineEvents>(sink);
  if (!events) return CONNECT_E_CANNOTCONNECT;
  sinks_[*cookie = ++lastCookie_] = events;
  return S_OK;
}

HRESULT EventSource::Unadvise(DWORD cookie) { return sinks_.erase(cookie) ? S_OK : CONNECT_E_NOCONNECTION; }

}  // namespace ftp
