// The way into another process. Without a display a window's pixels exist only in its own process, and so do its
// menus and the items of common controls; a message hook carries the probe there.
#pragma once

#include <windows.h>

#include "testing/agent/protocol.h"

namespace testing::agent {

// The message's wParam is the asking thread, which names the shared memory that holds the request, then the answer.
inline constexpr char kProbeMessage[] = "DesktopProbe";
inline constexpr DWORD kProbeMemorySize = 32 << 20;
inline std::string ProbeMemoryName(WPARAM thread) { return kProbeMessage + std::to_string(thread); }

// The answer is empty when the window is gone or does not respond.
Packet AskProbe(HWND window, const Packet& request);

}  // namespace testing::agent
