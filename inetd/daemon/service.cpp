#include "inetd/daemon/service.h"

#include <mutex>
#include <optional>

#include "base/text.h"
#include "base/win/registry.h"
#include "inetd/common/service_configuration.h"
#include "inetd/common/suite_registry.h"
#include "inetd/daemon/events.h"
#include "inetd/daemon/worker.h"

namespace inetd {
namespace {

// Tells other programs that the daemon runs as a service.
constexpr char kServiceSubkey[] = "NT Service";
constexpr DWORD kWaitHintMs = 3000;

struct Service {
  std::mutex lock;  // The control handler runs on the dispatcher's thread.
  SERVICE_STATUS_HANDLE handle = nullptr;
  DWORD state = SERVICE_STOPPED;
  DWORD error = ERROR_SUCCESS;
  win::Handle stopEvent;
  std::optional<Worker> worker;
} service;

void LogServiceError(const char* text, DWORD error = GetLastError()) {
  service.error = error;
  const std::string heading = base::Format("%s error: %d", kServiceName, static_cast<int>(error));
  const char* strings[] = {heading.c_str(), text};
  if (const win::Owner<HANDLE, DeregisterEventSource> log{RegisterEventSourceA(nullptr, kServiceName)})
    ReportEventA(log, EVENTLOG_ERROR_TYPE, 0, 0, nullptr, std::size(strings), 0, strings, nullptr);
  if (service.stopEvent) SetEvent(service.stopEvent);
}

bool SetServiceState(DWORD state, DWORD checkPoint = 0) {
  constexpr DWORD kControls = SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_PAUSE_CONTINUE;
  service.state = state;
  SERVICE_STATUS status{.dwServiceType = SERVICE_WIN32_OWN_PROCESS,
                        .dwCurrentState = state,
                        .dwControlsAccepted = state == SERVICE_START_PENDING ? 0 : kControls,
                        .dwWin32ExitCode = state == SERVICE_STOPPED ? service.error : ERROR_SUCCESS,
                        .dwCheckPoint = checkPoint,
                        .dwWaitHint = checkPoint ? kWaitHintMs : 0};
  if (SetServiceStatus(service.handle, &status)) return true;
  LogServiceError("SetServiceStatus");
  return false;
}

void WINAPI ServiceControlHandler(DWORD control) {
  const std::lock_guard lock{service.lock};
  if (control == SERVICE_CONTROL_STOP) {
    SetServiceState(SERVICE_STOP_PENDING, 1);
    SetEvent(service.stopEvent);
  } else if (control == SERVICE_CONTROL_PAUSE && service.state == SERVICE_RUNNING) {
    service.worker->Suspend();
    SetServiceState(SERVICE_PAUSED);
  } else if (control == SERVICE_CONTROL_CONTINUE && service.state == SERVICE_PAUSED) {
    service.worker->Resume();
    SetServiceState(SERVICE_RUNNING);
  } else {
    SetServiceState(service.state);
  }
}

bool StartServing() {
  const std::lock_guard lock{service.lock};
  if (!SetServiceState(SERVICE_START_PENDING, 1)) return false;
  service.stopEvent.Reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  if (!service.stopEvent || !SetServiceState(SERVICE_START_PENDING, 2)) return false;
  Worker& worker = service.worker.emplace(/*insideService=*/true);
  if (worker.Start() && worker.WaitUntilServing()) return SetServiceState(SERVICE_RUNNING);
  LogServiceError("The servers could not be started.", ERROR_SERVICE_NO_THREAD);
  return false;
}

void WINAPI ServiceMain(DWORD, char**) {
  service.handle = RegisterServiceCtrlHandlerA(kServiceName, ServiceControlHandler);
  if (!service.handle) return;
  if (StartServing()) WaitForSingleObject(service.stopEvent, INFINITE);

  const std::lock_guard lock{service.lock};
  service.worker.reset();
  service.stopEvent.Reset();
  DeleteSuiteKey(Root::Machine, kServiceSubkey);
  SetServiceState(SERVICE_STOPPED);
}

void CreateServiceKey() {
  // The key above must not come into being as a volatile one, or it could hold no settings.
  win::RegistryKey::Create(HKEY_LOCAL_MACHINE, SuiteRootPath());
  win::Owner<HKEY, RegCloseKey> key;
  RegCreateKeyExA(HKEY_LOCAL_MACHINE, (SuiteRootPath() + kServiceSubkey).c_str(), 0, nullptr, REG_OPTION_VOLATILE,
                  KEY_ALL_ACCESS, nullptr, key.Put(), nullptr);
}

}  // namespace

void RunAsService() {
  ReportInformation(Event::StartingAsService);
  CreateServiceKey();
  const SERVICE_TABLE_ENTRYA table[] = {{const_cast<char*>(kServiceName), ServiceMain}, {}};
  if (StartServiceCtrlDispatcherA(table)) return;
  const DWORD error = GetLastError();  // Before the report, which may change it.
  ReportError(Event::DispatcherFailed);
  LogServiceError("StartServiceCtrlDispatcher failed.", error);
}

}  // namespace inetd
