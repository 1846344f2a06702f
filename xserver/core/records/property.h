// A named, typed value on a window.
#pragma once

#include <vector>

#include "xserver/core/protocol/types.h"

namespace xserver {

struct PropertyRec {
  Atom name = kNone;
  Atom type = kNone;
  uint8_t format = 8;  // bits in a unit: 8, 16 or 32
  uint32_t size = 0;   // units; `data` is empty while a proxy holds the value
  std::vector<uint8_t> data;
  uint16_t ownerProxy = 0;     // the LBX proxy that holds the current value
  uint32_t tagId = 0;          // the LBX tag of the value
  bool fromClipboard = false;  // last written by the clipboard bridge

  bool HeldByProxy() const { return tagId != 0 && ownerProxy != 0; }
};

}  // namespace xserver
