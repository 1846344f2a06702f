// The drawable elements. ImportDrawable and ImportDrawablePlane read a rectangle of a window or
// pixmap, all planes or one, into canonical lines; what other windows cover takes the element's
// fill, and is reported with ImportObscured when the element asks for it. ExportDrawable and
// ExportDrawablePlane draw canonical lines through a GC, as the server's images of the drawable's
// depth or as bitmaps.
// The drawable is looked up again at every activation, since its id may have been freed and given
// to another drawable while the photoflo waited; one of another depth ends the photoflo.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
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

// The drawable and GC of the element, which must agree in depth; `gc` gets the GC's state. After
// prepare the drawable must still have the layout that prepare found.
bool LookupDrawableAndGC(FloDef& flo, PEDef& element, CoreGC& gc, const CoreDrawable* prepared = nullptr) {
  DrawTarget& target = TargetOf(element);
  if (!flo.owner || Core().Gone(*flo.owner)) {
    FloError(flo, element, FloErrorCode::Access);
    return false;
  }
  const bool found = Core().LookupDrawable(*flo.owner, target.drawableId, target.drawable);
  if (!found ||
      (prepared && !target.drawable.inputOnly &&
       (target.drawable.depth != prepared->depth || target.drawable.bitsPerPixel != prepared->bitsPerPixel))) {
    FloErrorValue(flo, element, FloErrorCode::Drawable, target.drawableId);
    return false;
  }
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

bool LookupDrawableAndGC(FloDef& flo, PEDef& element) {
  CoreGC gc;
  return LookupDrawableAndGC(flo, element, gc);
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

// ExportDrawable: the line conversion, none when the canonical lines are the server's rows, and
// the line buffer that it writes into when a strip's data may not be overwritten.
struct DrawState;
using LineConversion = void (*)(const DrawState& state, const BandFormat& format, uint8_t* from, uint8_t* to);

struct DrawState : ElementState {
  LineConversion convert = nullptr;
  std::vector<uint8_t> lineBuffer;
  CoreImageFormat format = CoreImageFormat::ZPixmap;
  uint32_t rowBytes = 0;  // of the server's rows
  uint32_t bitsPerPixel = 1;
  BitOrder pixelOrder = BitOrder::MSFirst;
  BitOrder fillOrder = BitOrder::MSFirst;
};

// 32-bit pixels to 3 bytes, in the image byte order: least significant byte first for LSBFirst.
// Forward in place: each pixel is read before its bytes are written.
void Pack32To24(const DrawState& state, const BandFormat& format, uint8_t* from, uint8_t* to) {
  const bool msbFirst = state.fillOrder == BitOrder::MSFirst;
  for (uint32_t x = 0; x < format.width; ++x) {
    const uint32_t value = CanonicalLine<DataClass::Quad>::Get(from, x);
    uint8_t* at = to + size_t{x} * 3;
    for (int k = 0; k < 3; ++k) at[k] = static_cast<uint8_t>(value >> (8 * (msbFirst ? 2 - k : k)));
  }
  std::memset(to + size_t{format.width} * 3, 0, state.rowBytes - size_t{format.width} * 3);
}

// Two byte pixels to a byte: the first in the low nibble for LSBFirst, as the import reads it, in
// the high nibble for MSBFirst.
void Pack8To4(const DrawState& state, const BandFormat& format, uint8_t* from, uint8_t* to) {
  const unsigned firstShift = state.fillOrder == BitOrder::MSFirst ? 4 : 0;
  for (uint32_t x = 0; x < format.width; x += 2) {
    const uint8_t first = from[x] & 0xF;
    const uint8_t second = x + 1 < format.width ? from[x + 1] & 0xF : 0;
    to[x / 2] = static_cast<uint8_t>(first << firstShift | second << (4 - firstShift));
  }
  std::memset(to + (size_t{format.width} + 1) / 2, 0, state.rowBytes - (size_t{format.width} + 1) / 2);
}

// Any other layout of the server's, field by field, into the line buffer.
void RepackPixels(const DrawState& state, const BandFormat& format, uint8_t* from, uint8_t* to) {
  std::memset(to, 0, state.rowBytes);
  for (uint32_t x = 0; x < format.width; ++x)
    WriteField(to, uint64_t{x} * state.bitsPerPixel, state.bitsPerPixel, PixelOf(format.dataClass, from, x),
               state.pixelOrder, state.fillOrder);
}

// Whether canonical lines of the format have the bytes of the server's rows for the drawable: bits
// most significant first, multi-byte pixels as this machine holds them, which is least significant
// byte first.
bool CanonicalIsServers(const BandFormat& canonical, const DrawState& state) {
  if (canonical.stride != state.bitsPerPixel) return false;
  if (state.bitsPerPixel == 1) return state.fillOrder == BitOrder::MSFirst;
  if (state.bitsPerPixel == 8) return true;
  return state.fillOrder == BitOrder::LSFirst && std::endian::native == std::endian::little;
}

bool CreateDraw(FloDef& flo, PEDef& element) {
  if (!MakePETex(flo, element, false, false)) return false;
  auto* state = new (std::nothrow) DrawState{};
  if (!state) {
    FloError(flo, element, FloErrorCode::Alloc);
    return false;
  }
  ContextOf(element).state.reset(state);
  return true;
}

// The server's row layout for the drawable as prepare found it.
bool SetUpRows(FloDef& flo, PEDef& element, DrawState& state, CoreImageFormat format) {
  const CoreDrawable& drawable = TargetOf(element).drawable;
  state.format = format;
  constexpr uint32_t kBitmapPad = 32;
  uint32_t pad = kBitmapPad;
  state.bitsPerPixel = 1;
  state.pixelOrder = BitOrder::MSFirst;
  if (format == CoreImageFormat::ZPixmap) {
    state.bitsPerPixel = drawable.bitsPerPixel;
    pad = drawable.scanlinePad;
    state.pixelOrder = drawable.imageMsbFirst ? BitOrder::MSFirst : BitOrder::LSFirst;
  }
  // One-bit pixels and bitmaps follow the bitmap bit order, deeper pixels the image byte order.
  const bool msbFirst = state.bitsPerPixel == 1 ? drawable.bitmapMsbFirst : drawable.imageMsbFirst;
  state.fillOrder = msbFirst ? BitOrder::MSFirst : BitOrder::LSFirst;
  const uint64_t bits = (uint64_t{element.format[0].width} * state.bitsPerPixel + pad - 1) / pad * pad;
  if (bits / 8 > UINT32_MAX) {
    FloError(flo, element, FloErrorCode::Alloc);
    return false;
  }
  state.rowBytes = static_cast<uint32_t>(bits / 8);
  return true;
}

bool ActivateExportDrawableStrips(FloDef& flo, PEDef& element);
bool ActivateExportDrawableLines(FloDef& flo, PEDef& element);
bool ActivateExportDrawablePlane(FloDef& flo, PEDef& element);
bool ActivateExportDrawableStipple(FloDef& flo, PEDef& element);

// Canonical lines that are the drawable's rows go a strip at a time; any other layout a line at a
// time, converted when the pixel size or order differs.
bool InitializeExportDrawable(FloDef& flo, PEDef& element) {
  auto& state = static_cast<DrawState&>(*ContextOf(element).state);
  if (!SetUpRows(flo, element, state, CoreImageFormat::ZPixmap)) return false;
  const BandFormat& input = element.inputs[0].format[0];
  const BandFormat& output = element.format[0];
  state.convert = nullptr;
  state.lineBuffer = {};
  const bool asTheyAre = CanonicalIsServers(input, state);
  if (asTheyAre && input.pitch == output.pitch) {
    element.execution.activate = ActivateExportDrawableStrips;
  } else {
    element.execution.activate = ActivateExportDrawableLines;
    if (!asTheyAre) {
      const bool littleEndian = std::endian::native == std::endian::little;
      if (input.stride == 32 && output.stride == 24 && littleEndian)
        state.convert = Pack32To24;
      else if (input.stride == 8 && output.stride == 4)
        state.convert = Pack8To4;
      else
        state.convert = RepackPixels;
      try {
        state.lineBuffer.assign(std::max<size_t>(state.rowBytes, output.pitch / 8), 0);
      } catch (const std::bad_alloc&) {
        FloError(flo, element, FloErrorCode::Alloc);
        return false;
      }
    }
  }
  return InitReceptors(flo, element, 0, 1);
}

// Into a window the plane is a bitmap painted in the GC's colours; into a pixmap of depth 1 it is
// the pixmap's one plane, its bits copied. A deeper pixmap, whose planes one bit plane does not
// fill, is painted like a window. A stippled GC pushes its fill through the plane's 1 bits.
bool InitializeExportDrawablePlane(FloDef& flo, PEDef& element) {
  CoreGC gc;
  const CoreDrawable prepared = TargetOf(element).drawable;
  if (!LookupDrawableAndGC(flo, element, gc, &prepared)) return false;
  auto& state = static_cast<DrawState&>(*ContextOf(element).state);
  const CoreDrawable& drawable = TargetOf(element).drawable;
  const bool onePlane = !drawable.window && drawable.depth == 1;
  if (!SetUpRows(flo, element, state, onePlane ? CoreImageFormat::XYPixmap : CoreImageFormat::XYBitmap)) return false;
  state.convert = state.fillOrder == BitOrder::MSFirst ? nullptr : RepackPixels;
  try {
    state.lineBuffer.assign(state.convert ? state.rowBytes : 0, 0);
  } catch (const std::bad_alloc&) {
    FloError(flo, element, FloErrorCode::Alloc);
    return false;
  }
  element.execution.activate = gc.stippled ? ActivateExportDrawableStipple : ActivateExportDrawablePlane;
  return InitReceptors(flo, element, 0, 1);
}

// The drawable and GC that the ids name now; the drawable must still have the layout that
// prepare found.
bool DrawableStillFits(FloDef& flo, PEDef& element) {
  const CoreDrawable prepared = TargetOf(element).drawable;
  CoreGC gc;
  return LookupDrawableAndGC(flo, element, gc, &prepared);
}

bool Drawn(FloDef& flo, PEDef& element, DrawResult result) {
  const DrawTarget& target = TargetOf(element);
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

// Rows `lines` of the image from `firstLine` on.
bool Draw(FloDef& flo, PEDef& element, uint32_t firstLine, uint32_t lines, uint32_t leftPad, uint32_t pitch,
          const uint8_t* rows) {
  DrawTarget& target = TargetOf(element);
  auto& state = static_cast<DrawState&>(*ContextOf(element).state);
  const size_t bytes = size_t{pitch} * (lines - 1) + state.rowBytes;
  const int y = static_cast<int>(target.dstY + static_cast<int64_t>(firstLine));
  return Drawn(flo, element,
               Core().PutImage(*flo.owner, target.drawableId, target.gcId, target.dstX, y, state.format,
                               target.drawable.depth, element.format[0].width, lines, leftPad, {rows, bytes}));
}

// Each strip of the source is drawn with one image of its lines.
bool ActivateExportDrawableStrips(FloDef& flo, PEDef& element) {
  if (!DrawableStillFits(flo, element)) return false;
  PETex& context = ContextOf(element);
  BandRec& source = context.receptors[0].band[0];
  while (source.current < source.format->height) {
    const uint8_t* line = GetSourceLine(flo, context, source, 1, true);
    if (!line) break;
    const StripRec& strip = *source.strips[source.currentStrip];
    const uint32_t lines = std::min(source.mappedEnd, source.format->height) - source.current;
    if (!Draw(flo, element, source.current, lines, strip.bitOffset, source.pitch, line)) return false;
    source.current += lines;
  }
  ReleaseSourceLines(flo, context, source);
  return false;
}

// Each line is drawn on its own: as it is, or converted where it lies when its strip's data may be
// overwritten, else into the line buffer.
bool ActivateExportDrawableLines(FloDef& flo, PEDef& element) {
  if (!DrawableStillFits(flo, element)) return false;
  PETex& context = ContextOf(element);
  auto& state = static_cast<DrawState&>(*context.state);
  BandRec& source = context.receptors[0].band[0];
  while (source.current < source.format->height) {
    uint8_t* line = GetSourceLine(flo, context, source, 1, true);
    if (!line) break;
    const StripRec& strip = *source.strips[source.currentStrip];
    uint8_t* row = line;
    uint32_t leftPad = strip.bitOffset;
    if (state.convert) {
      row = CanWriteInPlace(strip) && state.convert != RepackPixels ? line : state.lineBuffer.data();
      state.convert(state, *source.format, line, row);
      leftPad = 0;
    }
    if (!Draw(flo, element, source.current, 1, leftPad, source.pitch, row)) return false;
    ++source.current;
  }
  ReleaseSourceLines(flo, context, source);
  return false;
}

// The plane's strips as bitmaps (or as a one-plane pixmap's plane), a strip at a time, or a line
// at a time when the server's bitmaps take their bits the other way round.
bool ActivateExportDrawablePlane(FloDef& flo, PEDef& element) {
  auto& state = static_cast<DrawState&>(*ContextOf(element).state);
  return state.convert ? ActivateExportDrawableLines(flo, element) : ActivateExportDrawableStrips(flo, element);
}

// A stippled GC paints only under the plane's 1 bits: at most this many lines are pushed at once.
constexpr uint32_t kStippleLines = 64;

bool ActivateExportDrawableStipple(FloDef& flo, PEDef& element) {
  if (!DrawableStillFits(flo, element)) return false;
  PETex& context = ContextOf(element);
  auto& state = static_cast<DrawState&>(*context.state);
  DrawTarget& target = TargetOf(element);
  BandRec& source = context.receptors[0].band[0];
  const uint32_t width = element.format[0].width;
  // One bitmap of width x 64 for the whole activation.
  DrawResult begun = DrawResult::Drawn;
  const std::unique_ptr<CorePush> push =
      Core().BeginPush(*flo.owner, target.drawableId, target.gcId, width, kStippleLines, begun);
  if (!push) return Drawn(flo, element, begun == DrawResult::Drawn ? DrawResult::NoMemory : begun);
  std::vector<uint8_t> reordered;
  while (source.current < source.format->height) {
    if (!GetSourceLine(flo, context, source, 1, true)) break;
    const StripRec& strip = *source.strips[source.currentStrip];
    const uint32_t end = std::min(source.mappedEnd, source.format->height);
    while (source.current < end) {
      const uint32_t lines = std::min(end - source.current, kStippleLines);
      const uint8_t* rows = source.line;
      uint32_t leftPad = strip.bitOffset;
      if (state.convert) {
        // The server's bitmaps take their bits least significant first.
        reordered.assign(size_t{state.rowBytes} * lines, 0);
        for (uint32_t k = 0; k < lines; ++k)
          state.convert(state, *source.format, source.line + size_t{source.pitch} * k,
                        reordered.data() + size_t{state.rowBytes} * k);
        rows = reordered.data();
        leftPad = 0;
      }
      const uint32_t pitch = state.convert ? state.rowBytes : source.pitch;
      const int y = static_cast<int>(target.dstY + static_cast<int64_t>(source.current));
      const size_t bytes = size_t{pitch} * (lines - 1) + state.rowBytes;
      if (!Drawn(flo, element, push->Push(target.dstX, y, lines, leftPad, {rows, bytes}))) return false;
      source.current += lines;
      if (source.current < end && !GetSourceLine(flo, context, source, 1, false)) break;
    }
  }
  ReleaseSourceLines(flo, context, source);
  return false;
}

// The line buffer goes with the execution; the next one makes its own.
void ResetExportDrawable(FloDef& flo, PEDef& element) {
  if (auto* state = static_cast<DrawState*>(ContextOf(element).state.get())) state->lineBuffer = {};
  ResetReceptorsAndEmitter(flo, element);
}

bool miAnalyzeExportDrawable(FloDef&, PEDef& element) {
  element.execution = {CreateDraw, InitializeExportDrawable, ActivateExportDrawableStrips,
                       nullptr,    ResetExportDrawable,      nullptr};
  return true;
}

bool miAnalyzeExportDrawablePlane(FloDef&, PEDef& element) {
  element.execution = {CreateDraw, InitializeExportDrawablePlane, ActivateExportDrawablePlane,
                       nullptr,    ResetReceptorsAndEmitter,      nullptr};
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

// The checks and formats of both drawable imports; a plane import checks its bit plane after the
// sizes and gives a band of two levels.
bool PrepDrawableSource(FloDef& flo, PEDef& element, bool plane) {
  DrawableSource& params = SourceOf(element);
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

bool PrepImportDrawable(FloDef& flo, PEDef& element) { return PrepDrawableSource(flo, element, false); }
bool PrepImportDrawablePlane(FloDef& flo, PEDef& element) { return PrepDrawableSource(flo, element, true); }

constexpr DefinitionVector kImportDrawableDefinition{PrepImportDrawable, nullptr};
constexpr DefinitionVector kImportDrawablePlaneDefinition{PrepImportDrawablePlane, nullptr};

PEDef* MakeDrawableImport(FloDef& flo, uint16_t tag, const RawElement& raw, ElementType type, size_t bytes) {
  const auto number = static_cast<uint16_t>(type);
  if (raw.bytes.size() != bytes) {
    FloErrorAt(flo, tag, number, FloErrorCode::Length);
    return nullptr;
  }
  DrawableSource* params = nullptr;
  PEDef* element = MakeElementWith(flo, tag, raw, number, 1, kImportElement, params);
  if (!element) return nullptr;
  element->definition =
      type == ElementType::ImportDrawablePlane ? &kImportDrawablePlaneDefinition : &kImportDrawableDefinition;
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

// The obscured rectangles collected for the report (only for a window with notify set) and the
// line conversion of ImportDrawable, with the line buffer for rows that do not fit the output line.
struct ReadState;
using RowConversion = void (*)(const ReadState& state, const BandFormat& format, const uint8_t* from, uint8_t* to);

struct ReadState : ElementState {
  bool collecting = false;
  std::vector<CoreRect> obscured;  // the region's banded boxes
  RowConversion convert = nullptr;
  std::vector<uint8_t> lineBuffer;
  uint32_t rowBytes = 0;  // of the server's rows
  uint32_t bitsPerPixel = 1;
  BitOrder pixelOrder = BitOrder::MSFirst;
  BitOrder fillOrder = BitOrder::MSFirst;
  uint32_t depthMask = 0;  // the bits of a pixel that hold its value, when it has others
};

// 3-byte pixels to 32-bit ones in the image byte order: the first byte is bits 0-7 for LSBFirst,
// bits 16-23 for MSBFirst. Backwards from the end, so that it works in place.
void Expand24To32(const ReadState& state, const BandFormat& format, const uint8_t* from, uint8_t* to) {
  const bool msbFirst = state.fillOrder == BitOrder::MSFirst;
  for (uint32_t x = format.width; x-- > 0;) {
    const uint8_t* at = from + size_t{x} * 3;
    uint32_t value = 0;
    for (int k = 0; k < 3; ++k) value |= uint32_t{at[k]} << (8 * (msbFirst ? 2 - k : k));
    CanonicalLine<DataClass::Quad>::Set(to, x, value);
  }
}

// Two 4-bit pixels a byte to a byte each: the low nibble is the first pixel for LSBFirst, the high
// nibble for MSBFirst. Backwards from the end, so that it works in place.
void Expand4To8(const ReadState& state, const BandFormat& format, const uint8_t* from, uint8_t* to) {
  const unsigned firstShift = state.fillOrder == BitOrder::MSFirst ? 4 : 0;
  for (uint32_t x = format.width; x-- > 0;) {
    const unsigned shift = x % 2 == 0 ? firstShift : 4 - firstShift;
    to[x] = static_cast<uint8_t>(from[x / 2] >> shift & 0xF);
  }
}

// Any other layout of the server's, field by field, from the line buffer.
void UnpackPixels(const ReadState& state, const BandFormat& format, const uint8_t* from, uint8_t* to) {
  std::memset(to, 0, format.pitch / 8);
  for (uint32_t x = 0; x < format.width; ++x)
    SetPixel(format.dataClass, to, x,
             ReadField(from, uint64_t{x} * state.bitsPerPixel, state.bitsPerPixel, state.pixelOrder, state.fillOrder));
}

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

bool ActivateImportDrawableStrips(FloDef& flo, PEDef& element);
bool ActivateImportDrawableLines(FloDef& flo, PEDef& element);
bool ActivateImportDrawablePlane(FloDef& flo, PEDef& element);

// Rows that are canonical lines are read a strip at a time; any other layout a line at a time,
// converted when the pixel size or order differs.
bool InitializeImportDrawable(FloDef& flo, PEDef& element) {
  auto& state = static_cast<ReadState&>(*ContextOf(element).state);
  const DrawableSource& params = SourceOf(element);
  const CoreDrawable& drawable = params.drawable;
  const bool plane = params.bitPlane != 0;
  const BandFormat& input = element.inputs[0].format[0];
  const BandFormat& output = element.format[0];
  constexpr uint64_t kBitmapPad = 32;
  const uint64_t pad = plane ? kBitmapPad : drawable.scanlinePad;
  state.bitsPerPixel = plane ? 1 : drawable.bitsPerPixel;
  state.rowBytes = static_cast<uint32_t>((uint64_t{state.bitsPerPixel} * params.width + pad - 1) / pad * pad / 8);
  // Planes are bitmaps; pixels follow the image byte order, one-bit pixels the bitmap bit order.
  const bool fillMsbFirst = state.bitsPerPixel == 1 ? drawable.bitmapMsbFirst : drawable.imageMsbFirst;
  state.fillOrder = fillMsbFirst ? BitOrder::MSFirst : BitOrder::LSFirst;
  state.pixelOrder = drawable.imageMsbFirst ? BitOrder::MSFirst : BitOrder::LSFirst;
  const uint32_t stride = plane ? 1 : input.stride;
  state.depthMask = !plane && output.depth < stride && stride >= 8 ? output.levels - 1 : 0;
  bool asTheyAre = stride == output.stride;
  if (stride == 1)
    asTheyAre = asTheyAre && fillMsbFirst;
  else if (stride > 8)
    asTheyAre = asTheyAre && !fillMsbFirst && std::endian::native == std::endian::little;
  state.convert = nullptr;
  if (plane && asTheyAre) {
    element.execution.activate = ActivateImportDrawablePlane;
  } else if (asTheyAre && state.rowBytes == output.pitch / 8) {
    element.execution.activate = ActivateImportDrawableStrips;
  } else {
    element.execution.activate = ActivateImportDrawableLines;
    const bool littleEndian = std::endian::native == std::endian::little;
    if (asTheyAre)
      state.convert = nullptr;
    else if (stride == 24 && output.stride == 32 && littleEndian)
      state.convert = Expand24To32;
    else if (stride == 4 && output.stride == 8)
      state.convert = Expand4To8;
    else
      state.convert = UnpackPixels;
  }
  // Rows longer than the output line, and the rows that a conversion cannot take where they lie,
  // are read into the line buffer.
  const bool buffered = state.convert == UnpackPixels || state.rowBytes > output.pitch / 8;
  try {
    state.lineBuffer.assign(element.execution.activate == ActivateImportDrawableLines && buffered ? state.rowBytes : 0,
                            0);
  } catch (const std::bad_alloc&) {
    FloError(flo, element, FloErrorCode::Alloc);
    return false;
  }
  state.obscured.clear();
  state.collecting = params.notify && drawable.window;
  return InitEmitter(flo, element, 0, -1);
}

// The drawable that the id names now, which must still have the layout that prepare found; null
// without an error when the photoflo's owner has gone.
bool LookupImportDrawable(FloDef& flo, PEDef& element) {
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
  return true;
}

// Whether the boxes already are a region's: band by band from the top, the boxes of a band in x
// order and apart, as the server's regions give them.
bool AreBanded(std::span<const CoreRect> rects) {
  for (size_t i = 0; i < rects.size(); ++i) {
    const CoreRect& r = rects[i];
    if (r.width == 0 || r.height == 0) return false;
    if (i == 0) continue;
    const CoreRect& p = rects[i - 1];
    const bool sameBand = r.y == p.y && r.height == p.height;
    if (sameBand ? int32_t{r.x} <= int32_t{p.x} + p.width : int32_t{r.y} < int32_t{p.y} + p.height) return false;
  }
  return true;
}

// The union of rectangles as a region's y-x banded boxes: a band is a run of rows that cover the same
// columns, its boxes in x order and not touching, and no two adjacent bands cover the same columns.
std::vector<CoreRect> BandedBoxes(std::span<const CoreRect> rects) {
  if (AreBanded(rects)) return {rects.begin(), rects.end()};
  std::vector<int32_t> edges;
  for (const CoreRect& r : rects) {
    if (r.width == 0 || r.height == 0) continue;
    edges.push_back(r.y);
    edges.push_back(int32_t{r.y} + r.height);
  }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  using Spans = std::vector<std::pair<int32_t, int32_t>>;
  struct Band {
    int32_t y1, y2;
    Spans spans;
  };
  std::vector<Band> bands;
  for (size_t i = 0; i + 1 < edges.size(); ++i) {
    const int32_t y1 = edges[i], y2 = edges[i + 1];
    Spans spans;
    for (const CoreRect& r : rects)
      if (r.width && r.y <= y1 && int32_t{r.y} + r.height >= y2) spans.emplace_back(r.x, int32_t{r.x} + r.width);
    std::sort(spans.begin(), spans.end());
    Spans merged;
    for (const auto& span : spans) {
      if (!merged.empty() && span.first <= merged.back().second)
        merged.back().second = std::max(merged.back().second, span.second);
      else
        merged.push_back(span);
    }
    if (merged.empty()) continue;
    if (!bands.empty() && bands.back().y2 == y1 && bands.back().spans == merged)
      bands.back().y2 = y2;
    else
      bands.push_back({y1, y2, std::move(merged)});
  }
  std::vector<CoreRect> boxes;
  for (const Band& band : bands)
    for (const auto& [x1, x2] : band.spans)
      boxes.push_back({static_cast<int16_t>(x1), static_cast<int16_t>(band.y1), static_cast<uint16_t>(x2 - x1),
                       static_cast<uint16_t>(band.y2 - band.y1)});
  return boxes;
}

// The boxes of a region's last band.
std::span<CoreRect> LastBand(std::vector<CoreRect>& boxes) {
  size_t first = boxes.size();
  while (first > 0 && boxes[first - 1].y == boxes.back().y) --first;
  return std::span(boxes).subspan(first);
}
// How many boxes its first band has.
size_t FirstBandSize(std::span<const CoreRect> boxes) {
  size_t count = 0;
  while (count < boxes.size() && boxes[count].y == boxes.front().y) ++count;
  return count;
}

// Adds the covered parts of a read to the region to be reported. The reads go down the image, so
// that a read's boxes lie below the region's and only its last band may continue into them.
void AddObscured(std::vector<CoreRect>& region, std::span<const CoreRect> rects) {
  std::vector<CoreRect> added = BandedBoxes(rects);
  if (added.empty()) return;
  const int32_t bottom = region.empty() ? INT32_MIN : int32_t{region.back().y} + region.back().height;
  if (added.front().y < bottom) {
    region.insert(region.end(), added.begin(), added.end());
    region = BandedBoxes(region);
    return;
  }
  size_t skip = 0;
  if (bottom == added.front().y) {
    const std::span<CoreRect> last = LastBand(region);
    const size_t count = FirstBandSize(added);
    const auto sameColumns = [&] {
      for (size_t i = 0; i < count; ++i)
        if (last[i].x != added[i].x || last[i].width != added[i].width) return false;
      return true;
    };
    if (last.size() == count && sameColumns()) {
      for (CoreRect& box : last) box.height = static_cast<uint16_t>(box.height + added.front().height);
      skip = count;
    }
  }
  region.insert(region.end(), added.begin() + static_cast<std::ptrdiff_t>(skip), added.end());
}

// Reads `lines` rows of the rectangle from `first` on into `out`; what other windows cover takes
// the fill, and is collected for the report when asked.
bool ReadDrawable(FloDef& flo, PEDef& element, uint32_t first, uint32_t lines, std::span<uint8_t> out) {
  DrawableSource& params = SourceOf(element);
  auto& state = static_cast<ReadState&>(*ContextOf(element).state);
  const bool plane = params.bitPlane != 0;
  const CoreRect area{params.srcX, static_cast<int16_t>(params.srcY + first), params.width,
                      static_cast<uint16_t>(lines)};
  const CoreImageFormat format = plane ? CoreImageFormat::XYPixmap : CoreImageFormat::ZPixmap;
  const uint32_t planes = plane ? params.bitPlane : UINT32_MAX;
  std::vector<CoreRect> obscured;
  if (!Core().GetImage(*flo.owner, params.drawableId, area, format, planes, params.fill, out, obscured)) {
    FloErrorValue(flo, element, FloErrorCode::Drawable, params.drawableId);
    return false;
  }
  if (state.collecting) AddObscured(state.obscured, obscured);
  return true;
}

// Pixels whose stored bits reach above the depth keep only their value.
void MaskToDepth(const ReadState& state, const BandFormat& format, uint8_t* line, uint32_t lines) {
  if (state.depthMask == 0) return;
  for (uint32_t y = 0; y < lines; ++y, line += format.pitch / 8)
    for (uint32_t x = 0; x < format.width; ++x)
      SetPixel(format.dataClass, line, x, PixelOf(format.dataClass, line, x) & state.depthMask);
}

// The band ends with its last line.
void EndOfImage(FloDef& flo, PETex& context, BandRec& output) {
  if (output.current == output.format->height && (context.emitterMask & output.Bit())) {
    output.final = true;
    FlushOutput(flo, context, output);
  }
}

// One output strip, read with one image of its lines.
bool ActivateImportDrawableStrips(FloDef& flo, PEDef& element) {
  PETex& context = ContextOf(element);
  auto& state = static_cast<ReadState&>(*context.state);
  BandRec& output = context.emitter[0];
  const BandFormat& format = element.format[0];
  if (output.current >= format.height || !(context.emitterMask & output.Bit())) return false;
  if (!LookupImportDrawable(flo, element)) return false;
  uint8_t* line = GetOutputLine(flo, context, output, true);
  if (!line) return false;
  const uint32_t lines = std::min(output.mappedEnd, format.height) - output.current;
  if (!ReadDrawable(flo, element, output.current, lines, {line, size_t{output.pitch} * lines})) return false;
  MaskToDepth(state, format, line, lines);
  output.current += lines;
  EndOfImage(flo, context, output);
  return false;
}

// One output strip, read a line at a time and converted.
bool ActivateImportDrawableLines(FloDef& flo, PEDef& element) {
  PETex& context = ContextOf(element);
  auto& state = static_cast<ReadState&>(*context.state);
  BandRec& output = context.emitter[0];
  const BandFormat& format = element.format[0];
  if (output.current >= format.height || !(context.emitterMask & output.Bit())) return false;
  if (!LookupImportDrawable(flo, element)) return false;
  uint8_t* line = GetOutputLine(flo, context, output, true);
  if (!line) return false;
  const uint32_t end = std::min(output.mappedEnd, format.height);
  while (line) {
    const bool buffered = !state.lineBuffer.empty();
    const std::span<uint8_t> row =
        buffered ? std::span<uint8_t>{state.lineBuffer} : std::span<uint8_t>{line, output.pitch};
    if (!ReadDrawable(flo, element, output.current, 1, row)) return false;
    if (state.convert)
      state.convert(state, format, row.data(), line);
    else if (buffered)
      std::memcpy(line, row.data(), output.pitch);
    MaskToDepth(state, format, line, 1);
    if (++output.current >= end) break;
    line = GetOutputLine(flo, context, output, true);
  }
  EndOfImage(flo, context, output);
  return false;
}

// One output strip of the bit plane, read with one image of its lines.
bool ActivateImportDrawablePlane(FloDef& flo, PEDef& element) { return ActivateImportDrawableStrips(flo, element); }

// The covered parts go to the client once, when the photoflo ends without an error.
void SendImportObscured(FloDef& flo, PEDef& element) {
  auto& state = static_cast<ReadState&>(*ContextOf(element).state);
  const DrawableSource& params = SourceOf(element);
  if (state.collecting) {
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
  }
  state.obscured = {};
  state.collecting = false;
}

void ResetImportDrawable(FloDef& flo, PEDef& element) {
  SendImportObscured(flo, element);
  auto& state = static_cast<ReadState&>(*ContextOf(element).state);
  state.lineBuffer = {};
  ResetEmitter(element);
}

bool miAnalyzeImportDrawable(FloDef&, PEDef& element) {
  element.execution = {CreateImportDrawable,         InitializeImportDrawable,
                       ActivateImportDrawableStrips, nullptr,
                       ResetImportDrawable,          nullptr};
  return true;
}

bool miAnalyzeImportDrawablePlane(FloDef&, PEDef& element) {
  element.execution = {CreateImportDrawable,        InitializeImportDrawable,
                       ActivateImportDrawablePlane, nullptr,
                       ResetImportDrawable,         nullptr};
  return true;
}

}  // namespace

void AddDrawableElements() {
  elementTable[static_cast<uint16_t>(ElementType::ImportDrawable)] = {MakeImportDrawable, miAnalyzeImportDrawable};
  elementTable[static_cast<uint16_t>(ElementType::ImportDrawablePlane)] = {MakeImportDrawablePlane,
                                                                           miAnalyzeImportDrawablePlane};
  elementTable[static_cast<uint16_t>(ElementType::ExportDrawable)] = {MakeExportDrawable, miAnalyzeExportDrawable};
  elementTable[static_cast<uint16_t>(ElementType::ExportDrawablePlane)] = {MakeExportDrawablePlane,
                                                                           miAnalyzeExportDrawablePlane};
}

}  // namespace xserver::xie
