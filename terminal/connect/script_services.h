// Small services for scripts: deadlines, values as text, and the terminal's window.
#pragma once

#include <cstdint>
#include <string>

#include "terminal/common/text.h"
#include "terminal/common/ticks.h"

namespace terminal {

// With `timeOfDay` the milliseconds count from midnight, and the deadline is that time's next occurrence.
int64_t TickDeadline(int64_t milliseconds, bool timeOfDay = false);
inline bool TickDeadlinePassed(int64_t tick) { return CurrentTick() >= tick; }

inline std::string CurrentDateText() { return FormatDate(); }
inline std::string CurrentTimeText() { return FormatTime(); }
// Since the current connection started; before the first connection, since the program started.
std::string ElapsedSecondsText();
// Called whenever the connection's state may have changed: a new port restarts the count of seconds.
void NoteConnectionState();
std::string OemCodePageText();
std::string WindowHandleText();

void ShowTerminalWindow();
// Minimises the program's windows and, given a title, activates the top-level window that has it.
void MinimiseAndActivate(const std::string& title);

}  // namespace terminal
