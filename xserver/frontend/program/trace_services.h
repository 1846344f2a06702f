// Gives the protocol trace the settings library's services and the front end's progress dialog.
#pragma once

namespace xserver {

void InstallTraceServices();

}  // namespace xserver
