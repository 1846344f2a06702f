/*
 * Implements the screen's cursor procedures with Windows cursors. Realising a cursor stores a
 * handle in its private record, displaying it makes that handle the current one, and gdiSetCursor
 * passes the current one to Windows. InstallCursorProcedures starts this state afresh, so it has
 * to run before the screen's first cursor is realised. Moving the pointer is separate from that:
 * it may first scroll the screen window, and it can report the motion to the pointer device
 * itself.
 */
#include "xserver/gdi/cursor/cursors.h"

#include "xserver/core/input/device.h"
#include "xserver/core/report/report.h"
#include "xserver/core/scheduler/server_time.h"
#include "xserver/gdi/color/pixel_colors.h"
#include "xserver/gdi/cursor/cursor_planes.h"
#include "xserver/gdi/desktop_link.h"
#include "xserver/gdi/display/display_metrics.h"

namespace xserver {
namespace {

struct WindowsCursor {
  HCURSOR handle = nullptr;
  win::Cursor owned;  // none for the standard arrow
};

const PrivateKey<CursorRec, WindowsCursor> windowsCursorKey;

// Borrowed from the private record of the displayed cursor, so it has to be cleared before that
// record goes.
HCURSOR currentCursor = nullptr;
bool firstCursorOfScreen = false;

win::Cursor Convert(const CursorRec& cursor) {
  constexpr uint16_t kHalfIntensity = 0x8000;
  const CursorBits& bits = *cursor.bits;
  // An empty cursor gets a null handle. It still counts as realised, and displaying it leaves the
  // Windows cursor as it was.
  if (bits.width == 0 || bits.height == 0) return {};
  // The comparison flips the choice when the setting is on. Pure green has a luminance of 32767,
  // just short of the 32768 needed, and so becomes black by default.
  const bool white = (Luminance(cursor.foreground) > kHalfIntensity) != SettingOn(Setting::ReverseCursorColors);
  const Offset size = Display().cursorSize;
  const CursorPlanes planes = MakeCursorPlanes(bits, size, white);
  return win::Cursor{CreateCursor(GetModuleHandleA(nullptr), planes.hotSpot.x, planes.hotSpot.y, size.x, size.y,
                                  planes.andPlane.data(), planes.xorPlane.data())};
}

// The first cursor is the root's, and on the Windows desktop it is the usual arrow.
bool gdiRealizeCursor(ScreenRec& /*screen*/, CursorRec& cursor) {
  WindowsCursor& made = windowsCursorKey.Emplace(cursor);
  // The exchange stands first so that the flag is used up in every mode; otherwise a later cursor
  // could be taken for the root's.
  if (std::exchange(firstCursorOfScreen, false) && !desktopState.screenWindowMode && !desktopState.screenWindowShown) {
    made.handle = LoadCursorA(nullptr, IDC_ARROW);
  } else {
    made.owned = Convert(cursor);
    made.handle = made.owned;
  }
  return true;
}

// The converted cursor is destroyed in every mode: kept, each recolouring by a client would use up another handle.
bool gdiUnrealizeCursor(ScreenRec& /*screen*/, CursorRec& cursor) {
  const WindowsCursor* const made = windowsCursorKey.Find(cursor);
  if (made && made->handle == currentCursor) currentCursor = nullptr;
  // Windows must not be left showing a cursor that is destroyed, so it is taken off before the
  // record is erased. The standard arrow has no owner here and stays.
  if (made && made->owned && GetCursor() == made->owned) SetCursor(nullptr);
  windowsCursorKey.Erase(cursor);
  return true;
}

bool gdiDisplayCursor(ScreenRec& /*screen*/, CursorRec* cursor) {
  if (!cursor) return false;
  const WindowsCursor* const made = windowsCursorKey.Find(*cursor);
  currentCursor = made ? made->handle : nullptr;
  gdiSetCursor();
  return true;
}

void gdiRecolorCursor(ScreenRec& screen, CursorRec& cursor, bool displayed) {
  // Unrealising forgets the current cursor if it was this one, hence the display at the end. An
  // arrow realised earlier becomes a converted cursor here, because the flag for the first cursor
  // is spent.
  gdiUnrealizeCursor(screen, cursor);
  gdiRealizeCursor(screen, cursor);
  if (displayed) gdiDisplayCursor(screen, &cursor);
}

// Adding or removing one scroll bar can keep the other from getting there at the first try.
void ScrollTo(UINT message, int Offset::*axis, int position) {
  // The limit on attempts also ends the loop when the scroll range does not reach the position.
  for (int attempt = 0; attempt < 2 && desktopState.ScrollPosition().*axis != position; ++attempt) {
    SendMessageA(desktopState.screenWindow, message, MAKEWPARAM(SB_THUMBPOSITION, position), 0);
  }
}

// Scrolls the screen window if need be, and gives the root's point on the Windows screen.
POINT BringIntoView(int x, int y) {
  RECT client{};
  GetClientRect(desktopState.screenWindow, &client);
  const Offset before = desktopState.ScrollPosition();
  if (!BoxAt(before.x, before.y, client.right, client.bottom).Contains(x, y)) {
    // Aims to put the point in the middle of the window: x = 1000 in a client area 800 wide
    // scrolls to 600, and x = 100 stays at 0.
    ScrollTo(WM_HSCROLL, &Offset::x, std::max<int>(x - client.right / 2, 0));
    ScrollTo(WM_VSCROLL, &Offset::y, std::max<int>(y - client.bottom / 2, 0));
  }
  // The scroll position is read again because the window may have stopped short of what was asked.
  POINT point{x - desktopState.ScrollPosition().x, y - desktopState.ScrollPosition().y};
  ClientToScreen(desktopState.screenWindow, &point);
  return point;
}

void ReportMotion(int x, int y) {
  DeviceEvent event{};
  event.type = EventType::MotionNotify;
  event.time = reportBoxCount > 0 ? gdiHooks.NextEventTime() : GetTimeInMillis();
  event.rootX = ClampCoordinate(x);
  event.rootY = ClampCoordinate(y);
  if (DeviceIntRec* const pointer = inputInfo.pointer) pointer->processInputProc(event, *pointer);
}

bool gdiSetCursorPosition(ScreenRec& /*screen*/, int x, int y, bool generateEvent) {
  // A minimised screen window shows no point to move to, so the call succeeds without a move or an
  // event.
  if (desktopState.screenWindowMode && IsIconic(desktopState.screenWindow)) return true;
  const POINT point = desktopState.screenWindowMode ? BringIntoView(x, y) : POINT{x, y};
  SetCursorPos(point.x, point.y);
  // The event carries the root's coordinates, not the Windows point, which differs from them by
  // the window's place and scrolling.
  if (generateEvent) ReportMotion(x, y);
  desktopState.pointerWarped = true;
  return true;
}

}  // namespace

void InstallCursorProcedures(ScreenRec& screen) {
  currentCursor = nullptr;
  firstCursorOfScreen = true;
  screen.CursorLimits = [](ScreenRec&, CursorRec*, const BoxRec& hotBox, BoxRec& limits) { limits = hotBox; };
  screen.DisplayCursor = gdiDisplayCursor;
  screen.RealizeCursor = gdiRealizeCursor;
  screen.UnrealizeCursor = gdiUnrealizeCursor;
  screen.RecolorCursor = gdiRecolorCursor;
  screen.SetCursorPosition = gdiSetCursorPosition;
}

void gdiSetCursor() {
  // While the pointer is over another program's window, the cursor is left to that program.
  if (currentCursor && desktopState.pointerRelayCount == 0) SetCursor(currentCursor);
}

}  // namespace xserver
