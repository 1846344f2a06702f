// The BASIC server's script command: it runs a script file in the BASIC engine library that comes with the terminal,
// and the script reaches the session through the internal automation object, which it names "Application".
#pragma once

#include <windows.h>

#include <oaidl.h>

namespace hostsession::components {

// Serves the session's script command from now on. The automation object is the server's; it stays while the
// service does.
void StartScriptService(DWORD instance, HWND mainWindow, IDispatch* automation);
void EndScriptService();
// The running script, when there is one, ends at its next statement.
void StopRunningScript();

}  // namespace hostsession::components
