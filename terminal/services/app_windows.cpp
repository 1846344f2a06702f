#include "terminal/services/app_windows.h"

#include <vector>

#include "terminal/common/app_state.h"
#include "terminal/companions/usek6x/progress_window.h"

namespace terminal {
namespace {

struct ModelessWindow {
  HWND window;
  MessageFilter filter;
};

struct AppWindows {
  HWND main = nullptr;
  HWND standIn = nullptr;
  std::vector<ModelessWindow> modeless;
} windows;

}  // namespace

HWND MainWindow() { return windows.main; }

void SetMainWindow(HWND window) { windows.main = window; }

HWND GetTopLevelWindow(bool bringToFront) {
  if (!windows.main || !App().mode.Has(AppMode::Embedded)) return windows.main;
  // The last of the main window's parents below the desktop.
  const HWND top = GetAncestor(windows.main, GA_ROOT);
  if (top && bringToFront) SetForegroundWindow(top);
  return top;
}

HWND DialogOwner() {
  if (windows.standIn) return windows.standIn;
  const HWND active = GetActiveWindow();
  if (active) return active;
  const HWND top = GetTopLevelWindow();
  const HWND popup = top ? GetLastActivePopup(top) : nullptr;
  return IsWindowVisible(popup) ? popup : top;
}

base::ScopedValue<HWND> UseDialogOwner(HWND standIn) { return {windows.standIn, standIn}; }

void AddModelessWindow(HWND window, MessageFilter filter) {
  std::erase_if(windows.modeless, [](const ModelessWindow& entry) { return !IsWindow(entry.window); });
  windows.modeless.push_back({window, filter});
}

bool FilterModelessMessage(MSG& message) {
  if (const HWND progress = usek::ProgressWindow::Active(); progress && IsDialogMessageA(progress, &message))
    return true;
  for (const ModelessWindow entry : windows.modeless) {
    if (entry.window != message.hwnd && !IsChild(entry.window, message.hwnd)) continue;
    return entry.filter ? entry.filter(entry.window, message) : IsDialogMessageA(entry.window, &message) != FALSE;
  }
  return false;
}

// A window that leaves its update region valid would be offered WM_PAINT for ever, hence the bound.
void FlushPaintMessages() {
  constexpr int kMostPaints = 64;
  MSG message;
  for (int n = 0; n < kMostPaints && PeekMessageA(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE); ++n)
    DispatchMessageA(&message);
}

BusyCursor::BusyCursor() {
  busy_.emplace(App().state, AppState::Busy);
  SetCursor(LoadCursorA(nullptr, IDC_WAIT));
}

// Putting the pointer where it is has the window under it choose its cursor, now that the program is not busy.
BusyCursor::~BusyCursor() {
  busy_.reset();
  POINT where{};
  if (GetCursorPos(&where)) SetCursorPos(where.x, where.y);
}

}  // namespace terminal
