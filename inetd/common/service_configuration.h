// The daemon's entry in the service control manager. After a failure GetLastError says why.
#pragma once

#include <string>

namespace inetd {

inline constexpr char kServiceName[] = "Vantorel Servers";

bool InstallService(const std::string& path, bool automatic);
bool RemoveService(const std::string& name);
bool IsServiceInstalled();
bool IsServiceAutomatic();
bool SetServiceAutomatic(bool automatic);
bool SetServicePath(const std::string& path);

bool StartInstalledService();
bool StopInstalledService();

}  // namespace inetd
