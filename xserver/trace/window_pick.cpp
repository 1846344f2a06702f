/*
 * Lets the user point at a window with the mouse, so that the trace can follow the client that
 * owns it. The dialog takes the mouse capture when it is activated, and a click, a cancel, or the
 * loss of the capture or activation to another window all end in Finish, which undoes the capture
 * and closes the dialog with a PickResult. A click is turned into root coordinates and a window
 * record before the trace is asked for the client. After a miss the user may try again with a
 * fresh dialog.
 */
#include "base/win/dialog.h"
#include "xserver/core/records/window.h"
#include "xserver/core/report/report.h"
#include "xserver/core/settings/settings.h"
#include "xserver/gdi/desktop_link.h"
#include "xserver/gdi/windows/hwnd_map.h"
#include "xserver/trace/recorder/trace_recorder.h"
#include "xserver/trace/resources/trace_dialog_ids.h"
#include "xserver/trace/store_dialog.h"
#include "xserver/trace/trace_dialogs.h"

namespace xserver::trace {
namespace {

constexpr int kPickCursor = 750;  // of the program's own resources

class WindowPickDialog final : public StoreDialog {
 public:
  explicit WindowPickDialog(HINSTANCE instance) : StoreDialog(instance, IDD_WINDOW_PICK, StoreDialogKind::WindowPick) {}

 private:
  void OnInit() override { PassMessagesToStore(); }

  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE && !captured_) Capture();
        if (LOWORD(wParam) == WA_INACTIVE && captured_ && LostTo(reinterpret_cast<HWND>(lParam)))
          Finish(PickResult::Missed);
        return std::nullopt;
      case WM_CAPTURECHANGED:
        // ReleaseCapture in Finish sends this message too; captured_ is false by then, so the
        // dialog is not ended twice.
        if (captured_ && reinterpret_cast<HWND>(lParam) != Hwnd() && LostTo(reinterpret_cast<HWND>(lParam)))
          Finish(PickResult::Missed);
        return std::nullopt;
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
      case WM_MBUTTONDOWN:
        Click(lParam);
        return 0;
      default:
        return std::nullopt;
    }
  }

  // The capture or the activation went to another window: one of this program's, or, when the handle is null, the
  // window of another program that is in front now.
  static bool LostTo(HWND window) {
    if (window) return true;
    const HWND front = GetForegroundWindow();
    DWORD process = 0;
    if (front) GetWindowThreadProcessId(front, &process);
    return front && process != GetCurrentProcessId();
  }

  void OnCommand(int id, int) override {
    if (id == IDC_END_PICKING) Finish(PickResult::GaveUp);
  }
  void OnCancel() override { Finish(PickResult::GaveUp); }

  void Capture() {
    // Set once per dialog: a second activation would otherwise store the pick cursor as the
    // earlier one.
    captured_ = true;
    SetCapture(Hwnd());
    HCURSOR pick = LoadCursorA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kPickCursor));
    earlierCursor_ = SetCursor(pick ? pick : LoadCursorA(nullptr, IDC_CROSS));
  }

  void Finish(PickResult result) {
    if (captured_) {
      captured_ = false;
      ReleaseCapture();
      SetCursor(earlierCursor_);
    }
    End(static_cast<INT_PTR>(result));
  }

  void Click(LPARAM lParam) {
    // Under capture, a click left of or above the dialog has negative coordinates: -5 arrives as
    // 65531, and the cast to short restores it.
    POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    ClientToScreen(Hwnd(), &point);
    RECT button{};
    GetWindowRect(Item(IDC_END_PICKING), &button);
    // The capture sends clicks on the button to the dialog instead, so the button is recognised by
    // its rectangle.
    if (PtInRect(&button, point)) return Finish(PickResult::GaveUp);
    const HWND under = WindowFromPoint(point);
    const WindowRec* picked = LookupWindowByHwnd(under);
    if (!picked) return Finish(PickResult::Missed);
    const Offset root = RootPoint(point);
    Finish(TraceClientOfWindowAt(root.x, root.y, picked->id) ? PickResult::Picked : PickResult::Missed);
  }

  // Inside the screen window the root is seen from its scroll position; on the desktop the two are one.
  static Offset RootPoint(POINT onScreen) {
    if (!desktopState.screenWindowMode) return {onScreen.x, onScreen.y};
    // A click at (10, 20) in the screen window, scrolled by (100, 0), is root point (110, 20).
    ScreenToClient(desktopState.screenWindow, &onScreen);
    return Offset{onScreen.x, onScreen.y} + desktopState.ScrollPosition();
  }

  bool captured_ = false;
  HCURSOR earlierCursor_ = nullptr;
};

}  // namespace

bool RunWindowPickDialog(HINSTANCE instance, HWND owner) {
  for (;;) {
    WindowPickDialog dialog{instance};
    const auto result = PickResult{dialog.RunModal(owner)};
    if (result == PickResult::Picked) return true;
    if (result != PickResult::Missed || !AskYesNoMessage(owner, Message::AskPickAgain)) return false;
  }
}

}  // namespace xserver::trace
