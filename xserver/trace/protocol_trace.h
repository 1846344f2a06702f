// The protocol trace as the program sees it: installing the recorder, the trace dialog that starts and stops traces,
// converts them and starts the replay program, and the file that a trace writes.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "xserver/trace/recorder/trace_recorder.h"

namespace xserver::trace {

// Once, before the first server generation.
void InstallProtocolTrace();
// Opens the trace dialog, or brings it to the front; nothing when the trace is switched off.
void ShowTraceDialog(HWND owner, HINSTANCE instance);

// Starts a trace into the file; logs 4102 when the file cannot be made.
bool StartProtocolTrace(const std::string& path, TraceStartFlags flags);

// The numbered support texts of the program (1 product version, 2 system, 3 build, 4 processor, 5-19 others).
// The program may replace it.
inline std::function<std::string(int fact)> supportInfo;

}  // namespace xserver::trace
