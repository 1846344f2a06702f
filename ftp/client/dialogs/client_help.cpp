/*
 * Opens help topics, and runs a small modal message loop that waits for a click and shows the help
 * for what was clicked. WhatsThisMode takes the capture, PickWindow turns the click into the
 * innermost window at that point, and HelpIdOf looks up that window, then its parents, in the
 * caller's table.
 */
#include "ftp/client/dialogs/client_help.h"

#include "base/nlr/help.h"
#include "base/win/module.h"

namespace ftp {
namespace {

constexpr char kHelpFile[] = "vftpc.hlp";

// The window clicked, or none when the mode ended otherwise.
HWND PickWindow(HWND frame) {
  for (MSG message; GetMessageA(&message, nullptr, 0, 0) > 0;) {
    switch (message.message) {
      case WM_SETCURSOR:
      case WM_MOUSEMOVE:
        SetCursor(LoadCursorA(nullptr, IDC_HELP));
        continue;
      case WM_KEYDOWN:
        if (message.wParam == VK_ESCAPE) return nullptr;
        continue;
      case WM_KEYUP:
      case WM_CHAR:
      case WM_SYSKEYDOWN:
      case WM_SYSKEYUP:
        continue;
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
      case WM_MBUTTONDOWN: {
        POINT at{};
        GetCursorPos(&at);
        RECT area{};
        GetWindowRect(frame, &area);
        if (!PtInRect(&area, at)) return nullptr;
        HWND target = WindowFromPoint(at);
        // Goes down one level per round, since ChildWindowFromPointEx looks at direct children
        // only. It gives back the parent itself when no child is there, which ends the loop.
        for (HWND child = target; child;) {
          POINT inside = at;
          ScreenToClient(child, &inside);
          target = child;
          child = ChildWindowFromPointEx(child, inside, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
          if (child == target) break;
        }
        return target;
      }
    }
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  // GetMessage has taken WM_QUIT off the queue; posting it again lets the outer loop end too.
  PostQuitMessage(0);
  return nullptr;
}

}  // namespace

bool CClientHelp::HelpTopics(HWND window, UINT command, ULONG_PTR data) {
  return nlr::LocateWinHelp(win::ThisModule(), window, kHelpFile, command, data);
}

DWORD CClientHelp::HelpIdOf(HWND key, const std::vector<HelpEntry>& table) {
  for (const HelpEntry& entry : table) {
    if (!entry.window) break;
    if (entry.window == key) return entry.helpId;
  }
  return 0;
}

bool CClientHelp::WhatsThisMode(HWND frame, const std::vector<HelpEntry>& table) {
  SetCapture(frame);
  const HCURSOR earlier = SetCursor(LoadCursorA(nullptr, IDC_HELP));
  const HWND target = PickWindow(frame);
  SetCursor(earlier);
  ReleaseCapture();
  // A click on a control inside a pane finds the pane's entry this way. An id of 0 counts as no
  // entry.
  for (HWND window = target; window; window = GetParent(window))
    if (const DWORD id = HelpIdOf(window, table)) {
      nlr::LocateWinHelp(win::ThisModule(), frame, kHelpFile, HELP_CONTEXTPOPUP, id);
      return true;
    }
  return false;
}

}  // namespace ftp
