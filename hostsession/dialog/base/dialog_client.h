// The dialog client of one framework session: the library's commands and callbacks in the core, the shared drawing
// objects, the dialog fonts, and the small prompt dialogs of the session.
#pragma once

#include <windows.h>

#include "hostsession/companions/framework/q7rom.h"
#include "hostsession/dialog/base/messages.h"

namespace q7dlg {

struct DialogClient {
  HFONT boldFont = nullptr;
  HFONT lightFont = nullptr;
  SessionId session = 0;
  HWND owner = nullptr;
  q7::Application* application = nullptr;
  q7::Processor* processor = nullptr;
};

// The client that getDialogClient answers for the session, or null.
DialogClient* ClientOf(SessionId session);
// The one session of the process that getDialogClient serves; 0 when there is none.
SessionId ServedSession();
// Whether the client was made by newVDIALOGCLIENT and not yet deleted.
bool IsLiveClient(const DialogClient* client);
// What the file dialogs remember for a client; forgotten when the client is deleted.
void ForgetFileDialogMemory(const DialogClient* client);
// What the View Setup dialog remembers for a client (its display mode and row); forgotten when the client is deleted,
// so that a later client made at the same address starts afresh.
void ForgetViewSetupMemory(const DialogClient* client);
// The light or bold dialog font of the client whose session a control's parent names; null when there is none.
HFONT DialogFontOf(HWND control, bool light);
// The item height of the library's lists and combo boxes, as the TESTFONT dialog measured it; 0 before that.
int StandardItemHeight();
// The code page of the user's language, or 0 when the table has none for it.
UINT UserLanguageCodePage();

}  // namespace q7dlg

extern "C" {
// VDIALOGCLIENT is the client as sibling components know it.
using VDIALOGCLIENT = q7dlg::DialogClient;
}
