// What several element implementations share: the width of table entries, the notify values of
// client exports, and the usual reset.
#pragma once

#include <cstdint>

#include "xserver/xie/flo/execution.h"

namespace xserver::xie {

// Bytes of one LUT entry, by the table's levels.
inline uint8_t EntryBytes(uint32_t levels) {
  if (levels >= 1 && levels <= 256) return 1;
  if (levels >= 257 && levels <= 65536) return 2;
  return 4;
}

// When a client export sends ExportAvailable.
enum class ExportNotify : uint8_t { Disable = 1, FirstData = 2, NewData = 3 };

inline bool ValidNotify(uint8_t notify) {
  return notify >= static_cast<uint8_t>(ExportNotify::Disable) && notify <= static_cast<uint8_t>(ExportNotify::NewData);
}

inline void ResetReceptorsAndEmitter(FloDef&, PEDef& element) {
  ResetReceptors(element);
  ResetEmitter(element);
}

}  // namespace xserver::xie
