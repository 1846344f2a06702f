// ImportClientPhoto and ExportClientPhoto: photos from and to the client. Uncompressed data of one
// band, or of three bands by plane or by pixel, are unpacked and packed here; encoded photos go
// through the codecs (photo_coding.h).
// The import cuts the client's bytes into scanlines at their exact bit positions and unpacks
// them into canonical lines; the export packs canonical lines into scanlines, carrying a
// partly filled byte from one scanline to the next.
#include <algorithm>
#include <array>
#include <vector>

#include "xserver/xie/elements/element_support.h"
#include "xserver/xie/elements/element_table.h"
#include "xserver/xie/elements/photo_coding.h"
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

struct PhotoImport : PhotoCoding {
  uint8_t photoClass = 0;
  uint32_t width[3]{}, height[3]{}, levels[3]{};
  uint16_t technique = 0;
  uint16_t lenParams = 0;
};

struct PhotoExport : PhotoCoding {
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

// Where the layout of band k of an uncompressed technique stands in its stored parameters.
struct ParamOffsets {
  int fill, pixel, stride, leftPad, pad, bandOrder;  // -1: not in the parameters
  bool perBand;                                      // stride, left pad and pad are arrays of three
};
constexpr ParamOffsets kDecodeSingle{0, 1, 2, 3, 4, -1, false};
constexpr ParamOffsets kDecodeTriple{3, 7, 4, 0, 8, 11, true};
constexpr ParamOffsets kEncodeSingle{0, 1, 2, -1, 3, -1, false};
constexpr ParamOffsets kEncodeTriple{7, 3, 0, -1, 4, 8, true};

const std::vector<uint8_t>& StoredBytes(const PEDef& element) {
  return dynamic_cast<const StoredParams&>(*element.techniqueBlock).bytes;
}

const PhotoCoding& CodingOf(const PEDef& element) { return static_cast<const PhotoCoding&>(*element.privateBlock); }

// The parameters of the layout: an import's decode description (its own technique's, or the one
// that a photomap keeps with its data), an export's encode technique.
const std::vector<uint8_t>& LayoutBytes(const PEDef& element, bool decode) {
  return decode ? CodingOf(element).encoding.params : StoredBytes(element);
}

uint16_t LayoutTechnique(const PEDef& element, bool decode) {
  if (decode) return CodingOf(element).encoding.technique;
  return element.technique ? element.technique->number : 0;
}

// The layout of stream band k, whose pixels are those of `pixels`; false when its pitch does not
// fit 32 bits.
bool LayoutOf(const PEDef& element, bool decode, const ParamOffsets& at, int k, const BandFormat& pixels,
              UncompressedLayout& layout, uint32_t& pitch) {
  const std::vector<uint8_t>& p = LayoutBytes(element, decode);
  const int step = at.perBand ? k : 0;
  layout.fill = BitOrder{p[static_cast<size_t>(at.fill)]};
  layout.pixel = BitOrder{p[static_cast<size_t>(at.pixel)]};
  layout.stride = p[static_cast<size_t>(at.stride + step)];
  layout.leftPad = at.leftPad < 0 ? 0 : p[static_cast<size_t>(at.leftPad + step)];
  layout.depth = pixels.depth;
  layout.width = pixels.width;
  const uint8_t pad = p[static_cast<size_t>(at.pad + step)];
  uint64_t bits = uint64_t{layout.width} * layout.stride + layout.leftPad;
  if (pad != 0) bits = (bits + 8 * pad - 1) / (8 * pad) * (8 * pad);
  if (bits > UINT32_MAX) return false;
  pitch = static_cast<uint32_t>(bits);
  return true;
}

// The canonical band that stream band k carries: by band order, band k or band 2 - k.
int CanonicalBandOf(const PEDef& element, bool decode, const ParamOffsets& at, int k, int bands) {
  if (bands == 1 || at.bandOrder < 0) return k;
  const std::vector<uint8_t>& p = LayoutBytes(element, decode);
  return p[static_cast<size_t>(at.bandOrder)] == static_cast<uint8_t>(BitOrder::LSFirst) ? k : 2 - k;
}

// Which uncompressed layouts a technique has a per-band implementation for.
const ParamOffsets* PerBandParams(const PEDef& element, bool decode) {
  const uint16_t number = LayoutTechnique(element, decode);
  if (number == static_cast<uint16_t>(DecodeTechnique::UncompressedSingle))
    return decode ? &kDecodeSingle : &kEncodeSingle;
  if (number != static_cast<uint16_t>(DecodeTechnique::UncompressedTriple)) return nullptr;
  const ParamOffsets& triple = decode ? kDecodeTriple : kEncodeTriple;
  constexpr uint8_t kBandByPlane = 2;
  const size_t interleave = decode ? 12 : 9;
  return LayoutBytes(element, decode)[interleave] == kBandByPlane ? &triple : nullptr;
}

// Three bands interleaved by pixel: the layout, with the canonical band of each field in band
// order. The formats are the canonical bands'.
bool ByPixel(const PEDef& element, bool decode) {
  constexpr uint8_t kBandByPixel = 1;
  if (LayoutTechnique(element, decode) != static_cast<uint16_t>(DecodeTechnique::UncompressedTriple)) return false;
  return LayoutBytes(element, decode)[decode ? 12 : 9] == kBandByPixel;
}

TripleLayout TripleLayoutOf(const PEDef& element, bool decode, const std::array<BandFormat, 3>& formats,
                            std::array<int, 3>& bandOf) {
  const ParamOffsets& at = decode ? kDecodeTriple : kEncodeTriple;
  const std::vector<uint8_t>& p = LayoutBytes(element, decode);
  TripleLayout layout;
  layout.fill = BitOrder{p[static_cast<size_t>(at.fill)]};
  layout.pixel = BitOrder{p[static_cast<size_t>(at.pixel)]};
  layout.stride = p[static_cast<size_t>(at.stride)];
  layout.leftPad = decode ? p[static_cast<size_t>(at.leftPad)] : 0;
  for (int k = 0; k < 3; ++k) {
    bandOf[k] = CanonicalBandOf(element, decode, at, k, 3);
    layout.depth[k] = formats[bandOf[k]].depth;
    layout.classes[k] = formats[bandOf[k]].dataClass;
  }
  layout.width = formats[bandOf[0]].width;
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
  // Every size and levels must be given before any levels are held to the limit.
  for (int b = 0; b < bands; ++b) {
    if (params.width[b] == 0 || params.height[b] == 0 || params.levels[b] == 0) {
      FloValueError(flo, element, 0);
      return false;
    }
  }
  for (int b = 0; b < bands; ++b) {
    if (params.levels[b] > (bands == 1 ? kMaxLevels : kMaxTripleLevels)) {
      FloError(flo, element, FloErrorCode::Match);
      return false;
    }
    BandFormat& format = input.format[b];
    format = {.dataClass = ClassOfLevels(params.levels[b]),
              .band = static_cast<uint8_t>(b),
              .depth = static_cast<uint8_t>(DepthOfLevels(params.levels[b])),
              .width = params.width[b],
              .height = params.height[b],
              .levels = params.levels[b]};
  }
  // The decode technique describes the data as it arrives; the output formats that it completes refuse what
  // cannot be held.
  element.clientUnits = {1, 1, 1};
  if (!PrepTechnique(flo, element, {.photoClass = params.photoClass})) return false;
  CodingOf(element).encoding = {element.technique->number, StoredBytes(element)};
  return true;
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

// The unpacking record of stream band k: the kernel, the canonical band of the output it fills, the
// layout of its scanlines (left pad included) and their pitch in bits.
struct BandUnpacking {
  UnpackProc kernel = nullptr;
  int bandIndex = 0;
  UncompressedLayout layout;
  uint32_t pitch = 0;
};

// A photomap may keep some bands as canonical lines (`kept`, each in its own band), whose stored
// strips pass on as they are.
struct ImportState : ElementState {
  int bands = 1;
  uint8_t kept = 0;
  std::array<BandUnpacking, 3> record{};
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
  const ParamOffsets& at = *PerBandParams(element, true);
  state->bands = element.inputs[0].bandCount;
  for (int k = 0; k < state->bands; ++k) {
    const int band = CanonicalBandOf(element, true, at, k, state->bands);
    BandUnpacking& record = state->record[k];
    record.bandIndex = band;
    // The data takes the sizes of the band it fills.
    if (!LayoutOf(element, true, at, k, element.format[band], record.layout, record.pitch)) {
      FloError(flo, element, FloErrorCode::Alloc);
      return false;
    }
    record.kernel = UnpackerOf(element.format[band].dataClass);
    if (element.inputs[0].format[k].Canonic()) state->kept |= static_cast<uint8_t>(1u << k);
  }
  return true;
}

// The bytes of scanline `line` of stream band k: from its first byte, its pitch.
std::pair<uint32_t, uint32_t> ScanlineBytes(const ImportState& state, int k, uint32_t line) {
  const uint32_t pitch = state.record[k].pitch;
  const uint64_t start = uint64_t{line} * pitch;
  return {static_cast<uint32_t>(start / 8), static_cast<uint32_t>((pitch + start % 8 + 7) / 8)};
}

// The receptor, with a photomap's stored streams in it, and the emitter. Bands in `kept` receive nothing.
bool InitializeImportBands(FloDef& flo, PEDef& element, uint8_t kept = 0) {
  ReceptorRec& receptor = ContextOf(element).receptors[0];
  const auto bands = static_cast<uint8_t>((1u << element.inputs[0].bandCount) - 1);
  if (!(kept ? InitReceptor(flo, element, receptor, 0, 1, static_cast<uint8_t>(bands & ~kept), 0)
             : InitReceptors(flo, element, 0, 1)))
    return false;
  receptor.forward = WantedStreamBands(element);
  PhotoCoding& coding = CodingOf(element);
  if (coding.stored)
    for (uint8_t b = 0; b < receptor.input->bandCount; ++b)
      if (!(kept & (1u << b)) && !ImportStrips(flo, ContextOf(element), receptor.band[b], coding.strips[b]))
        return false;
  return InitEmitter(flo, element, 0, -1);
}

bool InitializeImportClientPhotoBands(FloDef& flo, PEDef& element) { return InitializeImportBands(flo, element); }
bool InitializeImportPhotomapBands(FloDef& flo, PEDef& element) {
  return InitializeImportBands(flo, element, ImportStateOf(element).kept);
}

// A band that the photomap keeps as canonical lines: its stored strips, up to the final one; a list that ends
// before it does not hold the whole image.
bool PassKeptBand(FloDef& flo, PEDef& element, int k) {
  PETex& context = ContextOf(element);
  BandRec& output = context.emitter[ImportStateOf(element).record[k].bandIndex];
  if (!(context.emitterMask & output.Bit())) return true;
  for (const StripPtr& strip : CodingOf(element).strips[k]) {
    if (!PassStripToOutput(flo, context, output, *strip)) return false;
    if (strip->final) return true;
  }
  FloError(flo, element, FloErrorCode::Access);
  return false;
}

// Client data that end before the image does.
void ShortData(FloDef& flo, PEDef& element, int band, uint32_t linesProduced) {
  const PhotoCoding& coding = CodingOf(element);
  if (coding.notify)
    SendDecodeNotify(flo, element, static_cast<uint8_t>(band), coding.encoding.technique, element.format[band].width,
                     linesProduced, true);
  FloValueError(flo, element, element.format[band].height);
}

// Unpacks the scanlines of stream band k that have arrived; false after recording an error.
// `blocked` is set when an output line was refused until a consumer has run.
bool ImportBand(FloDef& flo, PEDef& element, int k, bool& blocked) {
  PETex& context = ContextOf(element);
  ImportState& state = ImportStateOf(element);
  BandRec& source = context.receptors[0].band[k];
  const BandUnpacking& record = state.record[k];
  const int band = record.bandIndex;
  BandRec& output = context.emitter[band];
  const uint32_t height = element.format[band].height;
  const uint8_t bit = static_cast<uint8_t>(1u << band);
  bool waiting = false;
  while (output.current < height && (context.emitterMask & bit)) {
    const auto [first, count] = ScanlineBytes(state, k, output.current);
    source.current = first;
    const uint8_t* in = GetSourceLine(flo, context, source, count, false);
    if (!in) {
      if (flo.Failed()) return false;
      if (source.final) {
        ShortData(flo, element, band, output.current);
        return false;
      }
      waiting = true;
      break;
    }
    uint8_t* line = GetOutputLine(flo, context, output, true);
    if (!line) {
      blocked = true;
      break;
    }
    const uint64_t startBit = uint64_t{output.current} * record.pitch - uint64_t{first} * 8;
    record.kernel(in, startBit, record.layout, line);
    ++output.current;
  }
  if (output.current == height && (context.emitterMask & bit)) {
    source.current = source.endOfData;
    FlushOutput(flo, context, output);
  }
  ReleaseSourceLines(flo, context, source);
  // Run again once more data have come.
  if (waiting) SetThreshold(source, source.available + 1);
  return !flo.Failed();
}

// Runs on at once when its consumers had to take output first. A client's data have no kept bands.
bool ActivateImportBands(FloDef& flo, PEDef& element) {
  bool blocked = false;
  const ImportState& state = ImportStateOf(element);
  for (int k = 0; k < state.bands; ++k) {
    const bool kept = state.kept & (1u << k);
    if (kept ? !PassKeptBand(flo, element, k) : !ImportBand(flo, element, k, blocked)) return false;
  }
  return blocked;
}

struct PixelImportState : ElementState {
  TripleLayout layout;
  TripleUnpacker unpacker;  // each record's band index is the canonical band of its field
  uint32_t pitch = 0;
  BitBandBuffers bits;
};

bool CreatePixelImport(FloDef& flo, PEDef& element) {
  if (!MakePETex(flo, element, false, false)) return false;
  auto* state = new (std::nothrow) PixelImportState{};
  if (!state) {
    FloError(flo, element, FloErrorCode::Alloc);
    return false;
  }
  ContextOf(element).state.reset(state);
  std::array<int, 3> bandOf{};
  state->layout = TripleLayoutOf(element, true, element.format, bandOf);
  state->unpacker = ChooseTripleUnpacker(state->layout);
  for (int k = 0; k < 3; ++k) state->unpacker.record[k].bandIndex = static_cast<uint8_t>(bandOf[k]);
  state->pitch = element.inputs[0].format[0].pitch;
  return true;
}

bool InitializePixelImport(FloDef& flo, PEDef& element) {
  auto& state = static_cast<PixelImportState&>(*ContextOf(element).state);
  if (!state.bits.Make(state.layout)) {
    FloError(flo, element, FloErrorCode::Alloc);
    return false;
  }
  return InitializeImportBands(flo, element);
}

// Each scanline of the one stream gives a line of each of the three bands.
bool ActivatePixelImport(FloDef& flo, PEDef& element) {
  PETex& context = ContextOf(element);
  auto& state = static_cast<PixelImportState&>(*context.state);
  BandRec& source = context.receptors[0].band[0];
  const uint32_t height = element.format[0].height;
  uint32_t& line = context.emitter[0].current;
  bool waiting = false;
  while (line < height && context.emitterMask == 0x7) {
    const uint64_t start = uint64_t{line} * state.pitch;
    const auto first = static_cast<uint32_t>(start / 8);
    const auto count = static_cast<uint32_t>((state.pitch + start % 8 + 7) / 8);
    source.current = first;
    const uint8_t* in = GetSourceLine(flo, context, source, count, false);
    if (!in) {
      if (flo.Failed()) return false;
      if (source.final) {
        ShortData(flo, element, 0, line);
        return false;
      }
      waiting = true;
      break;
    }
    std::array<uint8_t*, 3> lines{};
    for (int k = 0; k < 3; ++k) {
      BandRec& output = context.emitter[state.unpacker.record[k].bandIndex];
      output.current = line;
      lines[k] = GetOutputLine(flo, context, output, true);
    }
    if (!lines[0] || !lines[1] || !lines[2]) break;
    UnpackTripleLine(in, start - uint64_t{first} * 8, state.layout, state.unpacker, lines, state.bits.Lines());
    for (BandRec& output : context.emitter) ++output.current;
  }
  if (line == height && context.emitterMask == 0x7) {
    source.current = source.endOfData;
    for (BandRec& output : context.emitter) FlushOutput(flo, context, output);
  }
  ReleaseSourceLines(flo, context, source);
  if (waiting) SetThreshold(source, source.available + 1);
  return false;
}

// Frees the byte lines of the bands of bits of data by pixel; data by band have none.
void ResetImportPhoto(FloDef& flo, PEDef& element) {
  if (auto* state = dynamic_cast<PixelImportState*>(ContextOf(element).state.get())) state->bits.Free();
  ResetReceptorsAndEmitter(flo, element);
}

// The entries of the two photo imports, which differ only in the photomap's stored strips.
bool ActivateImportClientPhotoBands(FloDef& flo, PEDef& element) { return ActivateImportBands(flo, element); }
bool ActivateImportPhotomapBands(FloDef& flo, PEDef& element) { return ActivateImportBands(flo, element); }
bool InitializeImportClientPhotoPixels(FloDef& flo, PEDef& element) { return InitializePixelImport(flo, element); }
bool InitializeImportPhotomapPixels(FloDef& flo, PEDef& element) { return InitializePixelImport(flo, element); }
bool ActivateImportClientPhotoPixels(FloDef& flo, PEDef& element) { return ActivatePixelImport(flo, element); }
bool ActivateImportPhotomapPixels(FloDef& flo, PEDef& element) { return ActivatePixelImport(flo, element); }
void ResetImportClientPhoto(FloDef& flo, PEDef& element) { ResetImportPhoto(flo, element); }
void ResetImportPhotomap(FloDef& flo, PEDef& element) { ResetImportPhoto(flo, element); }

// Uncompressed data of one band or three, by plane or by pixel, unpacked into canonical lines.
bool InstallImportKernels(FloDef& flo, PEDef& element) {
  const bool client = element.type == static_cast<uint16_t>(ElementType::ImportClientPhoto);
  if (ByPixel(element, true)) {
    element.execution = client ? ExecutionVector{CreatePixelImport,
                                                 InitializeImportClientPhotoPixels,
                                                 ActivateImportClientPhotoPixels,
                                                 nullptr,
                                                 ResetImportClientPhoto,
                                                 nullptr}
                               : ExecutionVector{CreatePixelImport,
                                                 InitializeImportPhotomapPixels,
                                                 ActivateImportPhotomapPixels,
                                                 nullptr,
                                                 ResetImportPhotomap,
                                                 nullptr};
    return true;
  }
  bool supported = PerBandParams(element, true) != nullptr;
  for (int b = 0; b < element.bandCount; ++b)
    supported = supported && element.format[b].depth <= kMaxUnpackedDepth && UnpackerOf(element.format[b].dataClass);
  if (!supported) {
    FloError(flo, element, FloErrorCode::Implementation);
    return false;
  }
  element.execution =
      client ? ExecutionVector{CreateImport, InitializeImportClientPhotoBands, ActivateImportClientPhotoBands,
                               nullptr,      ResetImportClientPhoto,           nullptr}
             : ExecutionVector{CreateImport, InitializeImportPhotomapBands, ActivateImportPhotomapBands,
                               nullptr,      ResetImportPhotomap,           nullptr};
  return true;
}

bool miAnalyzeImportClientPhoto(FloDef& flo, PEDef& element) {
  const DecodeChoice choice = AnalyzeEncodedImport(flo, element);
  if (choice != DecodeChoice::Uncompressed) return choice == DecodeChoice::Installed;
  return InstallImportKernels(flo, element);
}

// ExportClientPhoto.

bool PrepExportClientPhoto(FloDef& flo, PEDef& element) {
  const auto& params = static_cast<const PhotoExport&>(*element.privateBlock);
  if (!ValidNotify(params.notify)) {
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
  PhotoCoding& coding = CodingOf(element);
  coding.passThrough = false;
  if (!PrepTechnique(flo, element, {})) return false;
  // Data that an import takes in the encoding asked for go out as they came, when the import holds them as a stream
  // (a photomap may hold canonical lines).
  const Encoding* imported = GetImportEncoding(source);
  if (!imported) return true;
  Encoding asked;
  if (!MakeDecodeParams(flo, element, element.technique->number, StoredBytes(element), asked)) return false;
  if (SameEncoding(*imported, asked) && ImportedAsStreams(source)) {
    input.bandCount = source.inputs[0].bandCount;
    input.format = source.inputs[0].format;
    coding.passThrough = true;
  }
  return true;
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

// Canonical band `band[k]` of the input goes into stream band k of the output; a photomap keeps the bands in
// `kept` as they come (each in its own band), since their lines already have the layout.
struct ExportState : ElementState {
  int bands = 1;
  uint8_t kept = 0;
  std::array<int, 3> band{};
  std::array<UncompressedLayout, 3> layout{};
  std::array<PackProc, 3> pack{};
  std::array<uint32_t, 3> pitch{};  // bits of one scanline
  std::array<uint8_t, 3> carry{};   // the partly filled byte that the next scanline goes on in
  std::vector<uint8_t> scanline;
  bool toPhotomap = false;  // stops packing as soon as any element of the photoflo has failed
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
  const ParamOffsets& at = *PerBandParams(element, false);
  state->bands = element.bandCount;
  state->toPhotomap = element.type == static_cast<uint16_t>(ElementType::ExportPhotomap);
  for (int k = 0; k < state->bands; ++k) {
    const int band = CanonicalBandOf(element, false, at, k, state->bands);
    state->band[k] = band;
    const BandFormat& pixels = element.inputs[0].format[band];
    if (!LayoutOf(element, false, at, k, pixels, state->layout[k], state->pitch[k])) {
      FloError(flo, element, FloErrorCode::Alloc);
      return false;
    }
    state->pack[k] = PackerOf(pixels.dataClass);
    if (state->toPhotomap && element.format[k].dataClass != DataClass::Stream)
      state->kept |= static_cast<uint8_t>(1u << k);
  }
  return true;
}

bool InitializeExport(FloDef& flo, PEDef& element) {
  ExportState& state = ExportStateOf(element);
  state.carry = {};
  try {
    state.scanline.assign(*std::max_element(state.pitch.begin(), state.pitch.end()) / 8 + 2, 0);
  } catch (const std::bad_alloc&) {
    FloError(flo, element, FloErrorCode::Alloc);
    return false;
  }
  // The strips of kept bands pass straight into the kept lists.
  const auto bands = static_cast<uint8_t>((1u << element.inputs[0].bandCount) - 1);
  const bool received = state.kept ? InitReceptor(flo, element, ContextOf(element).receptors[0], 0, 1,
                                                  static_cast<uint8_t>(bands & ~state.kept), state.kept)
                                   : InitReceptors(flo, element, 0, 1);
  return received && InitEmitter(flo, element, 0, -1);
}

bool Emit(FloDef& flo, PETex& context, BandRec& output, const uint8_t* bytes, uint32_t count) {
  return EmitBytes(flo, context, output, {bytes, count});
}

// Packs the lines of the canonical band that stream band k carries; false after an error.
bool ExportBand(FloDef& flo, PEDef& element, int k) {
  PETex& context = ContextOf(element);
  ExportState& state = ExportStateOf(element);
  BandRec& source = context.receptors[0].band[state.band[k]];
  BandRec& output = context.emitter[k];
  const uint32_t height = source.format->height;
  while (source.current < height && !(state.toPhotomap && flo.Failed())) {
    const uint8_t* line = GetSourceLine(flo, context, source, 1, true);
    if (!line) break;
    // The scanline's bits, from the byte that the previous one ended in.
    const uint64_t startBit = uint64_t{source.current} * state.pitch[k];
    const auto inByte = static_cast<uint32_t>(startBit % 8);
    std::fill(state.scanline.begin(), state.scanline.end(), 0);
    state.scanline[0] = state.carry[k];
    state.pack[k](line, state.scanline.data(), inByte, state.layout[k]);
    const uint32_t whole = (inByte + state.pitch[k]) / 8;
    if (!Emit(flo, context, output, state.scanline.data(), whole)) return false;
    state.carry[k] = (inByte + state.pitch[k]) % 8 ? state.scanline[whole] : 0;
    ++source.current;
  }
  ReleaseSourceLines(flo, context, source);
  if (source.current == height && (context.emitterMask & output.Bit())) {
    // The stream ends after its last packed byte.
    if ((uint64_t{height} * state.pitch[k]) % 8 && !Emit(flo, context, output, &state.carry[k], 1)) return false;
    if (!EndStream(flo, context, output)) return false;
  }
  return !flo.Failed();
}

bool ActivateExport(FloDef& flo, PEDef& element) {
  const uint8_t readyBefore = element.exportReady;
  const ExportState& state = ExportStateOf(element);
  for (int k = 0; k < state.bands; ++k)
    if (!(state.kept & (1u << k)) && !ExportBand(flo, element, k)) return false;
  SendExportAvailable(flo, element, readyBefore);
  return false;
}

struct PixelExportState : ElementState {
  TripleLayout layout;
  std::array<int, 3> bandOf{};
  uint32_t pitch = 0;
  uint8_t carry = 0;
  std::vector<uint8_t> scanline;
  BitBandBuffers bits;
};

bool CreatePixelExport(FloDef& flo, PEDef& element) {
  if (!MakePETex(flo, element, false, true)) return false;
  auto* state = new (std::nothrow) PixelExportState{};
  if (!state) {
    FloError(flo, element, FloErrorCode::Alloc);
    return false;
  }
  ContextOf(element).state.reset(state);
  state->layout = TripleLayoutOf(element, false, element.inputs[0].format, state->bandOf);
  state->pitch = element.format[0].pitch;
  return true;
}

bool InitializePixelExport(FloDef& flo, PEDef& element) {
  auto& state = static_cast<PixelExportState&>(*ContextOf(element).state);
  state.carry = 0;
  try {
    state.scanline.assign(state.pitch / 8 + 2, 0);
  } catch (const std::bad_alloc&) {
    FloError(flo, element, FloErrorCode::Alloc);
    return false;
  }
  if (!state.bits.Make(state.layout)) {
    FloError(flo, element, FloErrorCode::Alloc);
    return false;
  }
  return InitReceptors(flo, element, 0, 1) && InitEmitter(flo, element, 0, -1);
}

// A line of each of the three bands makes one scanline of the stream.
bool ActivatePixelExport(FloDef& flo, PEDef& element) {
  PETex& context = ContextOf(element);
  auto& state = static_cast<PixelExportState&>(*context.state);
  ReceptorRec& receptor = context.receptors[0];
  BandRec& output = context.emitter[0];
  const uint8_t readyBefore = element.exportReady;
  const uint32_t height = receptor.band[state.bandOf[0]].format->height;
  uint32_t& line = receptor.band[0].current;
  while (line < height) {
    std::array<const uint8_t*, 3> lines{};
    for (int k = 0; k < 3; ++k) {
      BandRec& source = receptor.band[state.bandOf[k]];
      source.current = line;
      lines[k] = GetSourceLine(flo, context, source, 1, true);
    }
    if (!lines[0] || !lines[1] || !lines[2]) break;
    const uint64_t startBit = uint64_t{line} * state.pitch;
    const auto inByte = static_cast<uint32_t>(startBit % 8);
    std::fill(state.scanline.begin(), state.scanline.end(), 0);
    state.scanline[0] = state.carry;
    PackTripleLine(lines, state.scanline.data(), inByte, state.layout, state.bits.Lines());
    const uint32_t whole = (inByte + state.pitch) / 8;
    if (!Emit(flo, context, output, state.scanline.data(), whole)) return false;
    state.carry = (inByte + state.pitch) % 8 ? state.scanline[whole] : 0;
    for (BandRec& source : receptor.band) ++source.current;
  }
  for (BandRec& source : receptor.band) ReleaseSourceLines(flo, context, source);
  if (line == height && (context.emitterMask & 1)) {
    if ((uint64_t{height} * state.pitch) % 8 && !Emit(flo, context, output, &state.carry, 1)) return false;
    if (!EndStream(flo, context, output)) return false;
  }
  SendExportAvailable(flo, element, readyBefore);
  return false;
}

// Frees the expanded lines of the bands of bits of data by pixel; data by band have none.
void ResetExportPhoto(FloDef& flo, PEDef& element) {
  if (auto* state = dynamic_cast<PixelExportState*>(ContextOf(element).state.get())) state->bits.Free();
  ResetReceptorsAndEmitter(flo, element);
}

// The entries of the two photo exports, which differ only in the photomap's kept bands.
bool InitializeExportClientPhotoBands(FloDef& flo, PEDef& element) { return InitializeExport(flo, element); }
bool InitializeExportPhotomapBands(FloDef& flo, PEDef& element) { return InitializeExport(flo, element); }
bool ActivateExportClientPhotoBands(FloDef& flo, PEDef& element) { return ActivateExport(flo, element); }
bool ActivateExportPhotomapBands(FloDef& flo, PEDef& element) { return ActivateExport(flo, element); }
bool InitializeExportClientPhotoPixels(FloDef& flo, PEDef& element) { return InitializePixelExport(flo, element); }
bool InitializeExportPhotomapPixels(FloDef& flo, PEDef& element) { return InitializePixelExport(flo, element); }
bool ActivateExportClientPhotoPixels(FloDef& flo, PEDef& element) { return ActivatePixelExport(flo, element); }
bool ActivateExportPhotomapPixels(FloDef& flo, PEDef& element) { return ActivatePixelExport(flo, element); }

// Canonical lines packed into uncompressed data of one band or three, by plane or by pixel.
bool InstallExportKernels(FloDef& flo, PEDef& element) {
  const bool client = element.Is(kClientExport);
  if (ByPixel(element, false)) {
    element.execution = client ? ExecutionVector{CreatePixelExport,
                                                 InitializeExportClientPhotoPixels,
                                                 ActivateExportClientPhotoPixels,
                                                 nullptr,
                                                 ResetExportPhoto,
                                                 nullptr}
                               : ExecutionVector{CreatePixelExport,
                                                 InitializeExportPhotomapPixels,
                                                 ActivateExportPhotomapPixels,
                                                 nullptr,
                                                 ResetExportPhoto,
                                                 nullptr};
    return true;
  }
  bool supported = PerBandParams(element, false) != nullptr;
  for (int b = 0; b < element.inputs[0].bandCount; ++b)
    supported = supported && PackerOf(element.inputs[0].format[b].dataClass);
  if (!supported) {
    FloError(flo, element, FloErrorCode::Implementation);
    return false;
  }
  element.execution =
      client ? ExecutionVector{CreateExport,
                               InitializeExportClientPhotoBands,
                               ActivateExportClientPhotoBands,
                               nullptr,
                               ResetExportPhoto,
                               nullptr}
             : ExecutionVector{
                   CreateExport, InitializeExportPhotomapBands, ActivateExportPhotomapBands, nullptr, ResetExportPhoto,
                   nullptr};
  return true;
}

bool miAnalyzeExportClientPhoto(FloDef& flo, PEDef& element) {
  const EncodeChoice choice = AnalyzeEncodedExport(flo, element);
  if (choice != EncodeChoice::Uncompressed) return choice == EncodeChoice::Installed;
  return InstallExportKernels(flo, element);
}

}  // namespace

bool InstallUncompressedDecoder(FloDef& flo, PEDef& element) { return InstallImportKernels(flo, element); }
bool InstallUncompressedEncoder(FloDef& flo, PEDef& element) { return InstallExportKernels(flo, element); }

void AddPhotoElements() {
  elementTable[static_cast<uint16_t>(ElementType::ImportClientPhoto)] = {MakeImportClientPhoto,
                                                                         miAnalyzeImportClientPhoto};
  elementTable[static_cast<uint16_t>(ElementType::ExportClientPhoto)] = {MakeExportClientPhoto,
                                                                         miAnalyzeExportClientPhoto};
}

}  // namespace xserver::xie
