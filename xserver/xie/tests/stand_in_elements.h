// Elements that stand in for the real ones where a test needs a graph: an import with no input, a
// process element and a client export with one input each. The element's second word holds its
// source and a parameter; the parameter 0xBAD is refused.
#pragma once

#include "xserver/xie/protocol/photoflo_definition.h"

namespace xserver::xie::testing {

inline constexpr uint16_t kProcess = static_cast<uint16_t>(ElementType::Point);
inline constexpr uint16_t kExport = static_cast<uint16_t>(ElementType::ExportClientPhoto);
inline constexpr uint16_t kImport = static_cast<uint16_t>(ElementType::ImportPhotomap);

// An element of one word of header and one word with its source tag and a parameter.
inline PEDef* MakeStandIn(FloDef& flo, uint16_t tag, const RawElement& raw) {
  base::ByteReader in = raw.Reader();
  const uint16_t type = in.U16();
  in.Skip(2);
  const uint16_t source = in.U16();
  const bool import = type == kImport;
  PEDef* element = MakePEDef(flo, tag, raw, import ? 0 : 1);
  if (!element) return nullptr;
  if (!import) element->inputs[0].sourceTag = source;
  element->flags |= import ? kImportElement : type == kExport ? kExportElement | kClientExport : kProcessElement;
  if (in.U16() == 0xBAD) FloValueError(flo, *element, 0xBAD);
  return element;
}

// A client export holds the photoflo open until a test ends it.
inline bool InitializeStandIn(FloDef& flo, PEDef& element) {
  if (element.Is(kClientExport)) ++flo.pendingExports;
  return true;
}

inline bool AnalyzeStandIn(FloDef&, PEDef& element) {
  element.execution.initialize = InitializeStandIn;
  return true;
}

inline void InstallStandIns() {
  for (uint16_t type : {kProcess, kExport, kImport}) elementTable[type] = {MakeStandIn, AnalyzeStandIn};
}

}  // namespace xserver::xie::testing
