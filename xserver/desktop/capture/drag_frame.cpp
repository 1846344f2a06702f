#include "xserver/desktop/capture/drag_frame.h"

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

}  // namespace

DragFrame::DragFrame(HWND window, Offset thickness)
    : window_(window), thickness_(thickness), pattern_(DragFrameBrush()) {}

void DragFrame::MoveTo(const BoxRec& box) {
  const BoxRec inside =
      MakeBox(box.x1 + thickness_.x, box.y1 + thickness_.y, box.x2 - thickness_.x, box.y2 - thickness_.y);
  const RegionRec frame = miSubtract(RegionRec{box}, RegionRec{inside});
  const RegionRec difference = miUnion(miSubtract(frame, drawn_), miSubtract(drawn_, frame));
  drawn_ = frame;

  const win::WindowDc dc{window_};
  const win::Selected brush{dc, pattern_};
  for (const BoxRec& bar : difference.Boxes()) PatBlt(dc, bar.x1, bar.y1, bar.Width(), bar.Height(), PATINVERT);
}

}  // namespace xserver
