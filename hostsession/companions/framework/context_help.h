// The session's context-help mode (setting 344): while it is on, a click on a part of the session's window shows the
// help of that part instead of acting. The core shows the help cursor meanwhile and ends the mode when the user
// presses Escape or leaves the window; it watches the keys through the shell's keyboard timer.
#pragma once

#include <windows.h>

#include "hostsession/companions/framework/core_session.h"

namespace q7 {

// The timer that the shell's window hands back to SessionTimer.
inline constexpr UINT_PTR kKeyboardTimer = 401;
inline constexpr UINT kKeyboardTimerPeriod = 100;

// The mode's setting changed: on, the keyboard timer starts on the session's window.
void ContextHelpChanged(Session& session);
bool ContextHelpOn(const Session& session);

}  // namespace q7
