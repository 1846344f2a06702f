/*
 * Lets the user mark a rectangle on the screen with the mouse and hands its picture to the output
 * dialog. TrackSelectionRect waits for the button to go down and returns the corner from which
 * CopyGraphicsTrack then follows the drag until the button comes up. Both run their own message
 * loop under a MouseTracking, which holds the capture, the cursor and the clipping meanwhile. A
 * marked area, or a window's client area without a drag, is turned into client coordinates, copied
 * by CopyScreenArea and converted by BitmapToDib.
 */
#include "xserver/desktop/capture/copy_graphics.h"

#include "base/win/guards.h"
#include "base/win/handles.h"
#include "base/win/module.h"
#include "base/win/window.h"
#include "xserver/core/dispatch/dispatch.h"
#include "xserver/core/support/nesting.h"
#include "xserver/desktop/capture/drag_frame.h"
#include "xserver/desktop/desktop_state.h"
#include "xserver/desktop/frontend_link.h"
#include "xserver/desktop/resources/desktop_ids.h"
#include "xserver/desktop/windows/coordinates.h"
#include "xserver/gdi/color/palettes.h"
#include "xserver/gdi/device/native_regions.h"

namespace xserver {
namespace {

constexpr char kRubberBandClass[] = "ZtCopyGraphicsClass";

// It draws nothing, so that the screen shows through.
LRESULT CALLBACK CopyGraphicsWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  if (message == WM_ERASEBKGND) return TRUE;
  if (message != WM_PAINT && message != WM_SHOWWINDOW) return DefWindowProcA(hwnd, message, wParam, lParam);
  // Without this the window would stay marked for painting, and WM_PAINT would keep coming.
  ValidateRect(hwnd, nullptr);
  return 0;
}

HWND CreateCopyGraphicsWindow() {
  WNDCLASSA windowClass{};
  windowClass.style = CS_SAVEBITS | CS_BYTEALIGNWINDOW;
  windowClass.lpfnWndProc = CopyGraphicsWndProc;
  windowClass.hInstance = win::ThisModule();
  windowClass.lpszClassName = kRubberBandClass;
  // The class lasts only as long as one MouseTracking, whose destructor unregisters it.
  RegisterClassA(&windowClass);
  const BoxRec& area = Display().workArea;
  return CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kRubberBandClass, "", WS_POPUP | WS_VISIBLE, area.x1,
                         area.y1, area.Width(), area.Height(), nullptr, nullptr, win::ThisModule(), nullptr);
}

// Takes the mouse and the keyboard for a scope, with a see-through window over the work area.
class MouseTracking : win::Guard {
 public:
  explicit MouseTracking(HWND screenWindow)
      : earlierCapture_(GetCapture()),
        earlierCursor_(SetCursor(LoadCursorA(win::ThisModule(), MAKEINTRESOURCEA(IDC_PICK)))),
        window_(CreateCopyGraphicsWindow()) {
    // The members above have already noted the earlier capture and cursor, which the destructor
    // puts back.
    SetCapture(window_);
    const RECT limits = NativeRect(IntersectBoxes(BoxOf(ClientRectOnScreen(screenWindow)), Display().workArea));
    ClipCursor(&limits);
  }

  ~MouseTracking() {
    ClipCursor(nullptr);
    ReleaseCapture();
    if (earlierCapture_) SetCapture(earlierCapture_);
    SetCursor(earlierCursor_);
    // The window goes here and not with the members, because a class cannot be unregistered while
    // a window of it exists.
    window_.Reset();
    UnregisterClassA(kRubberBandClass, win::ThisModule());
  }

  // Whether the see-through window could be made; without it nothing is tracked.
  bool Ready() const { return window_ != nullptr; }

  // The position at which that message arrives; none when the user cancels.
  template <class OnMotion>
  std::optional<Offset> RunUntil(UINT awaited, OnMotion onMotion) const {
    const Nesting pump{dispatchState.messagePumpDepth};
    // GetMessageA returns 0 for WM_QUIT and -1 for an error, and either one ends the wait like a
    // cancel.
    for (MSG message; window_ && !dispatchState.Ending() && GetMessageA(&message, nullptr, 0, 0) > 0;) {
      const UINT id = message.message;
      const Offset position{message.pt.x, message.pt.y};
      const bool key = id >= WM_KEYFIRST && id <= WM_KEYLAST;
      if (id == awaited) return position;
      // The key test matters: in a mouse message wParam holds button flags, and left plus right, 1
      // + 2, equals VK_CANCEL.
      if (key && (message.wParam == VK_ESCAPE || message.wParam == VK_CANCEL)) break;
      if (id == WM_MOUSEMOVE || id == WM_NCMOUSEMOVE) {
        onMotion(position);
      } else if (!key && (id < WM_MOUSEFIRST || id > WM_MOUSELAST)) {
        // Other messages, such as paints and timers, still reach their windows. Keys and mouse
        // messages are dropped, so that nothing else reacts to them during the drag.
        DispatchMessageA(&message);
      }
    }
    return std::nullopt;
  }

