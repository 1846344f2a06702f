/*
 * Handles the messages of a single X window and decides which of them Windows also gets.
 * ClientWindowMessage looks up the X window, lets Windows deal with most messages of a minimized
 * one, takes out the mouse messages and then switches on the rest. A case that breaks goes on to
 * DefWindowProc at the end; a case that returns keeps the message from it or has called it
 * already. The lookup may find no X window, so cases that need one test for it, and
 * HandleForXWindow is called only with one.
 */
#include "xserver/desktop/procedures/window_messages.h"

#include <windows.h>

// After windows.h, which it needs.
#include <ime.h>

#include "base/win/window.h"
#include "xserver/companions/ztctrl/window_notifications.h"
#include "xserver/core/dispatch/dispatch.h"
#include "xserver/core/properties/properties.h"
#include "xserver/core/protocol/predefined_atoms.h"
#include "xserver/core/support/nesting.h"
#include "xserver/core/windows/mapping.h"
#include "xserver/desktop/capture/copy_graphics.h"
#include "xserver/desktop/desktop_state.h"
#include "xserver/desktop/frontend_link.h"
#include "xserver/desktop/input/ime.h"
#include "xserver/desktop/input/key_messages.h"
#include "xserver/desktop/input/mouse.h"
#include "xserver/desktop/manager/client_events.h"
#include "xserver/desktop/manager/hints.h"
#include "xserver/desktop/manager/size_limits.h"
#include "xserver/desktop/private_messages.h"
#include "xserver/desktop/procedures/activation.h"
#include "xserver/desktop/windows/coordinates.h"
#include "xserver/desktop/windows/position_changes.h"
#include "xserver/desktop/windows/styles.h"
#include "xserver/desktop/windows/visibility.h"
#include "xserver/gdi/color/foreground_palette.h"
#include "xserver/gdi/cursor/cursors.h"

