// The server's side of the settings dialog: it opens the dialog's library, routes the dialog's messages to the
// handlers of the page that is open, and when the dialog closes starts the reset or restart that changes need.
#pragma once

#include <windows.h>

#include "xserver/companions/settings_dialog/settings_dialog_messages.h"
#include "xserver/frontend/changes/pending_changes.h"

namespace xserver {

// At `page`, or at the page last shown. Warns when the library is missing; `ns` and setting 1055 forbid it. With
// `wait` it returns when the dialog has closed.
void OpenSettingsDialog(SettingsPage page = SettingsPage::None, bool wait = false);
// For the command window: messages 1144 to 1153.
bool IsSettingsDialogMessage(UINT message);
LRESULT RelaySettingsDialogMessage(UINT message, WPARAM wParam, LPARAM lParam);

PendingChanges& SettingsChanges();
// At a reset of the server: what waited for it is in force now, and the dialog asks for no further one.
void ForgetSettingsChanges();

}  // namespace xserver
