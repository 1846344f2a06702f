// What the framework asks about the platform.
#include "hostsession/companions/framework/core_ids.h"
#include "hostsession/companions/framework/misc/q7misc.h"

namespace q7 {

extern "C" {

void WINAPI MiscNoteDrawing() {}

// The framework always draws its own three-dimensional look; it never needs the 3-D controls library.
BOOL WINAPI MiscIsNewLook() { return TRUE; }

UINT WINAPI MiscPlatformKind() {
  OSVERSIONINFOA version{sizeof version};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  const BOOL known = GetVersionExA(&version);
#pragma GCC diagnostic pop
  if (known && version.dwPlatformId != VER_PLATFORM_WIN32_NT) return UINT(PlatformKind::Windows95);
  return UINT(PlatformKind::WindowsNt);
}

UINT WINAPI MiscCursorHeight() { return UINT(GetSystemMetrics(SM_CYCURSOR)); }

UINT WINAPI MiscProcessorLevel() {
  SYSTEM_INFO info{};
  GetSystemInfo(&info);
  return info.wProcessorLevel;
}

}  // extern "C"

}  // namespace q7
