// ExportDrawable and ExportDrawablePlane: canonical lines drawn into a window or pixmap through a
// GC, as the server's images of the drawable's depth or as bitmaps.
// The drawable is looked up again at every activation, since its id may have been freed and given
// to another drawable while the photoflo waited; one of another depth ends the photoflo.
#include <algorithm>
#include <vector>

#include "xserver/xie/elements/element_support.h"
#include "xserver/xie/elements/element_table.h"
#include "xserver/xie/flo/execution.h"
#include "xserver/xie/pixels/uncompressed.h"
#include "xserver/xie/protocol/core_interface.h"
#include "xserver/xie/protocol/photoflo_definition.h"

namespace xserver::xie {
namespace {

constexpr size_t kExportBytes = 20;

struct DrawTarget : ElementPrivate {
  int16_t dstX = 0;
  int16_t dstY = 0;
  uint32_t drawableId = 0;
  uint32_t gcId = 0;
  CoreDrawable drawable;  // as prepare found it
};

DrawTarget& TargetOf(PEDef& element) { return static_cast<DrawTarget&>(*element.privateBlock); }

// The drawable and GC of the element, which must agree in depth.
bool LookupDrawableAndGC(FloDef& flo, PEDef& element) {
  DrawTarget& target = TargetOf(element);
  if (!flo.owner || Core().Gone(*flo.owner)) {
    FloError(flo, element, FloErrorCode::Access);
    return false;
  }
  if (!Core().LookupDrawable(*flo.owner, target.drawableId, target.drawable)) {
    FloErrorValue(flo, element, FloErrorCode::Drawable, target.drawableId);
    return false;
  }
  uint8_t gcDepth = 0;
  if (!Core().LookupGC(*flo.owner, target.gcId, gcDepth)) {
    FloErrorValue(flo, element, FloErrorCode::GC, target.gcId);
    return false;
  }
  if (gcDepth != target.drawable.depth) {
    FloError(flo, element, FloErrorCode::Match);
    return false;
  }
  return true;
}

bool OneBandOf(const PEDef& source, bool (*accepts)(DataClass)) {
  return source.bandCount == 1 && accepts(source.format[0].dataClass);
}

bool Constrained(DataClass dataClass) {
  return static_cast<uint8_t>(dataClass) < static_cast<uint8_t>(DataClass::Unconstrained);
}
bool Bits(DataClass dataClass) { return dataClass == DataClass::Bit; }

bool TakeSource(FloDef& flo, PEDef& element, bool (*accepts)(DataClass)) {
  InputRec& input = element.inputs[0];
  if (!OneBandOf(*input.source, accepts)) {
    FloError(flo, element, FloErrorCode::Match);
    return false;
  }
  input.bandCount = element.bandCount = 1;
  input.format = element.format = input.source->format;
  return true;
}

bool PrepExportDrawable(FloDef& flo, PEDef& element) {
  if (!LookupDrawableAndGC(flo, element) || !TakeSource(flo, element, Constrained)) return false;
  const CoreDrawable& drawable = TargetOf(element).drawable;
  if (element.format[0].depth != drawable.depth) {
    FloError(flo, element, FloErrorCode::Match);
    return false;
  }
  if (drawable.bitsPerPixel == 0 || drawable.scanlinePad == 0) {
    FloErrorValue(flo, element, FloErrorCode::Drawable, TargetOf(element).drawableId);
    return false;
  }
  BandFormat& output = element.format[0];
  output.stride = drawable.bitsPerPixel;
  const uint64_t pad = drawable.scanlinePad;
  output.pitch = static_cast<uint32_t>((uint64_t{drawable.bitsPerPixel} * output.width + pad - 1) / pad * pad);
  return true;
}

bool PrepExportDrawablePlane(FloDef& flo, PEDef& element) {
  return LookupDrawableAndGC(flo, element) && TakeSource(flo, element, Bits);
}

constexpr DefinitionVector kDrawableDefinition{PrepExportDrawable, nullptr};
constexpr DefinitionVector kPlaneDefinition{PrepExportDrawablePlane, nullptr};

PEDef* MakeDrawableExport(FloDef& flo, uint16_t tag, const RawElement& raw, ElementType type,
                          const DefinitionVector& definition) {
  const auto number = static_cast<uint16_t>(type);
  if (raw.bytes.size() != kExportBytes) {
    FloErrorAt(flo, tag, number, FloErrorCode::Length);
    return nullptr;
  }
  base::ByteReader in = raw.Reader();
  in.Skip(4);
  const uint16_t source = in.U16();
  if (source == 0) {
    FloErrorAt(flo, tag, number, FloErrorCode::Source);
    return nullptr;
  }
  auto* target = new (std::nothrow) DrawTarget{};
  PEDef* element = target ? MakePEDef(flo, tag, raw, 1) : nullptr;
  if (!element) {
    delete target;
    FloErrorAt(flo, tag, number, FloErrorCode::Alloc);
    return nullptr;
  }
  element->privateBlock.reset(target);
  element->flags |= kExportElement;
  element->definition = &definition;
  element->inputs[0].sourceTag = source;
  target->dstX = in.I16();
  target->dstY = in.I16();
  in.Skip(2);
  target->drawableId = in.U32();
  target->gcId = in.U32();
  return element;
}

PEDef* MakeExportDrawable(FloDef& flo, uint16_t tag, const RawElement& raw) {
  return MakeDrawableExport(flo, tag, raw, ElementType::ExportDrawable, kDrawableDefinition);
}

PEDef* MakeExportDrawablePlane(FloDef& flo, uint16_t tag, const RawElement& raw) {
  return MakeDrawableExport(flo, tag, raw, ElementType::ExportDrawablePlane, kPlaneDefinition);
}

// The rows of the lines that have arrived, in the layout that PutImage takes.
struct DrawState : ElementState {
  CoreImageFormat format = CoreImageFormat::ZPixmap;
  uint32_t rowBytes = 0;
  uint32_t bitsPerPixel = 1;
  BitOrder pixelOrder = BitOrder::MSFirst;
  BitOrder fillOrder = BitOrder::MSFirst;
  std::vector<uint8_t> rows;
};

bool CreateDraw(FloDef& flo, PEDef& element, CoreImageFormat format) {
  if (!MakePETex(flo, element, false, false)) return false;
  auto* state = new (std::nothrow) DrawState{};
  if (!state) {
    FloError(flo, element, FloErrorCode::Alloc);
    return false;
  }
  ContextOf(element).state.reset(state);
  const CoreDrawable& drawable = TargetOf(element).drawable;
  const uint32_t width = element.format[0].width;
  state->format = format;
  constexpr uint32_t kBitmapPad = 32;
  uint32_t pad = kBitmapPad;
  if (format == CoreImageFormat::ZPixmap) {
    state->bitsPerPixel = drawable.bitsPerPixel;
    pad = drawable.scanlinePad;
    state->pixelOrder = drawable.imageMsbFirst ? BitOrder::MSFirst : BitOrder::LSFirst;
  }
  // One-bit pixels and bitmaps follow the bitmap bit order, deeper pixels the image byte order.
  const bool msbFirst = state->bitsPerPixel == 1 ? drawable.bitmapMsbFirst : drawable.imageMsbFirst;
  state->fillOrder = msbFirst ? BitOrder::MSFirst : BitOrder::LSFirst;
  const uint64_t bits = (uint64_t{width} * state->bitsPerPixel + pad - 1) / pad * pad;
  if (bits / 8 > UINT32_MAX) {
    FloError(flo, element, FloErrorCode::Alloc);
    return false;
  }
  state->rowBytes = static_cast<uint32_t>(bits / 8);
  return true;
}

bool CreateExportDrawable(FloDef& flo, PEDef& element) { return CreateDraw(flo, element, CoreImageFormat::ZPixmap); }
bool CreateExportDrawablePlane(FloDef& flo, PEDef& element) {
  return CreateDraw(flo, element, CoreImageFormat::XYBitmap);
}

bool InitializeDraw(FloDef& flo, PEDef& element) { return InitReceptors(flo, element, 0, 1); }

// The drawable that the id names now must still be the one that prepare checked.
bool DrawableStillFits(FloDef& flo, PEDef& element) {
  DrawTarget& target = TargetOf(element);
  CoreDrawable now;
  const bool found = flo.owner && !Core().Gone(*flo.owner) && Core().LookupDrawable(*flo.owner, target.drawableId, now);
  if (found && now.depth == target.drawable.depth && now.bitsPerPixel == target.drawable.bitsPerPixel) return true;
  FloErrorValue(flo, element, FloErrorCode::Drawable, target.drawableId);
  return false;
}

bool Draw(FloDef& flo, PEDef& element, uint32_t firstLine, uint32_t lines) {
  DrawTarget& target = TargetOf(element);
  auto& state = static_cast<DrawState&>(*ContextOf(element).state);
  const DrawResult result =
      Core().PutImage(*flo.owner, target.drawableId, target.gcId, target.dstX,
                      static_cast<int>(target.dstY + static_cast<int64_t>(firstLine)), state.format,
                      target.drawable.depth, element.format[0].width, lines, state.rows);
  switch (result) {
    case DrawResult::Drawn:
      return true;
    case DrawResult::NoDrawable:
      FloErrorValue(flo, element, FloErrorCode::Drawable, target.drawableId);
      return false;
    case DrawResult::NoGC:
      FloErrorValue(flo, element, FloErrorCode::GC, target.gcId);
      return false;
    case DrawResult::Mismatch:
      FloError(flo, element, FloErrorCode::Match);
      return false;
    case DrawResult::NoMemory:
      break;
  }
  FloError(flo, element, FloErrorCode::Alloc);
  return false;
}

// Every line that has arrived becomes a row, and the rows are drawn at once.
bool ActivateDraw(FloDef& flo, PEDef& element) {
  if (!DrawableStillFits(flo, element)) return false;
  PETex& context = ContextOf(element);
  auto& state = static_cast<DrawState&>(*context.state);
  BandRec& source = context.receptors[0].band[0];
  const BandFormat& format = *source.format;
  const uint32_t first = source.current;
  state.rows.clear();
  while (source.current < format.height) {
    const uint8_t* line = GetSourceLine(flo, context, source, 1, true);
    if (!line) break;
    const size_t at = state.rows.size();
    try {
      state.rows.resize(at + state.rowBytes, 0);
    } catch (const std::bad_alloc&) {
      FloError(flo, element, FloErrorCode::Alloc);
      return false;
    }
    uint8_t* row = state.rows.data() + at;
    for (uint32_t x = 0; x < format.width; ++x)
      WriteField(row, uint64_t{x} * state.bitsPerPixel, state.bitsPerPixel, PixelOf(format.dataClass, line, x),
                 state.pixelOrder, state.fillOrder);
    ++source.current;
  }
  if (source.current > first && !Draw(flo, element, first, source.current - first)) return false;
  ReleaseSourceLines(flo, context, source);
  return false;
}

bool AnalyzeExportDrawable(FloDef&, PEDef& element) {
  element.execution = {CreateExportDrawable, InitializeDraw, ActivateDraw, nullptr, ResetReceptorsAndEmitter, nullptr};
  return true;
}

bool AnalyzeExportDrawablePlane(FloDef&, PEDef& element) {
  element.execution = {CreateExportDrawablePlane, InitializeDraw, ActivateDraw, nullptr,
                       ResetReceptorsAndEmitter,  nullptr};
  return true;
}

}  // namespace

void AddDrawableElements() {
  elementTable[static_cast<uint16_t>(ElementType::ExportDrawable)] = {MakeExportDrawable, AnalyzeExportDrawable};
  elementTable[static_cast<uint16_t>(ElementType::ExportDrawablePlane)] = {MakeExportDrawablePlane,
                                                                           AnalyzeExportDrawablePlane};
}

}  // namespace xserver::xie
