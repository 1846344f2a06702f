// What several element implementations share: making a definition with its private block, the width
// of table entries, the notify values of client exports, handing strips on, and the usual reset.
#pragma once

#include <cstdint>
#include <new>

#include "xserver/xie/flo/execution.h"
#include "xserver/xie/flo/process_domain.h"
#include "xserver/xie/protocol/photoflo_definition.h"

namespace xserver::xie {

// The definition of an element with `inputs` inputs, its flags and a new private block of type Private, which `block`
// then points at. When memory runs out it records FloAlloc and gives null.
template <class Private>
PEDef* MakeElementWith(FloDef& flo, uint16_t tag, const RawElement& raw, uint16_t type, int inputs,
                       decltype(PEDef::flags) flags, Private*& block) {
  std::unique_ptr<Private> owned{new (std::nothrow) Private{}};
  PEDef* element = owned ? MakePEDef(flo, tag, raw, inputs) : nullptr;
  if (!element) {
    FloErrorAt(flo, tag, type, FloErrorCode::Alloc);
    return nullptr;
  }
  block = owned.get();
  element->privateBlock = std::move(owned);
  element->flags |= flags;
  return element;
}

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

// Hands every strip that the source band holds to the output band unchanged; false when that
// failed (FloAlloc is recorded).
inline bool PassStrips(FloDef& flo, PETex& context, BandRec& source, BandRec& output) {
  while (!source.strips.empty()) {
    const StripPtr strip = source.strips.front();
    if (!PassStripToOutput(flo, context, output, *strip)) return false;
    source.current = strip->end + 1;
    ReleaseSourceLines(flo, context, source);
  }
  return true;
}

inline void ResetReceptorsAndEmitter(FloDef&, PEDef& element) {
  ResetProcessDomain(element);
  ResetReceptors(element);
  ResetEmitter(element);
}

}  // namespace xserver::xie
