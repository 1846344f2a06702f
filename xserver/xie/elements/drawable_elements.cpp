// The drawable elements. ImportDrawable and ImportDrawablePlane read a rectangle of a window or
// pixmap, all planes or one, into canonical lines; what other windows cover takes the element's
// fill, and is reported with ImportObscured when the element asks for it. ExportDrawable and
// ExportDrawablePlane draw canonical lines through a GC, as the server's images of the drawable's
// depth or as bitmaps.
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
  CoreGC gc;
  if (!Core().LookupGC(*flo.owner, target.gcId, gc)) {
    FloErrorValue(flo, element, FloErrorCode::GC, target.gcId);
    return false;
  }
  if (target.drawable.inputOnly || gc.depth != target.drawable.depth || gc.screen != target.drawable.screen) {
    FloError(flo, element, FloErrorCode::Match);
    return false;
  }
  Core().CacheDrawableAndGC(*flo.owner, target.drawableId, target.gcId);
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
  DrawTarget* target = nullptr;
  PEDef* element = MakeElementWith(flo, tag, raw, number, 1, kExportElement, target);
  if (!element) return nullptr;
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
// Into a window the plane is a bitmap painted in the GC's colours; into a pixmap of depth 1 it is
// the pixmap's one plane, its bits copied. A deeper pixmap, whose planes one bit plane does not
// fill, is painted like a window.
bool CreateExportDrawablePlane(FloDef& flo, PEDef& element) {
  const CoreDrawable& drawable = TargetOf(element).drawable;
  const bool onePlane = !drawable.window && drawable.depth == 1;
  return CreateDraw(flo, element, onePlane ? CoreImageFormat::XYPixmap : CoreImageFormat::XYBitmap);
}

bool InitializeDraw(FloDef& flo, PEDef& element) { return InitReceptors(flo, element, 0, 1); }

