/*
 * Registers the window class and holds its procedure, through which the messages of all its
 * windows pass. The procedure takes the server lock, offers the message to HandleServerMessage if
 * the window speaks for the server, and otherwise, or without an answer, calls
 * ClientWindowMessage.
 */
#include "xserver/desktop/procedures/window_class.h"

#include "base/win/module.h"
#include "xserver/core/connection/client_io.h"
#include "xserver/core/dispatch/dispatch.h"
#include "xserver/core/os/select_thread.h"
#include "xserver/desktop/desktop_state.h"
#include "xserver/desktop/frontend_link.h"
#include "xserver/desktop/input/ime.h"
#include "xserver/desktop/procedures/server_messages.h"
#include "xserver/desktop/procedures/window_messages.h"
#include "xserver/desktop/resources/desktop_ids.h"
#include "xserver/desktop/windows/native_window.h"

namespace xserver {
namespace {

bool SpeaksForServer(HWND hwnd) {
  // The backdrop can be null, so it is tested before it is dereferenced.
  return hwnd == ScreenWindow() || (desktopState.backdrop && hwnd == HwndOf(*desktopState.backdrop));
}

LRESULT CALLBACK ClientWndProc(HWND hwnd, UINT id, WPARAM wParam, LPARAM lParam) noexcept {
  // These are answered before the lock is taken, so nothing that the lock guards may be touched
  // here.
  if (id == kClientsReadyMessage || id == kWakeupMessage) {
    SuspendSelectThread(id, wParam);
    return TRUE;
  }
  if (id == WM_EXITMENULOOP) ResumeSelectThread();
  const ServerLock lock;
  const WindowMessage message{hwnd, id, wParam, lParam};
  const auto handled = SpeaksForServer(hwnd) ? HandleServerMessage(message) : std::nullopt;
  const LRESULT result = handled ? *handled : ClientWindowMessage(message);
  // A modal loop of Windows may be running in place of the server's own, which would flush.
  if (dispatchState.messagePumpDepth > 0 && NewOutputPending()) FlushAllOutput();
  return result;
}

}  // namespace

bool RegisterClientWindowClass() {
  desktopState.screenWindow = frontendState.commandWindow;
  WNDCLASSA windowClass{};
  // CS_DBLCLKS makes the second press arrive as a double-click message, which StartsCopyGraphics
  // expects. CS_CLASSDC shares one device context among the windows of the class; CS_OWNDC gives
  // each its own.
  windowClass.style = CS_DBLCLKS | (SettingOn(Setting::ScreenWindowMode) ? CS_CLASSDC : CS_OWNDC);
  windowClass.lpfnWndProc = ClientWndProc;
  windowClass.hInstance = win::ThisModule();
  windowClass.hIcon = LoadIconA(win::ThisModule(), MAKEINTRESOURCEA(IDI_X_WINDOW));
  windowClass.lpszClassName = kClientClassName;
  // A class that is still registered counts as success.
  if (!RegisterClassA(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
  LoadImeFunctions();
  return true;
}

void UnregisterClientWindowClass() {
  // Windows refuses to unregister a class that still has windows, so they must be destroyed before
  // this call.
  UnloadImeFunctions();
  UnregisterClassA(kClientClassName, win::ThisModule());
}

}  // namespace xserver
