/*
 * Measures the Windows display once, keeps the result in one stored snapshot, and derives from it
 * the depth and visual classes offered to X clients. The first call of Display fills the snapshot;
 * after that it changes only when UpdateWorkArea or WorkAreaChanged measures again. The depth,
 * class and colour-use functions read the snapshot on each call, so their answers can change after
 * a new measurement. Measuring itself must not go through Display, which would call it again while
 * the snapshot is still empty.
 */
#include "xserver/gdi/display/display_metrics.h"

#include <shellapi.h>

#include <optional>
#include <utility>

#include "base/win/handles.h"
#include "xserver/core/settings/settings.h"

namespace xserver {
namespace {

std::optional<DisplayMetrics> stored;

Offset SystemSize(int width, int height) { return {GetSystemMetrics(width), GetSystemMetrics(height)}; }

BoxRec WorkArea(HWND taskbar, Offset screen) {
  BoxRec area = BoxAt(0, 0, screen.x, screen.y);
  RECT bar{};
  if (!taskbar || !GetWindowRect(taskbar, &bar) || IsRectEmpty(&bar)) return area;

  APPBARDATA query{};
  query.cbSize = sizeof(query);
  // The edge is inferred from the bar's corner: on a 1024 by 768 screen, a bar from (0, 740) to
  // (1024, 768) has top > 0 and left <= 0, so it is at the bottom and the area ends at y 740. Left
  // and top bars both start at the origin, and only a width below the screen's tells them apart.
  if (bar.top > 0 && bar.left <= 0) {
    query.uEdge = ABE_BOTTOM;
  } else if (bar.left > 0 && bar.top <= 0) {
    query.uEdge = ABE_RIGHT;
  } else {
    query.uEdge = bar.right - bar.left < screen.x ? ABE_LEFT : ABE_TOP;
  }
  if (SHAppBarMessage(ABM_GETAUTOHIDEBAR, &query)) return area;

  if (query.uEdge == ABE_BOTTOM) area.y2 = ClampCoordinate(bar.top);
  if (query.uEdge == ABE_RIGHT) area.x2 = ClampCoordinate(bar.left);
  if (query.uEdge == ABE_LEFT) area.x1 = ClampCoordinate(bar.right);
  if (query.uEdge == ABE_TOP) area.y1 = ClampCoordinate(bar.bottom);
  return area;
}

}  // namespace

HDC DisplayDC() {
  static const win::Dc dc{CreateDCA("DISPLAY", nullptr, nullptr, nullptr)};
  return dc;
}

DisplayMetrics ComputeDisplayMetrics() {
  const auto capability = [](int index) { return GetDeviceCaps(DisplayDC(), index); };
  DisplayMetrics metrics;
  metrics.taskbar = FindWindowA("Shell_TrayWnd", nullptr);
  metrics.screenSize = SystemSize(SM_CXSCREEN, SM_CYSCREEN);
  metrics.workArea = WorkArea(metrics.taskbar, metrics.screenSize);
  metrics.pixelsPerInch = {capability(LOGPIXELSX), capability(LOGPIXELSY)};
  metrics.minimumTrackSize = SystemSize(SM_CXMINTRACK, SM_CYMINTRACK);
  metrics.frameSize = SystemSize(SM_CXFRAME, SM_CYFRAME);
  metrics.cursorSize = SystemSize(SM_CXCURSOR, SM_CYCURSOR);
  metrics.captionHeight = GetSystemMetrics(SM_CYCAPTION);
  metrics.borderSize = SystemSize(SM_CXBORDER, SM_CYBORDER);
  metrics.scrollBarSize = SystemSize(SM_CXVSCROLL, SM_CYHSCROLL);
  if (StoredSetting(Setting::FullScreen) == 0) {
    metrics.clientOffset = metrics.frameSize;
    metrics.clientOffsetWithCaption = metrics.frameSize.y + metrics.captionHeight;
  }

  metrics.planes = capability(PLANES);
  metrics.bitsPerPixel = capability(BITSPIXEL);
  metrics.colors = capability(NUMCOLORS);
  // GDI reports -1 above 8 bits per pixel. The cap keeps the shift within an int: 1 plane of 32
  // bits gives 1 << 24.
  if (metrics.colors == -1) metrics.colors = 1 << std::min(metrics.planes * metrics.bitsPerPixel, kTrueColorDepth);
  metrics.rasterCapabilities = capability(RASTERCAPS);
  if (metrics.HasPalette()) {
    metrics.paletteSize = capability(SIZEPALETTE);
    metrics.reservedPaletteEntries = capability(NUMRESERVED);
  }
  return metrics;
}

const DisplayMetrics& Display() {
  if (!stored) UpdateWorkArea();
  return *stored;
}

void UpdateWorkArea() { stored = ComputeDisplayMetrics(); }

bool WorkAreaChanged() {
  const DisplayMetrics now = ComputeDisplayMetrics();
  // An empty snapshot differs from any measurement, so a first call returns true.
  return std::exchange(stored, now) != now;
}

int gdiGetScreenDepth() {
  constexpr int kSixteenColorDepth = 4;
  const int depth = Display().planes * Display().bitsPerPixel;
  // An 8-bit display with only 16 colours counts as depth 4.
  return depth == kMaxIndexedDepth && Display().colors == 1 << kSixteenColorDepth ? kSixteenColorDepth : depth;
}

UINT gdiDibColorUse() {
  // The colour table is left out, and the pixels are indices of the system palette.
  constexpr UINT kSystemPaletteIndices = 2;
  return !OnWindows95() && gdiGetScreenDepth() == kMaxIndexedDepth ? kSystemPaletteIndices : DIB_PAL_COLORS;
}

unsigned gdiVisualClassMask() {
  using enum VisualClass;
  constexpr int kNeeded = RC_BITBLT | RC_DI_BITMAP | RC_BITMAP64;
  if ((Display().rasterCapabilities & kNeeded) != kNeeded || gdiGetScreenDepth() == 1) return 0;

  constexpr unsigned kFixedColors = ClassBit(StaticGray) | ClassBit(StaticColor);
  constexpr unsigned kAnyColors = ClassBit(PseudoColor) | ClassBit(TrueColor);
  // A changeable palette can also imitate the fixed classes. Without one, shallow displays offer
  // just the fixed classes, and deeper ones PseudoColor and TrueColor.
  if (Display().HasPalette()) return kFixedColors | kAnyColors | ClassBit(GrayScale);
  return gdiGetScreenDepth() <= kMaxIndexedDepth ? kFixedColors : kAnyColors;
}

std::optional<VisualClass> gdiDefaultVisualClass() {
  using enum VisualClass;
  if (gdiVisualClassMask() == 0) return std::nullopt;
  const auto configured = static_cast<VisualClass>(ActiveSetting(Setting::DefaultVisualClass));
  // The order matters on deep displays without a palette: a configured StaticGray is not in the
  // mask there, nor is StaticColor, so PseudoColor wins over TrueColor and gdiRootDepth gives 8.
  for (const VisualClass candidate : {configured, StaticColor, PseudoColor, TrueColor}) {
    if (gdiVisualClassMask() & ClassBit(candidate)) return candidate;
  }
  return StaticGray;
}

int gdiRootDepth() {
  if (gdiGetScreenDepth() <= kMaxIndexedDepth) return gdiGetScreenDepth();
  // Displays of 16 and 32 bits both give 24 here, unless the class is PseudoColor.
  return gdiDefaultVisualClass() == VisualClass::PseudoColor ? kMaxIndexedDepth : kTrueColorDepth;
}

}  // namespace xserver
