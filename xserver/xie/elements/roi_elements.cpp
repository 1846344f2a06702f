// ImportClientROI: the client's rectangles become ROI data, for process domains and ROI exports.
#include <cstring>
#include <new>

#include "xserver/xie/elements/element_table.h"
#include "xserver/xie/elements/roi.h"
#include "xserver/xie/flo/execution.h"
#include "xserver/xie/protocol/photoflo_definition.h"

namespace xserver::xie {
namespace {

constexpr size_t kImportRoiBytes = 8;
constexpr uint32_t kRectangleBytes = 16;

struct RoiImport : ElementPrivate {
  uint32_t count = 0;
};

bool PrepImportClientROI(FloDef&, PEDef& element) {
  element.inputs[0].bandCount = element.bandCount = 1;
  element.inputs[0].format[0] = {.dataClass = DataClass::Stream};
  element.format[0] = {.dataClass = DataClass::ROIData};
  element.clientUnits = {kRectangleBytes, 1, 1};
  return true;
}

constexpr DefinitionVector kImportDefinition{PrepImportClientROI, nullptr};

PEDef* MakeImportClientROI(FloDef& flo, uint16_t tag, const RawElement& raw) {
  const auto type = static_cast<uint16_t>(ElementType::ImportClientROI);
  if (raw.bytes.size() != kImportRoiBytes) {
    FloErrorAt(flo, tag, type, FloErrorCode::Length);
    return nullptr;
  }
  auto* params = new (std::nothrow) RoiImport{};
  PEDef* element = params ? MakePEDef(flo, tag, raw, 1) : nullptr;
  if (!element) {
    delete params;
    FloErrorAt(flo, tag, type, FloErrorCode::Alloc);
    return nullptr;
  }
  element->privateBlock.reset(params);
  element->flags |= kImportElement | kClientImport;
  element->definition = &kImportDefinition;
  base::ByteReader in = raw.Reader();
  in.Skip(4);
  params->count = in.U32();
  return element;
}

struct RoiImportState : ElementState {
  std::vector<RoiRect> rectangles;
};

bool CreateImportClientROI(FloDef& flo, PEDef& element) {
  if (!MakePETex(flo, element, false, false)) return false;
  ContextOf(element).state.reset(new (std::nothrow) RoiImportState{});
  if (ContextOf(element).state) return true;
  FloError(flo, element, FloErrorCode::Alloc);
  return false;
}

bool InitializeImportClientROI(FloDef& flo, PEDef& element) {
  static_cast<RoiImportState&>(*ContextOf(element).state).rectangles.clear();
  return InitReceptors(flo, element, 0, kRectangleBytes) && InitEmitter(flo, element, 0, -1);
}

void ResetImportClientROI(FloDef&, PEDef& element) {
  static_cast<RoiImportState&>(*ContextOf(element).state).rectangles.clear();
  ResetReceptors(element);
  ResetEmitter(element);
}

// Gathers the rectangles; once all have arrived, writes their ROI data as one final strip.
bool ActivateImportClientROI(FloDef& flo, PEDef& element) {
  PETex& context = ContextOf(element);
  auto& state = static_cast<RoiImportState&>(*context.state);
  const uint32_t count = static_cast<const RoiImport&>(*element.privateBlock).count;
  BandRec& source = context.receptors[0].band[0];
  BandRec& output = context.emitter[0];
  if (!(context.emitterMask & 1)) {
    source.current = source.endOfData;
    ReleaseSourceLines(flo, context, source);
    return false;
  }
  while (state.rectangles.size() < count) {
    const uint8_t* bytes = GetSourceLine(flo, context, source, kRectangleBytes, false);
    if (!bytes) break;
    base::ByteReader in{{bytes, kRectangleBytes}, kServerOrder};  // turned into it by PutClientData
    RoiRect rectangle;
    rectangle.x = in.I32();
    rectangle.y = in.I32();
    rectangle.width = in.U32();
    rectangle.height = in.U32();
    state.rectangles.push_back(rectangle);
    source.current += kRectangleBytes;
  }
  if (state.rectangles.size() < count) {
    if (source.final) {
      FloValueError(flo, element, count);
      return false;
    }
    ReleaseSourceLines(flo, context, source);
    return false;
  }
  const std::vector<uint32_t> roi = RectanglesToRoi(state.rectangles);
  const auto bytes = static_cast<uint32_t>(roi.size() * 4);
  output.current = 0;
  uint8_t* out = GetOutputSpace(flo, context, output, bytes, false);
  if (!out) return false;
  std::memcpy(out, roi.data(), bytes);
  output.current = bytes;
  output.final = true;
  FlushOutput(flo, context, output);
  source.current = source.endOfData;
  ReleaseSourceLines(flo, context, source);
  return false;
}

bool AnalyzeImportClientROI(FloDef&, PEDef& element) {
  element.execution = {CreateImportClientROI,   InitializeImportClientROI,
                       ActivateImportClientROI, nullptr,
                       ResetImportClientROI,    nullptr};
  return true;
}

}  // namespace

void AddRoiElements() {
  elementTable[static_cast<uint16_t>(ElementType::ImportClientROI)] = {MakeImportClientROI, AnalyzeImportClientROI};
}

}  // namespace xserver::xie
