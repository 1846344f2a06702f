// The daemon's side of the shared status area. Only one daemon can own it.
#pragma once

#include "inetd/common/status_area.h"
#include "inetd/daemon/server_list.h"

namespace inetd {

class PublishedStatus {
 public:
  // Reports a failure.
  bool Create();
  void Release();

  explicit operator bool() const { return view_; }
  StatusArea* operator->() const { return static_cast<StatusArea*>(view_.Get()); }

  ServerStatusEntry& AddServer(const ConfiguredServer& server) const;

 private:
  win::Handle mapping_;
  win::MappedView view_;
};

// Starting to serve also sets the time of the last start.
void SetStatusStopped(ServerStatusEntry& status, bool stopped);

}  // namespace inetd
