// Writing the event trace, and the direction marks of the session log.
#pragma once

#include <string>
#include <string_view>

#include "terminal/common/script_hooks.h"
#include "terminal/connect/channels/channel_types.h"

namespace terminal {

enum class TraceStart { Started, NotAllowed, FileFailed };

// An empty name is asked for. After FileFailed the reason is in App().commandErrorStatus.
TraceStart BeginEventTrace(const std::string& name, OpenFlags flags);
void EndEventTrace();
void TraceEvent(TraceType type, int value);

// Asks for a trace and for a script, and writes the script that replays the trace. False when the user cancels.
bool ConvertTraceFileToScript();
// Asks for a trace and prints its report, with the support form and the session's settings first when asked.
bool PrintTraceReport(bool headerPage);
// What the user may do with a trace: convert it or print its report.
void ShowDebugDialog();

void InstallEventTrace();

}  // namespace terminal