// The drawable that the id names now must still be the one that prepare checked.
bool DrawableStillFits(FloDef& flo, PEDef& element) {
  DrawTarget& target = TargetOf(element);
  if (!flo.owner || Core().Gone(*flo.owner)) {
    FloError(flo, element, FloErrorCode::Access);
    return false;
  }
  CoreDrawable now;
  const bool found = Core().LookupDrawable(*flo.owner, target.drawableId, now);
  if (found && now.inputOnly) {
    FloError(flo, element, FloErrorCode::Match);
    return false;
  }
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

bool miAnalyzeExportDrawable(FloDef&, PEDef& element) {
  element.execution = {CreateExportDrawable, InitializeDraw, ActivateDraw, nullptr, ResetReceptorsAndEmitter, nullptr};
  return true;
}

bool miAnalyzeExportDrawablePlane(FloDef&, PEDef& element) {
  element.execution = {CreateExportDrawablePlane, InitializeDraw, ActivateDraw, nullptr,
                       ResetReceptorsAndEmitter,  nullptr};
  return true;
}

// ImportDrawable and ImportDrawablePlane.

constexpr size_t kImportBytes = 24;
constexpr size_t kImportPlaneBytes = 28;

struct DrawableSource : ElementPrivate {
  uint32_t drawableId = 0;
  int16_t srcX = 0;
  int16_t srcY = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  uint32_t fill = 0;
  uint32_t bitPlane = 0;  // 0: all planes
  uint8_t notify = 0;
  CoreDrawable drawable;  // as prepare found it
};

DrawableSource& SourceOf(PEDef& element) { return static_cast<DrawableSource&>(*element.privateBlock); }

bool PrepImportDrawable(FloDef& flo, PEDef& element) {
  DrawableSource& params = SourceOf(element);
  const bool plane = element.type == static_cast<uint16_t>(ElementType::ImportDrawablePlane);
  if (!flo.owner || Core().Gone(*flo.owner)) {
    FloError(flo, element, FloErrorCode::Access);
    return false;
  }
  CoreDrawable& drawable = params.drawable;
  if (!Core().LookupDrawable(*flo.owner, params.drawableId, drawable)) {
    FloErrorValue(flo, element, FloErrorCode::Drawable, params.drawableId);
    return false;
  }
  if (drawable.inputOnly || !drawable.realized) {
    FloErrorValue(flo, element, FloErrorCode::Drawable, params.drawableId);
    return false;
  }
  // The sign-extended position, then the sizes, whose sums do not wrap.
  if (params.srcX < 0 || params.srcY < 0) {
    FloValueError(flo, element, static_cast<uint32_t>(params.srcX < 0 ? params.srcX : params.srcY));
    return false;
  }
  // A rectangle without lines would never be finished, and is refused; one of lines without pixels is read.
  if (params.height == 0) {
    FloValueError(flo, element, 0);
    return false;
  }
  if (params.srcX + params.width > drawable.width) {
    FloValueError(flo, element, params.width);
    return false;
  }
  if (params.srcY + params.height > drawable.height) {
    FloValueError(flo, element, params.height);
    return false;
  }
  if (plane && (params.bitPlane == 0 || (params.bitPlane & (params.bitPlane - 1)) != 0 ||
                (drawable.depth < 32 && params.bitPlane >> drawable.depth != 0))) {
    FloValueError(flo, element, params.bitPlane);
    return false;
  }
  if (drawable.bitsPerPixel == 0 || drawable.scanlinePad == 0) {
    FloErrorValue(flo, element, FloErrorCode::Drawable, params.drawableId);
    return false;
  }
  InputRec& input = element.inputs[0];
  input.bandCount = element.bandCount = 1;
  const uint64_t pad = drawable.scanlinePad;
  input.format[0] = {
      .depth = drawable.depth,
      .width = params.width,
      .height = params.height,
      .levels = drawable.depth >= 32 ? 0 : 1u << drawable.depth,
      .stride = drawable.bitsPerPixel,
      .pitch = static_cast<uint32_t>((uint64_t{drawable.bitsPerPixel} * params.width + pad - 1) / pad * pad)};
  element.format[0] = input.format[0];
  if (plane) element.format[0].levels = 2;
  if (!CompleteBandFormats(element.format.data(), 1)) {
    FloError(flo, element, FloErrorCode::Match);
    return false;
  }
  return true;
}

constexpr DefinitionVector kImportDrawableDefinition{PrepImportDrawable, nullptr};

PEDef* MakeDrawableImport(FloDef& flo, uint16_t tag, const RawElement& raw, ElementType type, size_t bytes) {
  const auto number = static_cast<uint16_t>(type);
  if (raw.bytes.size() != bytes) {
    FloErrorAt(flo, tag, number, FloErrorCode::Length);
    return nullptr;
  }
  DrawableSource* params = nullptr;
  PEDef* element = MakeElementWith(flo, tag, raw, number, 1, kImportElement, params);
  if (!element) return nullptr;
  element->definition = &kImportDrawableDefinition;
  base::ByteReader in = raw.Reader();
  in.Skip(4);
  params->drawableId = in.U32();
  params->srcX = in.I16();
  params->srcY = in.I16();
  params->width = in.U16();
  params->height = in.U16();
  params->fill = in.U32();
  if (type == ElementType::ImportDrawablePlane) params->bitPlane = in.U32();
  params->notify = in.U8();
  return element;
}

PEDef* MakeImportDrawable(FloDef& flo, uint16_t tag, const RawElement& raw) {
  return MakeDrawableImport(flo, tag, raw, ElementType::ImportDrawable, kImportBytes);
}

PEDef* MakeImportDrawablePlane(FloDef& flo, uint16_t tag, const RawElement& raw) {
  return MakeDrawableImport(flo, tag, raw, ElementType::ImportDrawablePlane, kImportPlaneBytes);
}

// The rows of the lines that this activation reads, as the server gave them, and the covered parts
// still to be reported.
struct ReadState : ElementState {
  std::vector<uint8_t> rows;
  uint32_t rowBytes = 0;
  uint32_t firstRow = 0;  // the rectangle's line that `rows` begins with
  uint32_t rowCount = 0;
  std::vector<CoreRect> fill;      // covered parts of these rows, in window coordinates
  std::vector<CoreRect> obscured;  // every covered part so far, to be reported
};

bool CreateImportDrawable(FloDef& flo, PEDef& element) {
  if (!MakePETex(flo, element, false, false)) return false;
  auto* state = new (std::nothrow) ReadState{};
  if (!state) {
    FloError(flo, element, FloErrorCode::Alloc);
    return false;
  }
  ContextOf(element).state.reset(state);
  return true;
}

bool InitializeImportDrawable(FloDef& flo, PEDef& element) {
  auto& state = static_cast<ReadState&>(*ContextOf(element).state);
  state.rowCount = 0;
  state.fill.clear();
  state.obscured.clear();
  return InitEmitter(flo, element, 0, -1);
}

// Adds a covered part to those to be reported: one that continues another straight down becomes part
// of it, as in a region.
void AddObscured(std::vector<CoreRect>& obscured, const CoreRect& r) {
  for (CoreRect& o : obscured) {
    if (o.x == r.x && o.width == r.width && int64_t{o.y} + o.height == r.y) {
      o.height = static_cast<uint16_t>(o.height + r.height);
      return;
    }
  }
  obscured.push_back(r);
}

// Reads the rectangle's lines from `first` on, as many as one output strip holds, while the drawable
// is still the one that prepare checked: each activation sees the drawable as it is then.
bool ReadRows(FloDef& flo, PEDef& element, ReadState& state, uint32_t first) {
  DrawableSource& params = SourceOf(element);
  if (!flo.owner || Core().Gone(*flo.owner)) return false;
  CoreDrawable now;
  const bool found = Core().LookupDrawable(*flo.owner, params.drawableId, now);
  if (found && now.inputOnly) {
    FloError(flo, element, FloErrorCode::Match);
    return false;
  }
  if (!found || now.depth != params.drawable.depth || now.bitsPerPixel != params.drawable.bitsPerPixel ||
      params.srcX + params.width > now.width || params.srcY + params.height > now.height) {
    FloErrorValue(flo, element, FloErrorCode::Drawable, params.drawableId);
    return false;
  }
  const bool plane = params.bitPlane != 0;
  constexpr uint64_t kBitmapPad = 32;
  const uint64_t pad = plane ? kBitmapPad : now.scanlinePad;
  const uint64_t bits = plane ? params.width : uint64_t{now.bitsPerPixel} * params.width;
  state.rowBytes = static_cast<uint32_t>((bits + pad - 1) / pad * pad / 8);
  const uint32_t linePitch = std::max<uint32_t>(1, element.format[0].pitch / 8);
  const uint32_t stripLines = std::max<uint32_t>(1, kStandardStripSize / linePitch);
  const uint32_t count = std::min<uint32_t>(stripLines, params.height - first);
  try {
    state.rows.assign(size_t{state.rowBytes} * count, 0);
  } catch (const std::bad_alloc&) {
    FloError(flo, element, FloErrorCode::Alloc);
    return false;
  }
  std::vector<CoreRect> covered;
  const CoreRect area{params.srcX, static_cast<int16_t>(params.srcY + first), params.width,
                      static_cast<uint16_t>(count)};
  const CoreImageFormat format = plane ? CoreImageFormat::XYPixmap : CoreImageFormat::ZPixmap;
  const uint32_t planes = plane ? params.bitPlane : UINT32_MAX;
  if (!Core().GetImage(*flo.owner, params.drawableId, area, format, planes, state.rows, covered)) {
    FloErrorValue(flo, element, FloErrorCode::Drawable, params.drawableId);
    return false;
  }
  if (!now.window) covered.clear();
  if (params.notify)
    for (const CoreRect& r : covered) AddObscured(state.obscured, r);
  state.fill = std::move(covered);
  state.firstRow = first;
  state.rowCount = count;
  return true;
}

// Pixel x of row y of the rectangle lies in a covered part.
bool Covered(const ReadState& state, const DrawableSource& params, uint32_t x, uint32_t y) {
  const int64_t wx = int64_t{params.srcX} + x, wy = int64_t{params.srcY} + y;
  return std::any_of(state.fill.begin(), state.fill.end(), [&](const CoreRect& r) {
    return wx >= r.x && wx < int64_t{r.x} + r.width && wy >= r.y && wy < int64_t{r.y} + r.height;
  });
}

bool ActivateImportDrawable(FloDef& flo, PEDef& element) {
  PETex& context = ContextOf(element);
  auto& state = static_cast<ReadState&>(*context.state);
  const DrawableSource& params = SourceOf(element);
  BandRec& output = context.emitter[0];
  const BandFormat& format = element.format[0];
  if (output.current >= format.height || !(context.emitterMask & output.Bit())) return false;
  if (!ReadRows(flo, element, state, output.current)) return false;
  const CoreDrawable& drawable = params.drawable;
  const bool plane = params.bitPlane != 0;
  // Planes are bitmaps; pixels follow the image byte order, one-bit pixels the bitmap bit order.
  const uint32_t bits = plane ? 1 : drawable.bitsPerPixel;
  const bool fillMsbFirst = bits == 1 ? drawable.bitmapMsbFirst : drawable.imageMsbFirst;
  const BitOrder fillOrder = fillMsbFirst ? BitOrder::MSFirst : BitOrder::LSFirst;
  const BitOrder pixelOrder = drawable.imageMsbFirst ? BitOrder::MSFirst : BitOrder::LSFirst;
  const uint32_t mask = format.levels == 0 ? UINT32_MAX : format.levels - 1;
  const uint32_t fill = plane ? (params.fill & params.bitPlane ? 1 : 0) : params.fill & mask;
  const uint32_t end = state.firstRow + state.rowCount;
  while (output.current < end && (context.emitterMask & output.Bit())) {
    uint8_t* line = GetOutputLine(flo, context, output, true);
    if (!line) break;
    const uint8_t* row = state.rows.data() + size_t{state.rowBytes} * (output.current - state.firstRow);
    for (uint32_t x = 0; x < format.width; ++x) {
      uint32_t value = ReadField(row, uint64_t{x} * bits, bits, pixelOrder, fillOrder);
      if (!state.fill.empty() && Covered(state, params, x, output.current)) value = fill;
      SetPixel(format.dataClass, line, x, value & mask);
    }
    ++output.current;
  }
  if (output.current == format.height && (context.emitterMask & output.Bit())) {
    output.final = true;
    FlushOutput(flo, context, output);
  }
  return false;
}

// The covered parts go to the client once, when the photoflo ends without an error.
void ResetImportDrawable(FloDef& flo, PEDef& element) {
  auto& state = static_cast<ReadState&>(*ContextOf(element).state);
  const DrawableSource& params = SourceOf(element);
  CoreDrawable drawable;
  const bool found =
      flo.owner && !Core().Gone(*flo.owner) && Core().LookupDrawable(*flo.owner, params.drawableId, drawable);
  if (found && !flo.Failed() && !flo.Is(kFloAborted)) {
    for (const CoreRect& r : state.obscured) {
      flo.event = {XieEvent::ImportObscured,
                   0,
                   {{element.phototag, 2},
                    {element.type, 2},
                    {params.drawableId, 4},
                    {static_cast<uint16_t>(r.x), 2},
                    {static_cast<uint16_t>(r.y), 2},
                    {r.width, 2},
                    {r.height, 2}}};
      XieSendEvent(flo);
    }
  }
  state.obscured.clear();
  state.fill.clear();
  state.rows.clear();
  state.rowCount = 0;
  ResetEmitter(element);
}

bool miAnalyzeImportDrawable(FloDef&, PEDef& element) {
  element.execution = {
      CreateImportDrawable, InitializeImportDrawable, ActivateImportDrawable, nullptr, ResetImportDrawable, nullptr};
  return true;
}

}  // namespace

void AddDrawableElements() {
  elementTable[static_cast<uint16_t>(ElementType::ImportDrawable)] = {MakeImportDrawable, miAnalyzeImportDrawable};
  elementTable[static_cast<uint16_t>(ElementType::ImportDrawablePlane)] = {MakeImportDrawablePlane,
                                                                           miAnalyzeImportDrawable};
  elementTable[static_cast<uint16_t>(ElementType::ExportDrawable)] = {MakeExportDrawable, miAnalyzeExportDrawable};
  elementTable[static_cast<uint16_t>(ElementType::ExportDrawablePlane)] = {MakeExportDrawablePlane,
                                                                           miAnalyzeExportDrawablePlane};
}

}  // namespace xserver::xie
