// The example tables of ITU-T T.81 Annex K.
#pragma once

#include "xserver/codecs/jpeg/frame.h"

namespace xserver::codecs::jpeg {

inline constexpr uint8_t kLuminanceSlot = 0;
inline constexpr uint8_t kChrominanceSlot = 1;

// Fills those two slots of each kind; the quantisation is that of quality 75.
void SetDefaultTables(Frame& frame);

// From 64 entries given row by row.
QuantTable ScaleQuantTable(base::ByteSpan entries, unsigned percent);

}  // namespace xserver::codecs::jpeg
