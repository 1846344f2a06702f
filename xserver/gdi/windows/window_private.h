// What is kept for each Windows window that shows X windows. The X windows drawn inside it share the record.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>

#include "base/enums.h"
#include "xserver/core/dispatch/privates.h"
#include "xserver/core/records/window.h"
#include "xserver/gdi/device/dc_state.h"

namespace xserver {

enum class WindowState : uint32_t {
  Iconic = 0x1,
  MinimizeRequested = 0x2,
  RestoreRequested = 0x4,
  Placed = 0x8,    // the first placement, at map time, is done
  Changed = 0x10,  // the uncovered region must be computed again
  Framed = 0x20,
  PositionGiven = 0x40,
  Active = 0x80,
  Shown = 0x100,
  OwnsTransients = 0x200,
  InvalidateBeneath = 0x400,
  SystemMenuChanged = 0x800,
};

// The thickness of the Windows frame on each side of the client area.
struct FrameSizes {
  int top = 0;
  int bottom = 0;
  int left = 0;
  int right = 0;
  int side = 0;
};

// A look at the Windows desktop, which is too slow to repeat for every copy.
struct ReadableArea {
  DWORD tick = 0;
  std::optional<RegionRec> region;  // none when nothing limits it
};

struct GdiWindowPriv {
  ~GdiWindowPriv() { ReleaseDC(); }
  void ReleaseDC();

  HWND hwnd = nullptr;
  HWND parentHwnd = nullptr;  // of a window inside another program's window
  base::Flags<WindowState> state{WindowState::Changed};

  // Kept by the desktop integration.
  std::optional<RegionRec> uncovered;
  int pendingFrameMoves = 0;
  int lastBorderWidth = 0;
  Offset frameOffset;
  FrameSizes frame;
  DWORD style = 0;
  DWORD extendedStyle = 0;

  // Kept by the drawing code.
  GdiDCState dc;
  std::optional<Offset> dcOrigin;
  std::optional<GdiObject> backgroundBrush;
  COLORREF backgroundColor = 0;
  std::optional<ReadableArea> readable;
  Point activityPoint;  // the centre of the last small fill or copy, in the coordinates of the window drawn on
};

// The window private whose word points to the window's share of the GdiWindowPriv of its Windows window.
inline int gdiWindowPrivateIndex = -1;

inline std::shared_ptr<GdiWindowPriv>* SharedWindowPrivate(const WindowRec& window) {
  return PrivateOf<std::shared_ptr<GdiWindowPriv>>(window, gdiWindowPrivateIndex);
}

// Null while the window has no Windows window to be drawn in.
inline GdiWindowPriv* WindowPrivate(const WindowRec& window) {
  const auto* shared = SharedWindowPrivate(window);
  return shared ? shared->get() : nullptr;
}

inline HWND HwndOf(const WindowRec& window) {
  const GdiWindowPriv* const record = WindowPrivate(window);
  return record ? record->hwnd : nullptr;
}

// The window stands for another program's Windows window.
inline bool WindowLacksOwnHwnd(const WindowRec& window) {
  const GdiWindowPriv* const record = WindowPrivate(window);
  return window.windowMode == WindowMode::Foreign && (!record || !record->parentHwnd);
}

// Notes that what covers the window may have changed. The window may be null.
void SetWindowStateFlag(const WindowRec* window);

// The state of the window's device context, which is taken at the first use; null when there is none.
GdiDCState* gdiWindowDC(const WindowRec& window);
// For when the Windows window has moved or changed its size.
void gdiInvalidateWindowDC(const WindowRec& window);
// Before the Windows window is destroyed.
void gdiReleaseDrawableDC(const WindowRec& window);

// The place of the client area on the Windows screen.
std::optional<Offset> gdiGetWindowDCOrigin(const WindowRec& window);
// The root's point that lies in the corner of the client area.
Offset ClientAreaOrigin(const WindowRec& window);

}  // namespace xserver
