#include "xserver/desktop/capture/drag_frame.h"

#include "base/win/module.h"
#include "xserver/desktop/resources/desktop_ids.h"

namespace xserver {

DragFrame::DragFrame(HWND window, Offset thickness) : window_(window), thickness_(thickness) {
  if (const win::Bitmap bitmap{LoadBitmapA(win::ThisModule(), MAKEINTRESOURCEA(IDB_DRAG_FRAME))})
    pattern_.Reset(CreatePatternBrush(bitmap));
}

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
