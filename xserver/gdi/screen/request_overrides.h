// What this screen adds to some of the core's requests.
#pragma once

namespace xserver {

void InstallRequestOverrides();
void RemoveRequestOverrides();

}  // namespace xserver