namespace xserver {
namespace {

// The range runs from 0x200 to 0x209, so it takes in the three buttons but not the wheel, 0x20A,
// which goes on to Windows.
bool IsMouseMessage(UINT id) { return id >= WM_MOUSEMOVE && id <= WM_MBUTTONDBLCLK; }

// Lists what still gets full handling while the window is minimized. Mouse messages are among it
// only while a window holds the capture.
bool ConcernsMinimizedWindow(UINT id) {
  switch (id) {
    case WM_ACTIVATE:
    case WM_ACTIVATEAPP:
    case WM_CLOSE:
    case WM_WINDOWPOSCHANGING:
    case WM_SYSCOMMAND:
    case WM_INITMENUPOPUP:
      return true;
    default:
      return IsMouseMessage(id) && desktop.captureWindow;
  }
}

void OnClose(HWND hwnd, WindowRec& window) {
  gdiPaletteActivate(hwnd, nullptr);
  // Closing this window of a login session ends the session.
  const bool endsSession = IsScreenSized(window) && TextOfProperty(FindProperty(window, XA_WM_NAME)) == "login_shell";
  {
    // What the client does about it comes from Windows, and is not carried back.
    const Nesting closing{desktop.win32Change};
    CloseTopLevel(window);
  }
  if (endsSession) RaiseDispatchException(DispatchException::Reset);
  // The client may have destroyed the window or kept it open, so the handle is tested again. The
  // window record must not be used after CloseTopLevel.
  if (IsWindow(hwnd)) gdiActivateApp(hwnd);
}

// The order matters: the server's own menu commands come first, then the suppressed Alt menu, and
// only then minimizing and restoring. Other commands go straight to Windows.
LRESULT OnSystemCommand(const WindowMessage& message, WindowRec* window) {
  if (frontendLink.HandleServerMenuCommand(message.hwnd, message.id, message.wParam, message.lParam)) return 0;
  const UINT command = message.SystemCommand();
  // Windows sends SC_KEYMENU when Alt is tapped; swallowing it keeps the menu from opening.
  if (command == SC_KEYMENU && TakeMenuSuppression()) return 0;
  if (!window || (command != SC_MINIMIZE && command != SC_RESTORE)) return message.ToWindows();

  const WindowState request = command == SC_MINIMIZE ? WindowState::MinimizeRequested : WindowState::RestoreRequested;
  // A restore from the maximized state leaves the palette alone, since that window is not iconic.
  if (command == SC_MINIMIZE || IsIconic(message.hwnd)) gdiPaletteActivate(message.hwnd, nullptr);
  // Set before DefWindowProc runs, because it changes the window within the call, and the position
  // messages sent meanwhile need to find the request.
  PrivateOf(*window).state.Set(request);
  if (command == SC_MINIMIZE && !TextOfProperty(FindToplevelProperty(XA_WM_ICON_NAME, *window)).empty())
    UpdateTitleAndKind(*window);
  // Messages nested in this call may destroy the window. That is why the record is looked up again
  // by its handle afterwards instead of using the old pointer.
  const LRESULT result = message.ToWindows();
  // The command may have had no effect.
  if (const WindowRec* after = LookupWindowByHwnd(message.hwnd)) PrivateOf(*after).state.Clear(request);
  return result;
}

// Alt with a click copies graphics, if the settings say so.
bool StartsCopyGraphics(const WindowMessage& message) {
  const bool left = message.id == WM_LBUTTONDOWN || message.id == WM_LBUTTONDBLCLK;
  if (!left && message.id != WM_RBUTTONDOWN && message.id != WM_RBUTTONDBLCLK) return false;
  // Asked ahead of the settings, so that this click uses up the mark whatever they say. Otherwise
  // a later click could be taken for the activating one.
  if (left && TakeActivationClick()) return false;
  // GetKeyState is negative while the key is down, so a value of 0 or more means Alt is up. An Alt
  // that X holds does not count.
  if (!SettingOn(Setting::AltClickCopiesGraphics) || AltHeldInX() || GetKeyState(VK_MENU) >= 0) return false;
  if (left) {
    CopyGraphicsTrack(ScreenWindow(), CursorPosition());
  } else {
    CopyWindowClientArea(message.hwnd);
  }
  return true;
}

void OnNonClientClick(WindowRec* window) {
  // The answer is not needed. The call only uses up the mark, so that the next click inside the
  // window is not taken for the one that activated it.
  TakeActivationClick();
  // The end of an earlier loop was missed.
  if (std::exchange(windowManagement.moveSizeDepth, 0) > 0) EndMoveLoop(window);
}

LRESULT AfterActivation(const WindowMessage& message, bool active) {
  // Windows comes first: for WM_ACTIVATE, DefWindowProc gives the window the focus, and ztctrl
  // hears of the activation after that.
  const LRESULT result = message.ToWindows();
  if (active) {
    const Nesting changing{desktop.serverChange};
    ztctrl::WindowActivated(message.hwnd);
  }
  return result;
}

LRESULT OnQueryNewPalette(HWND hwnd) {
  if (!PaletteWindow() && WindowsManages() && OnWindows95()) SetForegroundWindow(hwnd);
  return gdiQueryNewPalette(hwnd, IsIconic(hwnd));
}

// None for a message that goes on to Windows.
std::optional<LRESULT> HandleForXWindow(const WindowMessage& message, WindowRec& window) {
  switch (message.id) {
    case WM_PAINT:
      // Leaving the message to Windows matters, as DefWindowProc validates the update region. If
      // nobody did, WM_PAINT would keep coming.
      if (imeComposing || !window.viewable) break;
      PaintFromUpdateRegion(window);
      return 0;
    case WM_CLOSE:
      OnClose(message.hwnd, window);
      return 0;
    case WM_WINDOWPOSCHANGED:
      HandleWindowPosChanged(window, *win::FromParam<WINDOWPOS>(message.lParam));
      // Not a return, since DefWindowProc sends WM_SIZE and WM_MOVE from this message.
      break;
    case WM_ENTERSIZEMOVE:
      if (!ScreenWindowMode()) BeginMoveLoop();
      return 0;
    case WM_EXITSIZEMOVE:
      if (!ScreenWindowMode()) EndMoveLoop(&window);
      return 0;
    case kDeferredMapMessage:
      MapWindow(window, ServerClient());
      return TRUE;
  }
  return std::nullopt;
}

}  // namespace

LRESULT ClientWindowMessage(const WindowMessage& message) {
  const auto [hwnd, id, wParam, lParam] = message;
  WindowRec* window = LookupWindowByHwndNoCheck(hwnd);
  // Both X and Windows must hold the window to be minimized. While only one of them does, in the
  // middle of a change, the full handling below applies. The root, which has no parent, is exempt.
  if (window && window->parent && !ConcernsMinimizedWindow(id) && HasState(*window, WindowState::Iconic) &&
      IsIconic(hwnd)) {
    // TRUE lets Windows open the minimized window.
    return id == WM_QUERYOPEN ? TRUE : message.ToWindows();
  }
  if (IsMouseMessage(id)) {
    if (!StartsCopyGraphics(message)) ForwardMouseMessage(hwnd, id, wParam, lParam);
    return 0;
  }

  switch (id) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
      return HandleKeyMessage(hwnd, id, wParam, lParam);
    case WM_IME_STARTCOMPOSITION:
    case WM_IME_ENDCOMPOSITION:
    case WM_IME_COMPOSITION:
    case WM_IME_REPORT:
    case WM_IME_SETCONTEXT:
      return HandleImeMessage(hwnd, id, wParam, lParam);
    case WM_ACTIVATEAPP:
      OnApplicationActivation(hwnd, wParam != FALSE);
      break;
    case WM_ACTIVATE:
      OnActivation(hwnd, wParam, lParam);
      return AfterActivation(message, LOWORD(wParam) != WA_INACTIVE);
    case WM_NCACTIVATE:
      // When Windows does not manage the windows, a frame turning active is treated like
      // WM_ACTIVATE. A frame turning inactive is left to Windows.
      if (!wParam || WindowsManages()) break;
      OnActivation(hwnd, WA_ACTIVE, 0);
      return AfterActivation(message, true);
    case WM_MOUSEACTIVATE:
      if (const auto answer = window ? OnMouseActivation(*window) : std::nullopt) return *answer;
      break;
    case WM_SETFOCUS:
      SetImeConversionWindow(hwnd);
      gdiActivateApp(hwnd);
      break;
    case WM_DESTROY:
      // A window inside another program's window may go with that window, unasked.
      if (window && window->windowMode == WindowMode::Foreign && hwnd == PaletteWindow())
        serverPalettes.window = nullptr;
      return 0;
    case WM_ERASEBKGND:
      return TRUE;  // X paints the backgrounds
    case WM_GETMINMAXINFO:
      FillSizeLimits(window, *win::FromParam<MINMAXINFO>(lParam));
      return 0;
    case WM_WINDOWPOSCHANGING:
      BeforeWindowPosChange(window, *win::FromParam<WINDOWPOS>(lParam));
      // DefWindowProc still has to see the changed structure: for a window that can be sized it
      // asks for the limits with WM_GETMINMAXINFO and applies them.
      break;
    case WM_SETCURSOR:
      // Over the frame Windows shows its own sizing and arrow cursors.
      if (LOWORD(lParam) != HTCLIENT) break;
      gdiSetCursor();
      // TRUE ends the matter; DefWindowProc might set another cursor.
      return TRUE;
    case WM_NCMOUSEMOVE:
      if (ztctrl::PointerMoved(hwnd, {PointFromParam(lParam).x, PointFromParam(lParam).y})) return 0;
      break;
    case WM_NCLBUTTONDOWN:
      OnNonClientClick(window);
      break;
    case WM_SYSCOMMAND:
      return OnSystemCommand(message, window);
    case WM_INITMENUPOPUP:
      // For the screen window and the backdrop, UpdateSizingItems has already been at this menu.
      UpdateServerMenuItems(hwnd, reinterpret_cast<HMENU>(wParam));
      return 0;
    case WM_QUERYNEWPALETTE:
      return OnQueryNewPalette(hwnd);
    case WM_PALETTECHANGED:
      // wParam names the window that changed the palette. Both handles are passed because a window
      // that realizes its palette in answer to its own change can start an endless exchange.
      return gdiPaletteChanged(reinterpret_cast<HWND>(wParam), hwnd);
    default:
      if (const auto result = window ? HandleForXWindow(message, *window) : std::nullopt) return *result;
  }
  return message.ToWindows();
}

}  // namespace xserver
