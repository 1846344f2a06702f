/*
 * Turns Windows mouse messages into pointer records for the core. ForwardMouseMessage sends moves
 * through ForwardMotion to HandleMouseMotion, and button messages, after the three-button
 * emulation if it is on, to HandleMouseButton; both store their record with EnqueueInputEvent. The
 * last motion position is shared between them, to drop repeated moves and to place releases that
 * Windows never reported. In screen window mode a drag also confines the cursor until the buttons
 * are up.
 */
#include "xserver/desktop/input/mouse.h"

#include <utility>

#include "base/scope_guard.h"
#include "xserver/companions/ztctrl/window_notifications.h"
#include "xserver/core/hooks/graphics_hooks.h"
#include "xserver/core/input/sprite.h"
#include "xserver/core/settings/settings.h"
#include "xserver/desktop/clipboard/ime_paste.h"
#include "xserver/desktop/desktop_state.h"
#include "xserver/desktop/input/input_events.h"
#include "xserver/desktop/input/keyboard.h"
#include "xserver/desktop/windows/coordinates.h"
#include "xserver/gdi/cursor/cursors.h"

namespace xserver {
namespace {

struct Button {
  MouseButton button;
  // The number under which the device's button state keeps this button; it agrees with what
  // ButtonOf gives for the event.
  uint8_t physical;
  int virtualKey;
  UINT down;
  UINT up;
  UINT doubleClick;
};
constexpr Button kButtons[] = {
    {MouseButton::Left, 1, VK_LBUTTON, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK},
    {MouseButton::Middle, 2, VK_MBUTTON, WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK},
    {MouseButton::Right, 3, VK_RBUTTON, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK},
};

// The mouse may move by one pixel for each of these while the other button is awaited.
constexpr int kEmulationMillisPerPixel = 250;

ThreeButtonEmulation emulation;

// The switch and the time of the emulation, as the settings gave them last.
struct EmulationSettings {
  static constexpr int kDefaultTimeout = 250;  // milliseconds, until the settings are loaded

  bool on = false;
  int timeout = kDefaultTimeout;
};

EmulationSettings emulationSettings;
Offset lastMotion{-1, -1};
bool cursorConfined = false;

// A double click counts as a second press, as X has no message for it. Messages that are no button
// change give nothing, and ForwardMouseMessage then treats them as motion.
std::optional<ButtonChange> ChangeOf(UINT message) {
  for (const Button& button : kButtons) {
    if (message == button.down || message == button.doubleClick) return ButtonChange{button.button, true};
    if (message == button.up) return ButtonChange{button.button, false};
  }
  return std::nullopt;
}

std::vector<TimeCoord> GetMotionEvents(DeviceIntRec&, Time, Time) { return {}; }

// Windows accelerates the mouse; the server only keeps what the clients asked for.
PtrCtrl pointerAcceleration;

void PointerControlProc(DeviceIntRec&, const PtrCtrl& control) { pointerAcceleration = control; }

// A release is lost when it happens over another program's window.
void ReleaseStaleButtons() {
  const DeviceIntRec& pointer = *inputInfo.pointer;
  for (const Button& button : kButtons) {
    // While the pointer is frozen, its button state may lag behind events still waiting. The test
    // is repeated for each button because the release below is delivered at once and may change
    // that state.
    if (pointer.sync.frozen || !pointer.button->down.Test(button.physical)) continue;
    // An emulated middle button is held by the other two, so the real one reads as up and would be
    // released during the drag.
    if (button.button == MouseButton::Middle && Emulate3Buttons()) continue;
    // GetKeyState is negative while the button is held.
    if (GetKeyState(button.virtualKey) >= 0) HandleMouseButton({button.button, false}, lastMotion);
  }
}

// The awaited press stays in the queue.
bool WaitForOtherButton(HWND hwnd, MouseButton other) {
  const int timeout = Emulate3Timeout();
  // With a press at 10000 and a timeout of 250 the deadline is 10250: the other press at 10200 is
  // in time, one at 10250 is not.
  const Time deadline = static_cast<Time>(GetMessageTime()) + static_cast<Time>(timeout);
  // Whole pixels: 250 ms allow 1, 600 ms allow 2, and less than 250 ms allow none, so that any
  // movement ends the wait.
  const int radius = timeout / kEmulationMillisPerPixel;
  const Offset start = CursorPosition();
  while (true) {
    for (MSG next; PeekMessageA(&next, hwnd, WM_MOUSEMOVE, WM_MBUTTONDBLCLK, PM_NOREMOVE | PM_NOYIELD);) {
      if (next.message != WM_MOUSEMOVE)
        return ChangeOf(next.message) == ButtonChange{other, true} && MillisBetween(next.time, deadline) > 0;
      const Offset moved = CursorPosition() - start;
      if (moved.x * moved.x + moved.y * moved.y > radius * radius) return false;
      // Small moves are taken out and dropped; left in the queue, the same move would be peeked
      // again and hide the button message behind it.
      PeekMessageA(&next, hwnd, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE | PM_NOYIELD);
    }
    const int32_t left = MillisBetween(GetTickCount(), deadline);
    // Also keeps a negative rest from becoming an enormous unsigned wait below.
    if (left <= 0) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(left), QS_MOUSE | QS_POSTMESSAGE);
  }
}

// In the screen window a drag keeps the cursor inside, as the edge of a real screen would.
void ConfineWhileDragging(HWND hwnd, bool press, uint32_t flags) {
  // A press starts the confinement; it ends when the flags show no button down, so letting go of
  // one of two held buttons keeps it. ForwardMotion calls this too, so a move without buttons
  // frees the cursor when a release was lost.
  if (press) {
    cursorConfined = true;
    RenewCursorConfinement(hwnd);
  } else if (!(flags & (MK_LBUTTON | MK_MBUTTON | MK_RBUTTON)) && std::exchange(cursorConfined, false)) {
    ClipCursor(nullptr);
  }
}

// In screen window mode the root may be scrolled within the window: client point (10, 20) with a
// scroll offset of (0, 100) is root point (10, 120). Otherwise the window's client origin on the
// screen is added.
Offset RootPosition(HWND hwnd, LPARAM lParam) {
  return PointFromParam(lParam) + (ScreenWindowMode() ? ScrollOffset() : ClientOrigin(hwnd));
}

void ForwardMotion(HWND hwnd, uint32_t flags, LPARAM lParam) {
  const WindowRec* window = LookupWindowByHwnd(hwnd);
  if (window && WindowLacksOwnHwnd(*window)) return;
  const Offset position = RootPosition(hwnd, lParam);
  if (ScreenWindowMode() || !desktop.grabs.Has(GrabKind::Server)) {
    POINT screen{PointFromParam(lParam).x, PointFromParam(lParam).y};
    ClientToScreen(hwnd, &screen);
    // A true result means that the move has been dealt with, and X does not see it.
    if (ztctrl::PointerMoved(hwnd, screen)) return;
  }
  gdiSetCursor();
  if (ScreenWindowMode()) ConfineWhileDragging(hwnd, false, flags);
  HandleMouseMotion(position);
}

}  // namespace

