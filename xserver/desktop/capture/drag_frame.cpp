#include "xserver/desktop/capture/drag_frame.h"

#include <vector>

#include "base/win/module.h"
#include "xserver/desktop/resources/desktop_ids.h"

namespace xserver {
namespace {

// Made at the first drag and kept; without the bitmap the frame is drawn with the DC's own brush.
HBRUSH DragFrameBrush() {
  static const win::Brush pattern = [] {
    const win::Bitmap bitmap{LoadBitmapA(win::ThisModule(), MAKEINTRESOURCEA(IDB_DRAG_FRAME))};
    return win::Brush{bitmap ? CreatePatternBrush(bitmap) : nullptr};
  }();
  return pattern;
}

// The four bars of a frame around the rectangle; none for an empty one.
win::Region FrameRegion(const RECT& rect, POINT thickness) {
  win::Region frame{CreateRectRgnIndirect(&rect)};
  const RECT inside{rect.left + thickness.x, rect.top + thickness.y, rect.right - thickness.x,
                    rect.bottom - thickness.y};
  // A rectangle too thin to have an inside is all bars (a region would turn the inside round).
  if (inside.right <= inside.left || inside.bottom <= inside.top) return frame;
  const win::Region hole{CreateRectRgnIndirect(&inside)};
  if (hole) CombineRgn(frame, frame, hole, RGN_DIFF);
  return frame;
}

std::vector<RECT> RectsOf(HRGN region) {
  const DWORD size = GetRegionData(region, 0, nullptr);
  if (size < sizeof(RGNDATAHEADER)) return {};
  std::vector<DWORD> storage((size + sizeof(DWORD) - 1) / sizeof(DWORD));
  auto* data = reinterpret_cast<RGNDATA*>(storage.data());
  if (GetRegionData(region, size, data) != size) return {};
  const auto* rects = reinterpret_cast<const RECT*>(data->Buffer);
  return {rects, rects + data->rdh.nCount};
}

}  // namespace

DragFrame::DragFrame(HWND window, POINT thickness)
    : window_(window), thickness_(thickness), pattern_(DragFrameBrush()), drawn_(CreateRectRgn(0, 0, 0, 0)) {}

void DragFrame::MoveTo(const RECT& rect) {
  win::Region frame = FrameRegion(rect, thickness_);
  const win::Region difference{CreateRectRgn(0, 0, 0, 0)};
  if (!frame || !difference || !drawn_) return;
  CombineRgn(difference, frame, drawn_, RGN_XOR);
  drawn_ = std::move(frame);

  const win::WindowDc dc{window_};
  const win::Selected brush{dc, pattern_};
  for (const RECT& bar : RectsOf(difference))
    PatBlt(dc, bar.left, bar.top, bar.right - bar.left, bar.bottom - bar.top, PATINVERT);
}

}  // namespace xserver
