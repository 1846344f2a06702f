// Elements that stand in for the real ones where a test needs them. The first set builds graphs:
// an import with no input, a process element and a client export with one input each; the
// element's second word holds its source and a parameter, and the parameter 0xBAD is refused. The
// second set moves data: a client import makes lines of kFlowWidth bytes of client data, a process
// element inverts them, and a client export hands them to the client.
#pragma once

#include "xserver/xie/flo/execution.h"
#include "xserver/xie/protocol/photoflo_definition.h"

namespace xserver::xie::testing {

inline constexpr uint16_t kProcess = static_cast<uint16_t>(ElementType::Math);
inline constexpr uint16_t kExport = static_cast<uint16_t>(ElementType::ExportDrawable);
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

inline constexpr uint16_t kFlowImport = static_cast<uint16_t>(ElementType::ImportDrawable);
inline constexpr uint16_t kFlowInvert = static_cast<uint16_t>(ElementType::Blend);
inline constexpr uint16_t kFlowExport = static_cast<uint16_t>(ElementType::ExportClientHistogram);
inline constexpr uint32_t kFlowWidth = 3;
inline constexpr uint32_t kFlowHeight = 4;

inline BandFormat FlowByteLines() {
  BandFormat format{.width = kFlowWidth, .height = kFlowHeight, .levels = 256};
  CompleteBandFormats(&format, 1);
  return format;
}

inline bool FlowTakeSourceFormat(FloDef&, PEDef& element) {
  element.prepared = true;
  InputRec& input = element.inputs[0];
  if (input.source) input.format = input.source->format;
  return true;
}

inline constexpr DefinitionVector kFlowDefinition{FlowTakeSourceFormat, nullptr};

inline PEDef* MakeFlowElement(FloDef& flo, uint16_t tag, const RawElement& raw) {
  base::ByteReader in = raw.Reader();
  const uint16_t type = in.U16();
  in.Skip(2);
  const uint16_t source = in.U16();
  PEDef* element = MakePEDef(flo, tag, raw, 1);
  if (!element) return nullptr;
  element->definition = &kFlowDefinition;
  element->inputs[0].sourceTag = type == kFlowImport ? 0 : source;
  element->inputs[0].bandCount = 1;
  element->bandCount = 1;
  element->format[0] = FlowByteLines();
  element->clientUnits = {1, 1, 1};
  if (type == kFlowImport) {
    element->flags |= kImportElement | kClientImport;
    element->inputs[0].format[0] = {.dataClass = DataClass::Stream};
  } else if (type == kFlowExport) {
    element->flags |= kExportElement | kClientExport;
    element->format[0] = {.dataClass = DataClass::Stream};
  } else {
    element->flags |= kProcessElement;
  }
  return element;
}

inline bool FlowCreate(FloDef& flo, PEDef& element) { return MakePETex(flo, element, false, false); }

inline bool FlowInitialize(FloDef& flo, PEDef& element) {
  const uint32_t threshold = element.type == kFlowImport ? kFlowWidth : 1;
  return InitReceptors(flo, element, 0, threshold) && InitEmitter(flo, element, 0, -1);
}

inline void FlowReset(FloDef&, PEDef& element) {
  ResetReceptors(element);
  ResetEmitter(element);
}

// Each takes one unit of input (kFlowWidth bytes, or a line) for each unit of output.
inline bool FlowActivate(FloDef& flo, PEDef& element) {
  PETex& context = ContextOf(element);
  BandRec& source = context.receptors[0].band[0];
  BandRec& output = context.emitter[0];
  const uint32_t unit = element.type == kFlowImport ? kFlowWidth : 1;
  while (true) {
    const uint8_t* in = GetSourceLine(flo, context, source, unit, true);
    if (!in) break;
    uint8_t* out = element.type == kFlowExport ? GetOutputSpace(flo, context, output, kFlowWidth, true)
                                               : GetOutputLine(flo, context, output, true);
    if (!out) break;
    for (uint32_t x = 0; x < kFlowWidth; ++x) out[x] = element.type == kFlowInvert ? 255 - in[x] : in[x];
    source.current += unit;
    output.current += element.type == kFlowExport ? kFlowWidth : 1;
  }
  ReleaseSourceLines(flo, context, source);
  if (source.final && source.strips.empty()) {
    output.final = true;
    FlushOutput(flo, context, output);
  }
  return false;
}

inline bool FlowAnalyze(FloDef&, PEDef& element) {
  element.execution = {FlowCreate, FlowInitialize, FlowActivate, nullptr, FlowReset, nullptr};
  return true;
}

inline void InstallFlowStandIns() {
  for (uint16_t type : {kFlowImport, kFlowInvert, kFlowExport}) elementTable[type] = {MakeFlowElement, FlowAnalyze};
}

}  // namespace xserver::xie::testing
