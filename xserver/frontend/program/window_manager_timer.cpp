#include "xserver/frontend/program/window_manager_timer.h"

#include <windows.h>

#include <utility>

#include "xserver/core/hooks/frontend_hooks.h"
#include "xserver/core/scheduler/work_queue.h"
#include "xserver/desktop/desktop_state.h"
#include "xserver/frontend/program/local_window_manager.h"
#include "xserver/gdi/desktop_link.h"

namespace xserver {
namespace {

constexpr UINT kDelayMillis = 1000;
constexpr UINT_PTR kTimerBase = 0xEF69;

struct WindowManagerTimer {
  HWND window = nullptr;
  UINT_PTR id = 0;
};

WindowManagerTimer timer;

// Tells this server's timer apart from those of another instance of the program in the same process space.
UINT_PTR TimerId() {
  const auto instance = reinterpret_cast<UINT_PTR>(GetModuleHandleA(nullptr));
  return kTimerBase | ((instance & 0xFF) << 16);
}

void CALLBACK TimerFired(HWND, UINT, UINT_PTR, DWORD) {
  KillTimer(timer.window, std::exchange(timer.id, 0));
  timer.window = nullptr;
  // A window manager that connected meanwhile keeps the root.
  if (!XWindowManagerRuns()) StartLocalWindowManager();
}

}  // namespace

bool StartWindowManagerTimer() {
  if (timer.id) return true;
  const HWND window = desktopState.screenWindow;
  timer.id = SetTimer(window, TimerId(), kDelayMillis, &TimerFired);
  if (timer.id) timer.window = window;
  return timer.id != 0;
}

void InstallWindowManagerTimer() {
  // A timer of a window can be set only by the window's thread, and the select thread accepts the clients.
  frontendHooks.StartWindowManagerTimer = [] {
    if (OnSelectThread())
      QueueMainThreadWork([] { StartWindowManagerTimer(); });
    else
      StartWindowManagerTimer();
  };
}

}  // namespace xserver
