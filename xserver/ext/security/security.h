// The SECURITY extension: trusted clients make authorizations that give the clients connecting
// with them a trust level; untrusted clients meet the checks of the access module.
#pragma once

namespace xserver {

void SecurityExtensionInit();

}  // namespace xserver