Status PointerProc(DeviceIntRec& device, DeviceRequest request) {
  constexpr uint8_t kButtonMap[] = {1, 2, 3};
  if (request == DeviceRequest::Init)
    InitPointerDeviceStruct(device, kButtonMap, GetMotionEvents, PointerControlProc, 0);
  SwitchDevice(device, request);
  return Success;
}

void HandleMouseMotion(Offset position) {
  // Before input runs, the position is not recorded, so the first move afterwards is compared with
  // an older one.
  if (!InputRunning() || std::exchange(lastMotion, position) == position) return;
  FlushBatchedDrawing();
  // The echo of a move that the server made itself says nothing new.
  if (std::exchange(desktopState.pointerWarped, false) && position == sprite.physicalHot) return;
  EnqueueInputEvent({.kind = InputEventRecord::Pointer,
                     .code = InputEventRecord::kMotion,
                     .time = NextEventTime(),
                     .x = position.x,
                     .y = position.y});
  // Comes after the motion, so that releases made up here fall at the new position.
  ReleaseStaleButtons();
}

void HandleMouseButton(ButtonChange change, Offset position) {
  if (!InputRunning()) return;
  FlushBatchedDrawing();
  if (change.press) Translator().ClearLatches();
  using enum InputEventRecord::Kind;
  EnqueueInputEvent({.kind = change.press ? Pointer | Press : Pointer,
                     .code = static_cast<uint32_t>(change.button),
                     .time = NextEventTime(),
                     .x = position.x,
                     .y = position.y});
}

void ForwardMouseMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto flags = static_cast<uint32_t>(wParam);
  std::optional<ButtonChange> change = ChangeOf(message);
  if (!change) {
    if (Emulate3Buttons()) emulation.CorrectFlags(flags);
    ForwardMotion(hwnd, flags, lParam);
    DefWindowProcA(hwnd, message, wParam, lParam);
    return;
  }

  if (Emulate3Buttons()) {
    change = emulation.Filter(*change, flags, [hwnd](MouseButton other) { return WaitForOtherButton(hwnd, other); });
    // A change that the emulation holds back ends here, before the scope exit is set up, so
    // DefWindowProcA does not see it either.
    if (!change) return;
  }
  // Windows has its say as well, as it has on keys.
  const base::ScopeExit toWindows{[=] { DefWindowProcA(hwnd, message, wParam, lParam); }};
  ResetImePaste();
  if (ScreenWindowMode()) ConfineWhileDragging(hwnd, change->press, flags);
  // The core places a button event where it last saw the pointer, which may have been elsewhere.
  const Offset position = RootPosition(hwnd, lParam);
  if (InputRunning() && change->press && position != sprite.physicalHot) {
    // HandleMouseMotion drops a position equal to lastMotion. If the mouse last reported (100, 50)
    // and the server then moved the pointer to (0, 0), a press at (100, 50) would lose its motion
    // and land at (0, 0); setting lastMotion to the pointer's real place prevents that.
    lastMotion = sprite.physicalHot;
    HandleMouseMotion(position);
  }
  HandleMouseButton(*change, position);
}

void RenewCursorConfinement(HWND hwnd) {
  // Does nothing outside a drag, so it can be called whenever the window's area may have changed.
  // The area is measured anew on each call.
  if (!cursorConfined) return;
  const RECT area = ClientRectOnScreen(hwnd);
  ClipCursor(&area);
}

Offset GetPointerPosition() {
  return ScreenWindowMode() ? CursorPosition() - ClientOrigin(ScreenWindow()) + ScrollOffset() : CursorPosition();
}

// Gives the former value, as SetEmulate3Timeout does, so a caller can put it back.
bool SetEmulate3Buttons(bool on) { return std::exchange(emulationSettings.on, on); }

int SetEmulate3Timeout(int milliseconds) { return std::exchange(emulationSettings.timeout, milliseconds); }

bool Emulate3Buttons() { return emulationSettings.on; }

int Emulate3Timeout() { return emulationSettings.timeout; }

void LoadEmulationSettings() {
  SetEmulate3Buttons(SettingOn(Setting::Emulate3Buttons));
  SetEmulate3Timeout(ActiveSetting(Setting::Emulate3Timeout));
}

}  // namespace xserver
