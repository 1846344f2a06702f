// The daemon as a Windows NT service.
#pragma once

namespace inetd {

// Returns when the service has stopped, or at once when the service control manager did not start this process.
void RunAsService();

}  // namespace inetd
