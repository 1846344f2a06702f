#include "inetd/common/service_configuration.h"

#include "base/win/handles.h"

namespace inetd {
namespace {

win::ServiceHandle OpenOurService(DWORD access, const std::string& name = kServiceName) {
  const DWORD managerAccess = access == SERVICE_QUERY_CONFIG ? SC_MANAGER_ENUMERATE_SERVICE : SC_MANAGER_ALL_ACCESS;
  const win::ServiceHandle manager{OpenSCManagerA(nullptr, nullptr, managerAccess)};
  return win::ServiceHandle{manager ? OpenServiceA(manager, name.c_str(), access) : nullptr};
}

std::string QuotedPath(const std::string& path) {
  return path.find(' ') == path.npos || path.starts_with('"') ? path : '"' + path + '"';
}

DWORD StartType(bool automatic) { return automatic ? SERVICE_AUTO_START : SERVICE_DEMAND_START; }

bool ChangeService(DWORD startType, const char* path) {
  const win::ServiceHandle service = OpenOurService(SERVICE_CHANGE_CONFIG);
  return service && ChangeServiceConfigA(service, SERVICE_NO_CHANGE, startType, SERVICE_NO_CHANGE, path, nullptr,
                                         nullptr, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

bool InstallService(const std::string& path, bool automatic) {
  constexpr DWORD kAccess = STANDARD_RIGHTS_REQUIRED | SERVICE_QUERY_CONFIG | SERVICE_CHANGE_CONFIG |
                            SERVICE_QUERY_STATUS | SERVICE_ENUMERATE_DEPENDENTS | SERVICE_START | SERVICE_INTERROGATE;
  const win::ServiceHandle manager{OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS)};
  return manager && win::ServiceHandle{CreateServiceA(
                        manager, kServiceName, kServiceName, kAccess,
                        SERVICE_WIN32_OWN_PROCESS | SERVICE_INTERACTIVE_PROCESS, StartType(automatic),
                        SERVICE_ERROR_NORMAL, QuotedPath(path).c_str(), nullptr, nullptr, nullptr, nullptr, nullptr)};
}

bool RemoveService(const std::string& name) {
  const win::ServiceHandle service = OpenOurService(SERVICE_ALL_ACCESS, name);
  return service && DeleteService(service);
}

bool IsServiceInstalled() { return OpenOurService(SERVICE_QUERY_CONFIG); }

bool IsServiceAutomatic() {
  struct {
    QUERY_SERVICE_CONFIGA fields;
    char texts[8000];
  } configuration;
  DWORD needed = 0;
  const win::ServiceHandle service = OpenOurService(SERVICE_QUERY_CONFIG);
  return service && QueryServiceConfigA(service, &configuration.fields, sizeof configuration, &needed) &&
         configuration.fields.dwStartType == SERVICE_AUTO_START;
}

bool SetServiceAutomatic(bool automatic) { return ChangeService(StartType(automatic), nullptr); }

bool SetServicePath(const std::string& path) { return ChangeService(SERVICE_NO_CHANGE, QuotedPath(path).c_str()); }

bool StartInstalledService() {
  const win::ServiceHandle service = OpenOurService(SERVICE_START);
  return service && StartServiceA(service, 0, nullptr);
}

bool StopInstalledService() {
  SERVICE_STATUS status;
  const win::ServiceHandle service = OpenOurService(SERVICE_STOP);
  return service && ControlService(service, SERVICE_CONTROL_STOP, &status);
}

}  // namespace inetd
