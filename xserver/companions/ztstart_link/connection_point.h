// A connection point that holds one sink of one notification interface, and the container that offers a set of them.
// The client starter has one caller, the X server.
#pragma once

#include <windows.h>

#include <ocidl.h>
#include <olectl.h>

#include <functional>
#include <utility>
#include <vector>

#include "base/com/object.h"

namespace ztstart {

class ConnectionPoint final : public com::Object<IConnectionPoint> {
 public:
  // `connected` runs when a sink has been connected.
  ConnectionPoint(IConnectionPointContainer* container, const IID& iid, std::function<void()> connected = {})
      : container_(container), iid_(iid), connected_(std::move(connected)) {}

  STDMETHODIMP GetConnectionInterface(IID* iid) override;
  STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** out) override;
  STDMETHODIMP Advise(IUnknown* sink, DWORD* cookie) override;
  STDMETHODIMP Unadvise(DWORD cookie) override;
  STDMETHODIMP EnumConnections(IEnumConnections** out) override;

  // The sink, asked for the point's interface; null while none is connected.
  template <class T>
  com::Ptr<T> Sink() const {
    com::Ptr<T> sink;
    if (sink_) sink_->QueryInterface(__uuidof(T), reinterpret_cast<void**>(sink.Put()));
    return sink;
  }

  const IID& Iid() const { return iid_; }
  void Disconnect() { sink_.Reset(); }

 private:
  IConnectionPointContainer* container_;  // it owns the point
  IID iid_;
  std::function<void()> connected_;
  com::Ptr<IUnknown> sink_;
  DWORD cookie_ = 0;
};

}  // namespace ztstart