 private:
  HWND earlierCapture_;
  HCURSOR earlierCursor_;
  win::OwnedWindow window_;
};

// From one corner up to the other, which it leaves out.
BoxRec BoxBetween(Offset a, Offset b) {
  // The corners may come in any order: (30, 10) and (10, 40) give the box from (10, 10) to (30,
  // 40).
  return MakeBox(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
}

// None when the drag cannot begin.
std::optional<BoxRec> DragArea(HWND screenWindow, Offset start) {
  const MouseTracking tracking{screenWindow};
  if (!tracking.Ready()) return std::nullopt;
  InitDragFrame(win::ThisModule(), 1, 1);
  // The far edges lie one past the last pixel, so the frame starts out as a single pixel.
  FrameRect drawn{start.x, start.y, start.x + 1, start.y + 1};
  DrawFrameRect(drawn);
  const auto follow = [&](Offset position) {
    const FrameRect next{std::min(start.x, position.x), std::min(start.y, position.y),
                         std::max(start.x, position.x) + 1, std::max(start.y, position.y) + 1};
    MoveFrameRect(drawn, next);
    // The next move has to know exactly which frame is on the screen in order to take it off.
    drawn = next;
  };
  const std::optional<Offset> end = tracking.RunUntil(WM_LBUTTONUP, follow);
  // Drawing the same frame again inverts it away. This must come before the copy, or the frame
  // would be in the picture.
  DrawFrameRect(drawn);
  FreeDragFrameBrush();
  // A cancel ends where it started, as does a click without a move. The box is then empty, and
  // CopyGraphicsTrack reports it as cancelled.
  return BoxBetween(start, end.value_or(start));
}

void CopyToOutputDialog(CaptureKind kind, HWND window, const BoxRec& onScreen) {
  if (auto image = CopyScreenArea(window, NativeRect(onScreen, -ClientOrigin(window))))
    frontendLink.OpenCopyOutputDialog(kind, std::move(*image));
}

}  // namespace

std::optional<Offset> TrackSelectionRect(HWND screenWindow) {
  frontendLink.CloseCaptureDialogs();
  // The temporary MouseTracking ends with this statement, so the mouse is free again when the
  // caller gets the position.
  return MouseTracking{screenWindow}.RunUntil(WM_LBUTTONDOWN, [](Offset) {});
}

void CopyGraphicsTrack(HWND screenWindow, Offset start) {
  frontendLink.CloseCaptureDialogs();
  const std::optional<BoxRec> area = DragArea(screenWindow, start);
  if (!area) return;
  if (!area->HasArea()) return ReportWarningMessage(nullptr, Message::CopyGraphicsCancelled);
  // In desktop mode the picture is made of many windows, and the screen window shows none of them.
  CopyToOutputDialog(CaptureKind::Area, ScreenWindowMode() ? screenWindow : nullptr, *area);
}

void CopyWindowClientArea(HWND window) {
  frontendLink.CloseCaptureDialogs();
  const Offset screen = Display().screenSize;
  // Parts beyond the screen are cut off. A client area from x = -20 to 300 is cut to 0 to 300,
  // which becomes 20 to 320 in client coordinates.
  CopyToOutputDialog(CaptureKind::Window, window,
                     IntersectBoxes(BoxOf(ClientRectOnScreen(window)), BoxAt(0, 0, screen.x, screen.y)));
}

std::optional<CapturedImage> CopyScreenArea(HWND window, const RECT& area) {
  const win::WaitCursor waiting;
  // An empty area still gives a picture of one pixel.
  const int width = std::max(win::Width(area), 1);
  const int height = std::max(win::Height(area), 1);
  const win::WindowDc source{window};
  // Made to match the source, because a new memory DC holds a monochrome bitmap and would give
  // another of that kind.
  win::Bitmap bitmap{CreateCompatibleBitmap(source, width, height)};
  const win::Dc memory{CreateCompatibleDC(source)};
  if (!memory) {
    ReportErrorMessage(window, Message::NoMemoryDc);
    return std::nullopt;
  }
  if (!bitmap) {
    ReportWarningMessage(window, Message::NoMemoryForCopy);
    return std::nullopt;
  }

  {
    // This scope has to close before BitmapToDib, since GetDIBits needs a bitmap that is selected
    // into no DC. Both DCs get the same palette, so that the colour indices mean the same on
    // either side.
    std::optional<RealizedPalette> sourcePalette;
    std::optional<RealizedPalette> memoryPalette;
    if (const HPALETTE palette = gdiDrawingPalette(gdiGetScreenDepth())) {
      sourcePalette.emplace(source, palette);
      memoryPalette.emplace(memory, palette);
    }
    const win::Selected inUse{memory, bitmap};
    BitBlt(memory, 0, 0, width, height, source, area.left, area.top, SRCCOPY);
  }
  return BitmapToDib(std::move(bitmap));
}

}  // namespace xserver
