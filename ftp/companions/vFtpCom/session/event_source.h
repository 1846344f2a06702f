// The engine's connection point, and raising events through it.
#pragma once

#include <map>
#include <string>

#include "ftp/common/engine.h"

namespace ftp {

// Lives inside its container and shares that object's lifetime.
class EventSource final : public IConnectionPoint {
 public:
  explicit EventSource(IConnectionPointContainer& container) : container_(container) {}

  void Raise(EngineEvent event, LPARAM data = 0);
  void Raise(EngineEvent event, const std::string& text);
  // One of the events that carry output; the line end is added.
  void Say(EngineEvent event, std::string_view text, DWORD routes = kRouteAll);

  void SetTarget(void* target) { target_ = target; }
  // Those of the event that is being raised.
  DWORD Routes() const { return routes_ & allowedRoutes_; }
  void AllowRoutes(DWORD routes) { allowedRoutes_ = routes; }

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override { return container_.AddRef(); }
  STDMETHODIMP_(ULONG) Release() override { return container_.Release(); }
  STDMETHODIMP GetConnectionInterface(IID* iid) override;
  STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** container) override;
  STDMETHODIMP Advise(IUnknown* sink, DWORD* cookie) override;
  STDMETHODIMP Unadvise(DWORD cookie) override;
  STDMETHODIMP EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }

 private:
  IConnectionPointContainer& container_;
  std::map<DWORD, com::Ptr<IFtpEngineEvents>> sinks_;
  DWORD lastCookie_ = 0;
  void* target_ = nullptr;
  DWORD routes_ = kRouteAll;
  DWORD allowedRoutes_ = kRouteAll;
};

}  // namespace ftp
