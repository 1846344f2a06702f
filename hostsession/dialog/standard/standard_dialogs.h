// The dialogs that the dialog client runs for its commands and callbacks.
#pragma once

#include <windows.h>

#include "hostsession/dialog/base/dialog_client.h"

namespace q7dlg {

INT_PTR RunViewSetupSettings(DialogClient& client);
INT_PTR RunAboutDialog(DialogClient& client, HWND owner);
INT_PTR RunTraceDialog(DialogClient& client, HWND owner);
// The argument block holds a prompt, a title, an output buffer and the address of its size.
INT_PTR RunPasswordBox(DialogClient& client, INT_PTR* arguments);
// Forgets the lines that the command-history combo keeps for the session.
void ForgetCommandHistory(SessionId session);

}  // namespace q7dlg
