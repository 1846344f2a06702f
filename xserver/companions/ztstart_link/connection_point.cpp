#include "xserver/companions/ztstart_link/connection_point.h"

namespace ztstart {
namespace {

constexpr DWORD kFirstCookie = 1;

}  // namespace

STDMETHODIMP ConnectionPoint::GetConnectionInterface(IID* iid) {
  if (!iid) return E_POINTER;
  *iid = iid_;
  return S_OK;
}

STDMETHODIMP ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** out) {
  if (!out) return E_POINTER;
  *out = container_;
  container_->AddRef();
  return S_OK;
}

STDMETHODIMP ConnectionPoint::Advise(IUnknown* sink, DWORD* cookie) {
  if (!sink || !cookie) return E_POINTER;
  *cookie = 0;
  if (sink_) return CONNECT_E_ADVISELIMIT;
  com::Ptr<IUnknown> asked;
  if (FAILED(sink->QueryInterface(iid_, reinterpret_cast<void**>(asked.Put())))) return CONNECT_E_CANNOTCONNECT;
  sink_ = std::move(asked);
  cookie_ = cookie_ + kFirstCookie;
  *cookie = cookie_;
  if (connected_) connected_();
  return S_OK;
}

STDMETHODIMP ConnectionPoint::Unadvise(DWORD cookie) {
  if (!sink_ || cookie != cookie_) return CONNECT_E_NOCONNECTION;
  sink_.Reset();
  return S_OK;
}

STDMETHODIMP ConnectionPoint::EnumConnections(IEnumConnections** out) {
  if (out) *out = nullptr;
  return E_NOTIMPL;
}

}  // namespace ztstart
