// Conversion between the server's regions and those of Windows.
#pragma once

#include <windows.h>

#include "base/win/handles.h"
#include "xserver/core/region/region.h"

namespace xserver {

// Null on failure.
win::Region gdiRegionToHrgn(const RegionRec& region, Offset shift = {});
// Empty on failure.
RegionRec gdiHrgnToRegion(HRGN region);

inline BoxRec BoxOf(const RECT& rect) { return MakeBox(rect.left, rect.top, rect.right, rect.bottom); }

inline RECT NativeRect(const BoxRec& box, Offset shift = {}) {
  return {box.x1 + shift.x, box.y1 + shift.y, box.x2 + shift.x, box.y2 + shift.y};
}

}  // namespace xserver
