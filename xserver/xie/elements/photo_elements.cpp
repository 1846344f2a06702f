// ImportClientPhoto and ExportClientPhoto: photos from and to the client, for uncompressed data.
// The import cuts the client's bytes into scanlines at their exact bit positions and unpacks
// them into canonical lines; the export packs canonical lines into scanlines, carrying a
// partly filled byte from one scanline to the next.
#include <algorithm>
#include <vector>

#include "xserver/xie/elements/element_table.h"
#include "xserver/xie/flo/execution.h"
#include "xserver/xie/pixels/uncompressed.h"
#include "xserver/xie/protocol/photoflo_definition.h"
#include "xserver/xie/protocol/techniques.h"

namespace xserver::xie {
namespace {

using base::ByteReader;

constexpr uint32_t kImportFixedWords = 12;
constexpr uint32_t kImportParamsAt = 48;
constexpr uint32_t kExportFixedWords = 3;
constexpr uint32_t kExportParamsAt = 12;
constexpr uint32_t kMaxLevels = 16777216;
constexpr uint32_t kMaxTripleLevels = 65536;
constexpr uint32_t kMaxUnpackedDepth = 24;

enum class ExportNotify : uint8_t { Disable = 1, FirstData = 2, NewData = 3 };

struct PhotoImport : ElementPrivate {
  uint8_t notify = 0;
  uint8_t photoClass = 0;
  uint32_t width[3]{}, height[3]{}, levels[3]{};
  uint16_t technique = 0;
  uint16_t lenParams = 0;
};

struct PhotoExport : ElementPrivate {
  uint8_t notify = 0;
  uint16_t technique = 0;
  uint16_t lenParams = 0;
};

// Where a technique's parameters lie in the element; FloLength when they run past it.
bool ParamsFit(FloDef& flo, uint16_t tag, uint16_t type, const RawElement& raw, uint32_t at, uint16_t lenParams) {
  if (uint64_t{at} + uint64_t{lenParams} * 4 <= raw.bytes.size()) return true;
  FloErrorAt(flo, tag, type, FloErrorCode::Length);
  return false;
}

TechniqueParams ParamsOf(const RawElement& raw, uint32_t at, uint16_t lenParams, ElementType owner) {
  return {raw.bytes.subspan(at, size_t{lenParams} * 4), raw.order, lenParams, false, static_cast<uint16_t>(owner)};
}

// The uncompressed single-band layout of the technique's stored parameters.
UncompressedLayout SingleLayout(const PEDef& element, const BandFormat& pixels, bool decode) {
  const auto* stored = dynamic_cast<const StoredParams*>(element.techniqueBlock.get());
  const std::vector<uint8_t>& p = stored->bytes;
  UncompressedLayout layout;
  layout.fill = BitOrder{p[0]};
  layout.pixel = BitOrder{p[1]};
  layout.stride = p[2];
  layout.leftPad = decode ? p[3] : 0;
  layout.depth = pixels.depth;
  layout.width = pixels.width;
  return layout;
}

// ImportClientPhoto.

bool PrepImportClientPhoto(FloDef& flo, PEDef& element) {
  const auto& params = static_cast<const PhotoImport&>(*element.privateBlock);
  const int bands = params.photoClass == 1 ? 1 : params.photoClass == 2 ? 3 : 0;
  if (bands == 0) {
    FloValueError(flo, element, params.photoClass);
    return false;
  }
  InputRec& input = element.inputs[0];
  input.bandCount = static_cast<uint8_t>(bands);
  for (int b = 0; b < bands; ++b) {
    if (params.width[b] == 0 || params.height[b] == 0 || params.levels[b] == 0) {
      FloValueError(flo, element, 0);
      return false;
    }
    if (params.levels[b] > (bands == 1 ? kMaxLevels : kMaxTripleLevels)) {
      FloError(flo, element, FloErrorCode::Match);
      return false;
    }
    BandFormat& format = input.format[b];
    format = {.band = static_cast<uint8_t>(b),
              .width = params.width[b],
              .height = params.height[b],
              .levels = params.levels[b]};
  }
  if (!CompleteBandFormats(input.format.data(), bands)) {
    FloError(flo, element, FloErrorCode::Match);
    return false;
  }
  element.clientUnits = {1, 1, 1};
  return PrepTechnique(flo, element, {.photoClass = params.photoClass});
}

constexpr DefinitionVector kImportDefinition{PrepImportClientPhoto, nullptr};

PEDef* MakeImportClientPhoto(FloDef& flo, uint16_t tag, const RawElement& raw) {
  const auto type = static_cast<uint16_t>(ElementType::ImportClientPhoto);
  if (raw.bytes.size() < kImportFixedWords * 4) {
    FloErrorAt(flo, tag, type, FloErrorCode::Length);
    return nullptr;
  }
  ByteReader in = raw.Reader();
  in.Skip(4);
  auto* params = new (std::nothrow) PhotoImport{};
  if (!params) {
    FloErrorAt(flo, tag, type, FloErrorCode::Alloc);
    return nullptr;
  }
  std::unique_ptr<ElementPrivate> owned{params};
  params->notify = in.U8();
  params->photoClass = in.U8();
  in.Skip(2);
  for (uint32_t& value : params->width) value = in.U32();
  for (uint32_t& value : params->height) value = in.U32();
  for (uint32_t& value : params->levels) value = in.U32();
  params->technique = in.U16();
  params->lenParams = in.U16();
  if (!ParamsFit(flo, tag, type, raw, kImportParamsAt, params->lenParams)) return nullptr;
  PEDef* element = MakePEDef(flo, tag, raw, 1);
  if (!element) return nullptr;
  element->flags |= kImportElement | kClientImport;
  element->definition = &kImportDefinition;
  element->privateBlock = std::move(owned);
  CopyTechnique(flo, *element, static_cast<uint8_t>(TechniqueGroup::Decode), params->technique,
                ParamsOf(raw, kImportParamsAt, params->lenParams, ElementType::ImportClientPhoto));
  return element;
}

struct ImportState : ElementState {
  UncompressedLayout layout;
  UnpackProc unpack = nullptr;
  uint32_t pitch = 0;  // bits of one scanline
};

ImportState& ImportStateOf(PEDef& element) { return static_cast<ImportState&>(*ContextOf(element).state); }

bool CreateImport(FloDef& flo, PEDef& element) {
  if (!MakePETex(flo, element, false, false)) return false;
  auto* state = new (std::nothrow) ImportState{};
  if (!state) {
    FloError(flo, element, FloErrorCode::Alloc);
    return false;
  }
  ContextOf(element).state.reset(state);
  state->layout = SingleLayout(element, element.format[0], true);
  state->pitch = element.inputs[0].format[0].pitch;
  state->unpack = UnpackerOf(element.format[0].dataClass);
  return true;
}

// The bytes from the first byte of scanline `line` through its last pixel.
std::pair<uint32_t, uint32_t> ScanlineBytes(const ImportState& state, uint32_t line) {
  const uint64_t start = uint64_t{line} * state.pitch;
  const uint64_t last = start + state.layout.leftPad + uint64_t{state.layout.width} * state.layout.stride - 1;
  return {static_cast<uint32_t>(start / 8), static_cast<uint32_t>(last / 8 - start / 8 + 1)};
}

bool InitializeImport(FloDef& flo, PEDef& element) {
  const uint32_t firstLine = ScanlineBytes(ImportStateOf(element), 0).second;
  return InitReceptors(flo, element, 0, firstLine) && InitEmitter(flo, element, 0, -1);
}

void ResetStd(FloDef&, PEDef& element) {
  ResetReceptors(element);
  ResetEmitter(element);
}

void SendDecodeNotify(FloDef& flo, PEDef& element, uint32_t linesProduced) {
  const auto& params = static_cast<const PhotoImport&>(*element.privateBlock);
  if (!params.notify) return;
  const BandFormat& format = element.format[0];
  flo.event = {XieEvent::DecodeNotify,
               0,
               {{element.phototag, 2},
                {element.type, 2},
                {params.technique, 2},
                {1, 1},
                {0, 1},
                {format.width, 4},
                {linesProduced, 4}}};
  XieSendEvent(flo);
}

bool ActivateImport(FloDef& flo, PEDef& element) {
  PETex& context = ContextOf(element);
  ImportState& state = ImportStateOf(element);
  BandRec& source = context.receptors[0].band[0];
  BandRec& output = context.emitter[0];
  const uint32_t height = element.format[0].height;
  while (output.current < height && (context.emitterMask & 1)) {
    const auto [first, count] = ScanlineBytes(state, output.current);
    source.current = first;
    const uint8_t* in = GetSourceLine(flo, context, source, count, false);
    if (!in) {
      if (flo.Failed()) return false;
      if (source.final) {
        SendDecodeNotify(flo, element, output.current);
        FloValueError(flo, element, height);
        return false;
      }
      source.threshold = count;  // run again once the scanline's bytes are all here
      break;
    }
    uint8_t* line = GetOutputLine(flo, context, output, true);
    if (!line) break;
    const uint64_t startBit = uint64_t{output.current} * state.pitch - uint64_t{first} * 8;
    state.unpack(in, startBit, state.layout, line);
    ++output.current;
  }
  if (output.current == height && (context.emitterMask & 1)) {
    source.current = source.endOfData;
    FlushOutput(flo, context, output);
  }
  ReleaseSourceLines(flo, context, source);
  return false;
}

bool AnalyzeImportClientPhoto(FloDef& flo, PEDef& element) {
  const bool single =
      element.technique && element.technique->number == static_cast<uint16_t>(DecodeTechnique::UncompressedSingle);
  if (!single || element.format[0].depth > kMaxUnpackedDepth || !UnpackerOf(element.format[0].dataClass)) {
    FloError(flo, element, FloErrorCode::Implementation);
    return false;
  }
  element.execution = {CreateImport, InitializeImport, ActivateImport, nullptr, ResetStd, nullptr};
  return true;
}

// ExportClientPhoto.

bool PrepExportClientPhoto(FloDef& flo, PEDef& element) {
  const auto& params = static_cast<const PhotoExport&>(*element.privateBlock);
  if (params.notify < static_cast<uint8_t>(ExportNotify::Disable) ||
      params.notify > static_cast<uint8_t>(ExportNotify::NewData)) {
    FloValueError(flo, element, params.notify);
    return false;
  }
  InputRec& input = element.inputs[0];
  const PEDef& source = *input.source;
  input.bandCount = source.bandCount;
  input.format = source.format;
  for (int b = 0; b < input.bandCount; ++b) {
    if (static_cast<uint8_t>(input.format[b].dataClass) >= static_cast<uint8_t>(DataClass::Unconstrained)) {
      FloError(flo, element, FloErrorCode::Match);
      return false;
    }
  }
  element.bandCount = input.bandCount;
  element.format = input.format;
  element.clientUnits = {1, 1, 1};
  return PrepTechnique(flo, element, {});
}

constexpr DefinitionVector kExportDefinition{PrepExportClientPhoto, nullptr};

PEDef* MakeExportClientPhoto(FloDef& flo, uint16_t tag, const RawElement& raw) {
  const auto type = static_cast<uint16_t>(ElementType::ExportClientPhoto);
  if (raw.bytes.size() < kExportFixedWords * 4) {
    FloErrorAt(flo, tag, type, FloErrorCode::Length);
    return nullptr;
  }
  ByteReader in = raw.Reader();
  in.Skip(4);
  const uint16_t source = in.U16();
  if (source == 0) {
    FloErrorAt(flo, tag, type, FloErrorCode::Source);
    return nullptr;
  }
  auto* params = new (std::nothrow) PhotoExport{};
  if (!params) {
    FloErrorAt(flo, tag, type, FloErrorCode::Alloc);
    return nullptr;
  }
  std::unique_ptr<ElementPrivate> owned{params};
  params->notify = in.U8();
  in.Skip(1);
  params->technique = in.U16();
  params->lenParams = in.U16();
  if (!ParamsFit(flo, tag, type, raw, kExportParamsAt, params->lenParams)) return nullptr;
  PEDef* element = MakePEDef(flo, tag, raw, 1);
  if (!element) return nullptr;
  element->flags |= kExportElement | kClientExport;
  element->definition = &kExportDefinition;
  element->privateBlock = std::move(owned);
  if (CopyTechnique(flo, *element, static_cast<uint8_t>(TechniqueGroup::Encode), params->technique,
                    ParamsOf(raw, kExportParamsAt, params->lenParams, ElementType::ExportClientPhoto)))
    element->inputs[0].sourceTag = source;
  return element;
}

struct ExportState : ElementState {
  UncompressedLayout layout;
  PackProc pack = nullptr;
  uint32_t pitch = 0;  // bits of one scanline
  uint8_t carry = 0;   // the partly filled byte that the next scanline goes on in
  std::vector<uint8_t> scanline;
};

ExportState& ExportStateOf(PEDef& element) { return static_cast<ExportState&>(*ContextOf(element).state); }

bool CreateExport(FloDef& flo, PEDef& element) {
  if (!MakePETex(flo, element, false, false)) return false;
  auto* state = new (std::nothrow) ExportState{};
  if (!state) {
    FloError(flo, element, FloErrorCode::Alloc);
    return false;
  }
  ContextOf(element).state.reset(state);
  const BandFormat& pixels = element.inputs[0].format[0];
  state->layout = SingleLayout(element, pixels, false);
  state->pitch = element.format[0].pitch;
  state->pack = PackerOf(pixels.dataClass);
  return true;
}

bool InitializeExport(FloDef& flo, PEDef& element) {
  ExportState& state = ExportStateOf(element);
  state.carry = 0;
  try {
    state.scanline.assign(state.pitch / 8 + 2, 0);
  } catch (const std::bad_alloc&) {
    FloError(flo, element, FloErrorCode::Alloc);
    return false;
  }
  return InitReceptors(flo, element, 0, 1) && InitEmitter(flo, element, 0, -1);
}

// Writes `count` bytes at the output's current position.
bool Emit(FloDef& flo, PETex& context, BandRec& output, const uint8_t* bytes, uint32_t count) {
  if (count == 0) return true;
  uint8_t* out = GetOutputSpace(flo, context, output, count, false);
  if (!out) return false;
  std::copy_n(bytes, count, out);
  output.current += count;
  return true;
}

void SendExportAvailable(FloDef& flo, PEDef& element, uint8_t readyBefore) {
  const auto notify = static_cast<ExportNotify>(static_cast<const PhotoExport&>(*element.privateBlock).notify);
  if (notify == ExportNotify::Disable) return;
  for (uint8_t b = 0; b < element.bandCount; ++b) {
    const uint8_t bit = static_cast<uint8_t>(1u << b);
    if (!(element.exportReady & bit) || (readyBefore & bit)) continue;
    const bool untouched = !element.outputStrips[b].empty() && element.outputStrips[b].front()->start == 0;
    if (notify == ExportNotify::FirstData && !untouched) continue;
    flo.event = {XieEvent::ExportAvailable, b, {{element.phototag, 2}, {element.type, 2}, {0, 4}}};
    XieSendEvent(flo);
  }
}

bool ActivateExport(FloDef& flo, PEDef& element) {
  PETex& context = ContextOf(element);
  ExportState& state = ExportStateOf(element);
  BandRec& source = context.receptors[0].band[0];
  BandRec& output = context.emitter[0];
  const uint8_t readyBefore = element.exportReady;
  const uint32_t height = element.inputs[0].format[0].height;
  while (source.current < height) {
    const uint8_t* line = GetSourceLine(flo, context, source, 1, true);
    if (!line) break;
    // The scanline's bits, from the byte that the previous one ended in.
    const uint64_t startBit = uint64_t{source.current} * state.pitch;
    const auto inByte = static_cast<uint32_t>(startBit % 8);
    std::fill(state.scanline.begin(), state.scanline.end(), 0);
    state.scanline[0] = state.carry;
    state.pack(line, state.scanline.data(), inByte, state.layout);
    const uint32_t whole = (inByte + state.pitch) / 8;
    if (!Emit(flo, context, output, state.scanline.data(), whole)) return false;
    state.carry = (inByte + state.pitch) % 8 ? state.scanline[whole] : 0;
    ++source.current;
  }
  ReleaseSourceLines(flo, context, source);
  if (source.current == height && (context.emitterMask & 1)) {
    // The stream ends after its last packed byte.
    if ((uint64_t{height} * state.pitch) % 8 && !Emit(flo, context, output, &state.carry, 1)) return false;
    output.final = true;
    FlushOutput(flo, context, output);
  }
  SendExportAvailable(flo, element, readyBefore);
  return false;
}

bool AnalyzeExportClientPhoto(FloDef& flo, PEDef& element) {
  const bool single =
      element.technique && element.technique->number == static_cast<uint16_t>(EncodeTechnique::UncompressedSingle);
  if (!single || !PackerOf(element.inputs[0].format[0].dataClass)) {
    FloError(flo, element, FloErrorCode::Implementation);
    return false;
  }
  element.execution = {CreateExport, InitializeExport, ActivateExport, nullptr, ResetStd, nullptr};
  return true;
}

}  // namespace

void AddPhotoElements() {
  elementTable[static_cast<uint16_t>(ElementType::ImportClientPhoto)] = {MakeImportClientPhoto,
                                                                         AnalyzeImportClientPhoto};
  elementTable[static_cast<uint16_t>(ElementType::ExportClientPhoto)] = {MakeExportClientPhoto,
                                                                         AnalyzeExportClientPhoto};
}

}  // namespace xserver::xie
