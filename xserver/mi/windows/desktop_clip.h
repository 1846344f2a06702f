// What clipping has to know of the Windows desktop: which parts of a window other Windows windows hide, and how far its
// Windows frame reaches. The desktop integration fills the table.
#pragma once

#include <optional>

#include "xserver/core/records/window.h"
#include "xserver/core/support/hook.h"

namespace xserver {

struct DesktopClipHooks {
  // The part of the window's Windows window that no other one covers, in root coordinates; null when that does not
  // limit it. The region stays with the desktop integration, and may change at the next call.
  Hook<const RegionRec*(WindowRec&)> gdiWin32ClipRegion;
  Hook<bool(const WindowRec&)> gdiWindowHasFrame;
  // The outer edge of the Windows frame, in root coordinates.
  Hook<BoxRec(const WindowRec&)> gdiWin32FrameBox;
};

inline DesktopClipHooks desktopClip;

// Takes out of a region in root coordinates what other Windows windows hide of the window.
inline void CutToUncovered(WindowRec& window, RegionRec& region) {
  if (region.Empty()) return;
  if (const RegionRec* uncovered = desktopClip.gdiWin32ClipRegion(window)) region &= *uncovered;
}

inline Offset PositionOf(const DrawableRec& drawable) { return {drawable.x, drawable.y}; }

}  // namespace xserver
