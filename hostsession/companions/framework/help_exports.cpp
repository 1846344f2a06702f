// The exports that open the session's help.
#include <windows.h>

#include "base/nlr/help.h"
#include "base/win/module.h"
#include "hostsession/companions/framework/core_session.h"

namespace q7 {

namespace {

constexpr char kHelpFile[] = "Q7WIN.HLP";

enum class ContextHelp : UINT { Menu = HELP_CONTEXTMENU, Window = HELP_WM_HELP };

}  // namespace

extern "C" {

BOOL WINAPI ShowHelpTopic(Instance instance, UINT topic) {
  Session* session = FindSession(instance);
  if (!session) return FALSE;
  return nlr::LocateWinHelp(win::ThisModule(), session->application.mainWindow, kHelpFile, HELP_CONTEXT, topic);
}

BOOL WINAPI ShowContextHelp(Instance instance, HWND window, UINT command, const DWORD* table) {
  if (!FindSession(instance) || !window || !IsWindow(window) || !table) return FALSE;
  if (command != UINT(ContextHelp::Menu) && command != UINT(ContextHelp::Window)) return FALSE;
  return nlr::LocateWinHelp(win::ThisModule(), window, kHelpFile, command, ULONG_PTR(table));
}

}  // extern "C"

}  // namespace q7
