// Turning the element lists of ExecuteImmediate, CreatePhotoflo, RedefinePhotoflo and
// ModifyPhotoflo into photoflos, whose elements are ordered so that sources come before consumers.
#pragma once

#include <array>
#include <span>

#include "xserver/xie/protocol/photoflo.h"

namespace xserver::xie {

// One element as the client sent it: its bytes (type and length included) in the client's order.
struct RawElement {
  std::span<const uint8_t> bytes;
  base::ByteOrder order = base::ByteOrder::Little;
  base::ByteReader Reader() const { return base::ByteReader{bytes, order}; }
};

// Checks the element, keeps what it needs, and gives its definition; records an error in the flo
// when something is wrong. Null always comes with a recorded error.
using MakeProc = PEDef* (*)(FloDef& flo, uint16_t phototag, const RawElement& element);
// Chooses the element's implementation for its formats and techniques; false after recording an error.
using AnalyzeProc = bool (*)(FloDef& flo, PEDef& element);

struct ElementDefinition {
  MakeProc make = nullptr;  // null: the element type is not available
  AnalyzeProc analyze = nullptr;
};

// Indexed by element type; the element implementations fill their rows when the extension starts,
// and row 0 refuses the element.
inline std::array<ElementDefinition, kLastElementType + 1> elementTable{};

// A zeroed definition with that many inputs, numbered and with their band numbers set.
PEDef* MakePEDef(FloDef& flo, uint16_t phototag, const RawElement& element, int inputCount);
// Records FloElement with the phototag and the element's type, and gives null.
PEDef* MakeInvalidElement(FloDef& flo, uint16_t phototag, const RawElement& element);

// Null only when memory runs out; an error in the list is recorded in the result.
FloDef* MakeFlo(CoreClient& client, uint16_t count, std::span<const uint8_t> list);
bool PrepFlo(FloDef& flo);

XStatus ProcExecuteImmediate(CoreClient& client, std::span<uint8_t> request);
XStatus ProcCreatePhotoflo(CoreClient& client, std::span<uint8_t> request);
XStatus ProcModifyPhotoflo(CoreClient& client, std::span<uint8_t> request);
XStatus ProcRedefinePhotoflo(CoreClient& client, std::span<uint8_t> request);

}  // namespace xserver::xie
