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

// Asks for a trace and for a script, and writes the script that replays the trace. False when no trace was opened.
bool ConvertTraceFileToScript();
// What the report of a trace holds: the support form and the session's settings first, the events one by one, the
// time of each run of events, and a form feed at its end.
struct ReportChoice {
  bool headerPage = false;
  bool eventDetail = true;
  bool timeStamps = true;
  bool formFeedAtEnd = true;
};
// Asks for a trace and prints its report. False when the user cancels.
bool PrintTraceReport(const ReportChoice& choice);
// What the user may do with a trace: convert it or print its report.
void ShowDebugDialog();

void InstallEventTrace();

}  // namespace terminal
