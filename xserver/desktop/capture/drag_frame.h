// The rubber band: a patterned frame that is inverted on the screen, so that drawing it again removes it.
#pragma once

#include "base/win/guards.h"
#include "base/win/handles.h"
#include "xserver/core/region/region.h"

namespace xserver {

class DragFrame : win::Guard {
 public:
  // `thickness` is that of the side bars, and of the top and bottom ones. A null window means the screen.
  DragFrame(HWND window, Offset thickness);
  ~DragFrame() { MoveTo({}); }

  // Only what differs from the last place is inverted, so the frame does not flicker.
  void MoveTo(const BoxRec& box);

 private:
  HWND window_;
  Offset thickness_;
  HBRUSH pattern_;
  RegionRec drawn_;
};

}  // namespace xserver
