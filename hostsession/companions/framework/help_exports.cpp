// The exports that open the session's help: its help window for a topic, and the pop-up of a dialog's control.
#include <windows.h>

#include "hostsession/companions/framework/core_session.h"
#include "hostsession/companions/framework/help_window.h"

namespace q7 {

namespace {

enum class ContextHelp : UINT { Menu = HELP_CONTEXTMENU, Window = HELP_WM_HELP };
// A help id that tells that the control has no help.
constexpr DWORD kNoHelp = DWORD(-1);
constexpr UINT kWhatsThis = 1;
constexpr char kWhatsThisText[] = "&What's This?";

// The help id of a control in a table of (control id, help id) pairs that ends with a zero control id.
DWORD HelpIdOf(HWND control, const DWORD* table) {
  const DWORD id = DWORD(GetDlgCtrlID(control));
  for (const DWORD* pair = table; pair[0] != 0; pair += 2) {
    if (pair[0] == id) return pair[1];
  }
  return kNoHelp;
}

}  // namespace

extern "C" {

BOOL WINAPI ShowHelpTopic(Instance instance, UINT topic) {
  Session* session = FindSession(instance);
  if (!session) return FALSE;
  return ShowHelpWindow(session->application.mainWindow, topic) != nullptr;
}

BOOL WINAPI ShowContextHelp(Instance instance, HWND window, UINT command, const DWORD* table) {
  if (!FindSession(instance) || !window || !IsWindow(window) || !table) return FALSE;
  if (command != UINT(ContextHelp::Menu) && command != UINT(ContextHelp::Window)) return FALSE;
  const DWORD id = HelpIdOf(window, table);
  const HelpTopic* topic = id == kNoHelp ? nullptr : SessionHelp().Find(id);
  if (!topic) return FALSE;
  if (command == UINT(ContextHelp::Menu)) {
    // A right click first offers the question, at the pointer.
    HMENU menu = CreatePopupMenu();
    AppendMenuA(menu, MF_STRING, kWhatsThis, kWhatsThisText);
    POINT at{};
    GetCursorPos(&at);
    const UINT chosen =
        UINT(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x, at.y, 0, window, nullptr));
    DestroyMenu(menu);
    if (chosen != kWhatsThis) return FALSE;
  }
  return ShowHelpPopup(window, *topic);
}

}  // extern "C"

}  // namespace q7
