// XTEST 2.1: input that a client makes up, delivered as if it came from the keyboard or the pointer.
#pragma once

namespace xserver {

void XTestExtensionInit();

}  // namespace xserver
