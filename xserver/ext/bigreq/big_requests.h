// BIG-REQUESTS: lets a client send requests of more than 65535 units. The core reads them.
#pragma once

namespace xserver {

void BigReqExtensionInit();

}  // namespace xserver
