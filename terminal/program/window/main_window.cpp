/*
 * Creates the main window with what it contains, and hands its messages to the parts that deal
 * with them. OnMessage offers a message to the menus, the connection requests and the script
 * engine before looking at it itself. Sizing is shared between OnSize and the two size-move
 * messages through dragging_ and resized_, so that a whole drag leads to one FollowUserSize. On
 * WM_CLOSE the session is put away by EndSession before the window is destroyed.
 */
#include "terminal/program/window/main_window.h"

#include "base/win/module.h"
#include "terminal/common/periphery_hooks.h"
#include "terminal/common/script_hooks.h"
#include "terminal/common/settings/settings.h"
#include "terminal/connect/connection/host_line.h"
#include "terminal/connect/connection/library_requests.h"
#include "terminal/engine/window/display_window.h"
#include "terminal/input/executor.h"
#include "terminal/input/keyboard.h"
#include "terminal/program/window/closing.h"
#include "terminal/resources/frame_ids.h"
#include "terminal/services/app_windows.h"
#include "terminal/shell/frame/layout.h"
#include "terminal/shell/frame/menus.h"
#include "terminal/shell/frame/status_line.h"
#include "terminal/shell/frame/toolbars.h"

namespace terminal {

bool FrameWindow::Open() {
  Register({.hIcon = LoadIconA(win::ThisModule(), MAKEINTRESOURCEA(IDI_PROGRAM)),
            .hCursor = LoadCursorA(nullptr, IDC_ARROW),
            .hbrBackground = GetSysColorBrush(COLOR_BTNFACE),
            .lpszClassName = kMainWindowClass});
  // Without WS_VISIBLE the window stays hidden until ShowMainWindow. WS_CLIPCHILDREN keeps its
  // painting off the status line and the display.
  if (!Create({.className = kMainWindowClass, .style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN})) return false;
  SetMainWindow(Hwnd());
  CreateStatusLine(Hwnd());
  RebuildMenus();
  return CreateDisplayWindow(Hwnd()) != nullptr;
}

// Only a size the user chose is followed up. A minimized window is not laid out at all; one that
// is restored, hidden, starting or being sized by the program is laid out and no more.
void FrameWindow::OnSize(WPARAM kind) {
  const bool wasMinimized = std::exchange(minimized_, kind == SIZE_MINIMIZED);
  if (minimized_) return;
  LayoutFrame();
  if (wasMinimized || IsSizingFrame() || !IsWindowVisible(Hwnd()) || App().state.Has(AppState::Starting)) return;
  // The host is told once, when the drag is over.
  resized_ = dragging_;
  if (!dragging_) FollowUserSize();
}

LRESULT FrameWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // A result of 0 still counts as handled; only an empty optional lets the message go on.
  if (const auto result = HandleMenuMessage(message, wParam, lParam)) return *result;
  if (const auto result = HandleConnectionRequest(message, wParam, lParam)) return *result;
  if (const auto result = Scripts().EngineRequest(message, wParam, lParam)) return *result;
  switch (message) {
    case WM_CHAR:
    case WM_IME_CHAR:
      TypeCharacter(wParam);
      return 0;
    case WM_MOUSEWHEEL:
      ScrollByWheel(GET_WHEEL_DELTA_WPARAM(wParam));
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      SetTerminalFocus(message == WM_SETFOCUS);
      return 0;
    case WM_SIZE:
      OnSize(wParam);
      return 0;
    case WM_ENTERSIZEMOVE:
    case WM_EXITSIZEMOVE:
      // A drag that merely moves the window leaves resized_ false, and nothing is followed up.
      dragging_ = message == WM_ENTERSIZEMOVE;
      if (std::exchange(resized_, false)) FollowUserSize();
      return 0;
    case WM_SHOWWINDOW:
      ShowFloatingToolbars(wParam != FALSE);
      break;
    case WM_SETTINGCHANGE:
      if (wParam == SPI_SETNONCLIENTMETRICS) LayoutStatusFont();
      break;
    case WM_CONTEXTMENU:
      // From the keyboard; a click goes through the mouse map.
      if (lParam == -1) ExecuteCommandId(CommandId::MousePopupMenu);
      return 0;
    case WM_SETCURSOR:
      if (!App().state.Has(AppState::Busy) && !ConnectionIdle()) break;
      SetCursor(LoadCursorA(nullptr, IDC_WAIT));
      // TRUE stops the default handling, which would put the class's arrow back.
      return TRUE;
    case WM_PALETTECHANGED:
      // The display window's own change of palette comes back as this message, and answering it
      // would start an endless round.
      return reinterpret_cast<HWND>(wParam) != DisplayWindow() && RealizeTerminalPalette();
    case WM_QUERYNEWPALETTE:
      return RealizeTerminalPalette();
    case WM_QUERYENDSESSION:
      return MayEndSession();
    case WM_ENDSESSION:
      // wParam is FALSE when the shutdown was called off, and then the session goes on untouched.
      if (wParam) {
        EndSession();
        Scripts().FreeBasicEngine(true);
      }
      return 0;
    case WM_ACTIVATEAPP:
      if (wParam) Scripts().KeepEngineDialogOnTop();
      break;
    case WM_CLOSE:
      if (!MayClose()) return 0;
      EndSession();
      // The default handling destroys the window, which leads to WM_DESTROY below.
      break;
    case WM_DESTROY:
      Scripts().FreeBasicEngine(false);
      Scripts().FreeRecorder();
      Periphery().FreePrinterDevMode();
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return Window::OnMessage(message, wParam, lParam);
}

}  // namespace terminal
