// An X cursor as the two planes of a monochrome Windows cursor.
#pragma once

#include <vector>

#include "xserver/core/records/cursor.h"

namespace xserver {

struct CursorPlanes {
  std::vector<uint8_t> andPlane;  // rows from the top, padded to 16 bits
  std::vector<uint8_t> xorPlane;
  Offset hotSpot;
};

// A cursor larger than `size` is cut to its middle. The background gets the colour that the foreground does not.
CursorPlanes MakeCursorPlanes(const CursorBits& bits, Offset size, bool whiteForeground);

}  // namespace xserver
