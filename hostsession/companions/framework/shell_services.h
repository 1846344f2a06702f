// Operations of the core that the application shell and its document server need beside those of q7rom.h.
#pragma once

#include <windows.h>

#include "base/exported_name.h"
#include "hostsession/companions/framework/q7rom.h"

namespace q7 {

extern "C" {

// Nonzero while a command of the processor is running or waiting, so that the session is in use.
BOOL WINAPI IsProcessorActive(Processor* processor, UINT reserved1, UINT reserved2)
    SUITE_EXPORTED_AS(IsProcessorActive);
// Nonzero when Windows may end the session now: no command of the processor is running.
BOOL WINAPI MayEndSession(Processor* processor) SUITE_EXPORTED_AS(MayEndSession);
// The core's cursor over the session's window: the help cursor in context-help mode, but over an error; the wait
// cursor while the session is busy, over its client area. Nonzero when it set the cursor.
BOOL WINAPI SetSessionCursor(Instance instance, UINT hitTest, UINT mouseMessage) SUITE_EXPORTED_AS(SetSessionCursor);
// The session's window was activated or deactivated (WA_INACTIVE); leaving it ends context-help mode.
void WINAPI NoteSessionActivation(Instance instance, HWND window, UINT state) SUITE_EXPORTED_AS(NoteSessionActivation);
// The keyboard timer of the session's window (401) with the keyboard's state, 256 bytes: Escape ends context-help
// mode; while the mode lasts the timer starts again. Nonzero while it lasts.
BOOL WINAPI SessionTimer(Instance instance, const BYTE* keys) SUITE_EXPORTED_AS(SessionTimer);
// Another program of the user's desktop rebuilt what the sessions share: the session's entry in the table of
// running sessions is written again from its record and its main window.
void WINAPI UpdateSession(Instance instance) SUITE_EXPORTED_AS(UpdateSession);
// Another program changed a setting in the session's profile: the session takes the stored value of the setting
// given. Nonzero when the profile held one.
BOOL WINAPI NoteSessionSetting(Instance instance, LPARAM setting) SUITE_EXPORTED_AS(NoteSessionSetting);
// The running sessions of other processes: up to room pairs of main window and session kind; the count written.
UINT WINAPI GetInstanceWindows(HWND* windows, UINT* kinds, UINT room) SUITE_EXPORTED_AS(GetInstanceWindows);
// A folder of the core by kind: 17 is where the user's downloads go. The length, 0 when there is none or it does
// not fit.
UINT WINAPI GetCoreDirectory(UINT kind, char* buffer, UINT size) SUITE_EXPORTED_AS(GetCoreDirectory);

// The session's text buffer of kSharedTextSize bytes, in which the shell answers its components' requests; null
// without a session.
char* WINAPI GetSharedTextBuffer(Instance instance) SUITE_EXPORTED_AS(GetSharedTextBuffer);

}  // extern "C"

inline constexpr UINT kSharedTextSize = 256;

// The kinds of GetCoreDirectory.
inline constexpr UINT kDownloadDirectory = 17;

}  // namespace q7
