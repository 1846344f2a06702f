// ZYV_XPrint: X clients print text or raw bytes on the PC's Windows printers.
#pragma once

namespace xserver {

void XPrintExtensionInit();

}  // namespace xserver
