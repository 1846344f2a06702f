#include "inetd/daemon/published_status.h"

#include <sddl.h>

#include <ctime>

#include "base/text.h"
#include "inetd/daemon/events.h"
#include "inetd/daemon/platform.h"

namespace inetd {

bool PublishedStatus::Create() {
  // The manager loads the libraries that the area names, so interactive users may only read it.
  constexpr char kSystemAndAdministratorsWrite[] = "D:(A;;GA;;;SY)(A;;GA;;;BA)(A;;GR;;;IU)";
  win::LocalMemory descriptor;
  if (CurrentPlatform() != Platform::Windows95 &&
      !ConvertStringSecurityDescriptorToSecurityDescriptorA(kSystemAndAdministratorsWrite, SDDL_REVISION_1,
                                                            descriptor.Put(), nullptr)) {
    ReportError(Event::StatusAreaFailed);
    return false;
  }

  SECURITY_ATTRIBUTES security{sizeof security, descriptor};
  win::Handle mapping{
      CreateFileMappingA(INVALID_HANDLE_VALUE, &security, PAGE_READWRITE, 0, sizeof(StatusArea), kStatusAreaName)};
  if (const bool exists = GetLastError() == ERROR_ALREADY_EXISTS; exists || !mapping) {
    ReportError(exists ? Event::StatusAreaExists : Event::StatusAreaFailed);
    return false;
  }
  view_.Reset(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0));
  if (!view_) {
    ReportError(Event::StatusAreaNotMapped);
    return false;
  }
  mapping_ = std::move(mapping);
  return true;
}

void PublishedStatus::Release() {
  view_.Reset();
  mapping_.Reset();
}

ServerStatusEntry& PublishedStatus::AddServer(const ConfiguredServer& server) const {
  const uint32_t index = (*this)->serverCount;
  const FunctionNames& functions = server.record.functions;
  ServerStatusEntry& status = (*this)->servers[index];
  base::CopyText(status.libraryName, server.record.libraryName);
  base::CopyText(status.configureName, functions.configure);
  base::CopyText(status.statusViewName, functions.statusView);
  base::CopyText(status.activityLogName, functions.activityLog);
  base::CopyText(status.startName, functions.start);
  base::CopyText(status.stopName, functions.stop);
  base::CopyText(status.showWindowName, functions.showWindow);
  base::CopyText(status.hideWindowName, functions.hideWindow);
  base::CopyText(status.deleteWindowName, functions.deleteWindow);
  base::CopyText(status.displayName, server.displayName);
  status.automatic = server.automatic;
  status.stopped = server.record.stopped;
  (*this)->serverCount = index + 1;
  return status;
}

void SetStatusStopped(ServerStatusEntry& status, bool stopped) {
  if (!stopped) status.lastStart = static_cast<uint32_t>(std::time(nullptr));
  status.stopped = stopped;
}

}  // namespace inetd
