/*
 * Draws a frame straight onto the screen by inverting thin bars through a brush, so that drawing
 * the same bars again restores the pixels. InitDragFrame sets the thickness and the brush that the
 * drawing calls share. Both must stay as they are until the last frame has been drawn a second
 * time; FreeDragFrameBrush comes after that.
 */
#include "xserver/desktop/capture/drag_frame.h"

#include <vector>

#include "base/win/guards.h"
#include "base/win/handles.h"
#include "xserver/desktop/resources/desktop_ids.h"

namespace xserver {
namespace {

struct DragFrameState {
  // Null without the bitmap, and then the DC's own brush draws.
  win::Brush pattern;
  FrameThickness thickness;
};

DragFrameState& State() {
  static DragFrameState state;
  return state;
}

void InvertOnScreen(const std::vector<Bar>& bars) {
  if (bars.empty()) return;
  const win::WindowDc dc{nullptr};
  const win::Selected brush{dc, State().pattern.Get()};
  for (const Bar& bar : bars) PatBlt(dc, bar.x, bar.y, bar.width, bar.height, PATINVERT);
}

}  // namespace

void InitDragFrame(HINSTANCE instance, int width, int height) {
  DragFrameState& state = State();
  state.thickness = {width, height};
  // A repeated call changes just the thickness and keeps the brush.
  if (state.pattern) return;
  // The brush keeps its own copy of the pattern.
  const win::Bitmap bitmap{LoadBitmapA(instance, MAKEINTRESOURCEA(IDB_DRAG_FRAME))};
  if (bitmap) state.pattern.Reset(CreatePatternBrush(bitmap));
}

void DrawFrameRect(const FrameRect& rect) { InvertOnScreen(FrameBars(rect, State().thickness)); }

void MoveFrameRect(const FrameRect& old, const FrameRect& now) {
  InvertOnScreen(FrameMoveBars(old, now, State().thickness));
}

void FreeDragFrameBrush() { State().pattern.Reset(); }

}  // namespace xserver
