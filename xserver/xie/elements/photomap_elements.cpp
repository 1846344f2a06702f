// ImportPhotomap and ExportPhotomap: images kept in photomap resources, held by reference from
// prepare to debrief.
// An export stores, one strip list per band, the stream of its encode technique (packed or coded),
// or canonical lines as they reach it (ServerChoice, and unconstrained data), together with the
// decode technique and parameters that read it again. A stream that arrives from an import already
// in the encoding asked for is stored as it came, without decoding and encoding it again. An import
// passes its own records of the stored strips on, or decodes them for consumers of canonical lines,
// so that another photoflo may replace the photomap's contents while this one still runs.
#include <algorithm>
#include <array>
#include <bit>
#include <new>
#include <span>
#include <vector>

#include "xserver/xie/elements/element_support.h"
#include "xserver/xie/elements/element_table.h"
#include "xserver/xie/elements/photo_coding.h"
#include "xserver/xie/flo/execution.h"
#include "xserver/xie/protocol/core_interface.h"
#include "xserver/xie/protocol/photoflo_definition.h"
#include "xserver/xie/protocol/resources.h"
#include "xserver/xie/protocol/techniques.h"

namespace xserver::xie {
namespace {

constexpr size_t kImportBytes = 12;
constexpr size_t kExportFixedBytes = 16;
constexpr uint32_t kExportParamsAt = 16;
constexpr uint16_t kServerChoice = 1;
constexpr uint8_t kLSFirst = 1;
constexpr uint8_t kMSFirst = 2;
constexpr uint8_t kBandByPlane = 2;
constexpr uint8_t kAllBands = 0x7;

struct HeldPhotomap : PhotoCoding {
  uint32_t photomapId = 0;
  PhotomapRec* photomap = nullptr;
  // The export's encoding as the client asked for it, and ServerChoice's preference.
  uint16_t encodeTechnique = 0;
  uint16_t lenParams = 0;
  uint8_t preference = 0;
};

HeldPhotomap& HeldOf(PEDef& element) { return static_cast<HeldPhotomap&>(*element.privateBlock); }

PhotomapRec* HoldPhotomap(FloDef& flo, PEDef& element, HeldPhotomap& held) {
  held.photomap = static_cast<PhotomapRec*>(Core().LookupResource(held.photomapId, ResourceKind::Photomap));
  if (!held.photomap) {
    FloErrorValue(flo, element, FloErrorCode::Photomap, held.photomapId);
    return nullptr;
  }
  ++held.photomap->refCount;
  return held.photomap;
}

// Whatever ok is: the held pointer and strips are cleared, so that a later run that fails before
// its prepare does not release the photomap again.
bool DebriefImportPhotomap(FloDef&, PEDef& element, bool) {
  HeldPhotomap& held = HeldOf(element);
  for (StripList& strips : held.strips) strips.clear();
  held.encoding = {};
  if (PhotomapRec* map = std::exchange(held.photomap, nullptr))
    ReleaseReference(ResourceKind::Photomap, map->id, map->refCount, map);
  return true;
}

PEDef* MakeHeldPhotomapElement(FloDef& flo, uint16_t tag, const RawElement& raw, ElementType type, uint32_t flags) {
  HeldPhotomap* held = nullptr;  // filled in later, through the element's private block
  return MakeElementWith(flo, tag, raw, static_cast<uint16_t>(type), 1, flags, held);
}

bool CreateStd(FloDef& flo, PEDef& element) { return MakePETex(flo, element, false, false); }

// ImportPhotomap.

// Whether the photomap keeps three uncompressed streams of its own, one a band, in band order
// MSFirst (stream k holding band 2 - k).
bool StreamsInReverse(const PhotomapRec& map) {
  constexpr size_t kBandOrderAt = 11, kInterleaveAt = 12;
  const std::vector<uint8_t>& p = map.decodeParams;
  return map.bandCount == 3 && map.decodeTechnique == static_cast<uint16_t>(DecodeTechnique::UncompressedTriple) &&
         p.size() > kInterleaveAt && p[kInterleaveAt] == kBandByPlane && p[kBandOrderAt] == kMSFirst &&
         !map.format[0].Canonic();
}

bool PrepImportPhotomap(FloDef& flo, PEDef& element) {
  HeldPhotomap& held = HeldOf(element);
  PhotomapRec* map = HoldPhotomap(flo, element, held);
  if (!map) return false;
  if (map->bandCount == 0) {
    FloError(flo, element, FloErrorCode::Access);
    return false;
  }
  InputRec& input = element.inputs[0];
  input.bandCount = map->bandCount;
  std::copy_n(map->format.begin(), map->bandCount, input.format.begin());
  element.bandCount = map->dataClass == static_cast<uint8_t>(PhotoClass::TripleBand) ? 3 : 1;
  element.format = map->format;
  // Three uncompressed streams in band order MSFirst: stream k carries band 2 - k, with its sizes.
  if (StreamsInReverse(*map)) {
    for (int b = 0; b < 3; ++b) {
      element.format[b] = map->format[2 - b];
      element.format[b].band = static_cast<uint8_t>(b);
    }
  }
  bool constrained = true;
  for (int b = 0; b < element.bandCount; ++b) {
    element.format[b].interleaved = 0;
    constrained = constrained && element.format[b].dataClass != DataClass::Unconstrained;
  }
  // Unconstrained data has no levels to derive its formats from: it keeps them as stored.
  if (constrained && !CompleteBandFormats(element.format.data(), element.bandCount)) {
    FloError(flo, element, FloErrorCode::Implementation);
    return false;
  }
  held.encoding = {map->decodeTechnique, map->decodeParams};
  held.stored = true;
  for (int b = 0; b < map->bandCount; ++b) {
    for (const StripPtr& stored : map->strips[b]) {
      StripPtr clone = CloneStrip(*stored);
      if (!clone) {
        FloError(flo, element, FloErrorCode::Alloc);
        return false;
      }
      held.strips[b].push_back(std::move(clone));
    }
  }
  return true;
}

constexpr DefinitionVector kImportDefinition{PrepImportPhotomap, DebriefImportPhotomap};

PEDef* MakeImportPhotomap(FloDef& flo, uint16_t tag, const RawElement& raw) {
  if (raw.bytes.size() != kImportBytes) {
    FloErrorAt(flo, tag, static_cast<uint16_t>(ElementType::ImportPhotomap), FloErrorCode::Length);
    return nullptr;
  }
  PEDef* element = MakeHeldPhotomapElement(flo, tag, raw, ElementType::ImportPhotomap, kImportElement);
  if (!element) return nullptr;
  element->definition = &kImportDefinition;
  base::ByteReader in = raw.Reader();
  in.Skip(4);
  HeldPhotomap& held = HeldOf(*element);
  held.photomapId = in.U32();
  held.notify = in.U8();
  return element;
}

bool InitializeImportPhotomap(FloDef& flo, PEDef& element) { return InitEmitter(flo, element, 0, -1); }

// Each band's stored strips go on as they are, up to the final one; a list that ends before it does not hold the
// whole image.
bool ActivateImportPhotomap(FloDef& flo, PEDef& element) {
  PETex& context = ContextOf(element);
  HeldPhotomap& held = HeldOf(element);
  for (uint8_t b = 0; b < element.bandCount; ++b) {
    BandRec& output = context.emitter[b];
    if (!(context.emitterMask & output.Bit())) continue;
    bool ended = false;
    for (const StripPtr& strip : held.strips[b]) {
      if (!PassStripToOutput(flo, context, output, *strip)) return false;
      ended = strip->final;
      if (ended) break;
    }
    if (!ended) {
      FloError(flo, element, FloErrorCode::Access);
      return false;
    }
  }
  return false;
}

bool miAnalyzeImportPhotomap(FloDef& flo, PEDef& element) {
  // Encoded streams are decoded, or handed on to consumers that want them encoded; bands kept as canonical lines
  // among them pass on as they are.
  const InputRec& input = element.inputs[0];
  if (std::any_of(input.format.begin(), input.format.begin() + input.bandCount,
                  [](const BandFormat& format) { return !format.Canonic(); })) {
    const DecodeChoice choice = AnalyzeEncodedImport(flo, element);
    if (choice == DecodeChoice::Uncompressed) return InstallUncompressedDecoder(flo, element);
    return choice == DecodeChoice::Installed;
  }
  element.execution = {CreateStd, InitializeImportPhotomap, ActivateImportPhotomap,
                       nullptr,   ResetReceptorsAndEmitter, nullptr};
  return true;
}

// ExportPhotomap.

// ServerChoice: the canonical lines themselves, described as uncompressed data of one band, or of
// three bands each in a stream of its own: most significant first throughout, lines padded to
// 32 bits.
bool StoreUncompressed(FloDef& flo, PEDef& element) {
  HeldPhotomap& held = HeldOf(element);
  const BandFormat& first = element.format[0];
  constexpr uint8_t kLinePad = 4;
  std::array<uint8_t, 10> e{};
  size_t length = 0;
  if (element.bandCount == 1) {
    held.encodeTechnique = static_cast<uint16_t>(EncodeTechnique::UncompressedSingle);
    e = {kMSFirst, kMSFirst, static_cast<uint8_t>(first.stride), kLinePad};
    length = 4;
  } else {
    held.encodeTechnique = static_cast<uint16_t>(EncodeTechnique::UncompressedTriple);
    for (int b = 0; b < 3; ++b) {
      e[b] = static_cast<uint8_t>(element.format[b].stride);
      e[4 + b] = kLinePad;
    }
    e[3] = kMSFirst;
    e[7] = kMSFirst;
    e[8] = kLSFirst;
    e[9] = kBandByPlane;
    length = e.size();
  }
  return MakeDecodeParams(flo, element, held.encodeTechnique, std::span{e}.first(length), held.encoding);
}

// ServerChoice may keep bitonal lines as PackBits, which it then is for this execution.
bool StoreAsPackBits(FloDef& flo, PEDef& element) {
  auto* block = new (std::nothrow) StoredParams{};
  if (!block) {
    FloError(flo, element, FloErrorCode::Alloc);
    return false;
  }
  element.techniqueBlock.reset(block);
  try {
    block->bytes = {kMSFirst, 0, 0, 0};
  } catch (const std::bad_alloc&) {
    FloError(flo, element, FloErrorCode::Alloc);
    return false;
  }
  element.technique =
      FindTechnique(static_cast<uint8_t>(TechniqueGroup::Encode), static_cast<uint16_t>(EncodeTechnique::TiffPackBits));
  element.techniqueLength = 1;
  element.format[0].dataClass = DataClass::Stream;
  element.format[0].interleaved = 0;
  return MakeDecodeParams(flo, element, element.technique->number, block->bytes, HeldOf(element).encoding);
}

// Whether an import delivers encoded data that may be stored as they come. Without an encoding
// asked for, only coded data are kept so.
bool StorableAsReceived(const PEDef& source, const Encoding* asked) {
  const Encoding* imported = GetImportEncoding(source);
  if (!imported || !ImportedAsStreams(source)) return false;
  return asked ? SameEncoding(*imported, *asked) : IsCodedTechnique(imported->technique);
}

// The element stores its input as the import's stream bands, in the import's encoding.
void TakeReceivedBands(PEDef& element, const PEDef& source) {
  const InputRec& from = source.inputs[0];
  HeldPhotomap& held = HeldOf(element);
  held.passThrough = true;
  element.inputs[0].bandCount = element.bandCount = from.bandCount;
  element.inputs[0].format = element.format = from.format;
}

// ServerChoice: the stream as it arrived, with the import's decode technique and parameters.
bool StoreAsReceived(FloDef& flo, PEDef& element) {
  HeldPhotomap& held = HeldOf(element);
  try {
    held.encoding = *GetImportEncoding(*element.inputs[0].source);
  } catch (const std::bad_alloc&) {
    FloError(flo, element, FloErrorCode::Alloc);
    return false;
  }
  held.passThrough = true;
  return true;
}

// Sets up how ServerChoice stores the data, once chosen.
using PhotomapBuilder = bool (*)(FloDef& flo, PEDef& element);

// ServerChoice: preference 1 keeps encoded data as received and bitonal lines as PackBits;
// otherwise the canonical lines are stored. A preference it does not know gives no choice. The
// element takes the formats of the data that it stores: the import's streams as they arrive, or
// the source's lines.
PhotomapBuilder ChoosePhotomapEncoding(FloDef&, PEDef& element) {
  constexpr uint8_t kCompact = 1, kLastPreference = 2;
  const PEDef& source = *element.inputs[0].source;
  const HeldPhotomap& held = HeldOf(element);
  element.technique = nullptr;
  if (held.preference > kLastPreference) return nullptr;
  if (held.preference == kCompact && StorableAsReceived(source, nullptr)) {
    TakeReceivedBands(element, source);
    return StoreAsReceived;
  }
  if (held.preference == kCompact && element.bandCount == 1 && element.format[0].levels == 2) return StoreAsPackBits;
  return StoreUncompressed;
}

bool PrepExportPhotomap(FloDef& flo, PEDef& element) {
  HeldPhotomap& held = HeldOf(element);
  if (!HoldPhotomap(flo, element, held)) return false;
  InputRec& input = element.inputs[0];
  const PEDef& source = *input.source;
  for (int b = 0; b < source.bandCount; ++b) {
    if (!source.format[b].Canonic()) {
      FloError(flo, element, FloErrorCode::Match);
      return false;
    }
  }
  input.bandCount = element.bandCount = source.bandCount;
  input.format = element.format = source.format;
  held.passThrough = false;
  if (held.encodeTechnique == kServerChoice) {
    // Whatever keeps the choice from being made, a preference it does not know or a step that
    // fails, is the technique's error.
    const PhotomapBuilder builder = ChoosePhotomapEncoding(flo, element);
    if (builder && builder(flo, element)) return true;
    FloTechniqueError(flo, element, static_cast<uint16_t>(TechniqueGroup::Encode), kServerChoice, held.lenParams);
    return false;
  }
  // The technique checks its parameters against the data; the lines are then kept canonical.
  const uint8_t photoClass =
      static_cast<uint8_t>(source.bandCount == 3 ? PhotoClass::TripleBand : PhotoClass::SingleBand);
  if (!PrepTechnique(flo, element, {.photoClass = photoClass})) return false;
  const auto* stored = dynamic_cast<const StoredParams*>(element.techniqueBlock.get());
  if (!MakeDecodeParams(flo, element, element.technique->number, stored ? stored->bytes : std::vector<uint8_t>{},
                        held.encoding))
    return false;
  // The stream is kept, as it comes when it already is what was asked for. Unconstrained lines,
  // which no uncompressed layout holds, are kept as they are.
  const bool unconstrained = std::any_of(source.format.begin(), source.format.begin() + source.bandCount,
                                         [](const BandFormat& f) { return f.dataClass == DataClass::Unconstrained; });
  if (unconstrained && !IsCodedTechnique(element.technique->number)) {
    element.bandCount = source.bandCount;
    element.format = source.format;
    return true;
  }
  if (StorableAsReceived(source, &held.encoding)) TakeReceivedBands(element, source);
  return true;
}

// Stores the lines when the photoflo completed and the client still has the photomap.
bool DebriefExportPhotomap(FloDef& flo, PEDef& element, bool ok) {
  HeldPhotomap& held = HeldOf(element);
  PhotomapRec* map = held.photomap;
  if (!map) return false;
  if (ok && map->refCount > 1) {
    const PEDef& source = *element.inputs[0].source;
    for (StripList& strips : map->strips) strips.clear();
    map->bandCount = element.bandCount;
    map->decodeTechnique = held.encoding.technique;
    map->decodeParams = std::move(held.encoding.params);
    map->dataClass = static_cast<uint8_t>(source.bandCount == 3 ? PhotoClass::TripleBand : PhotoClass::SingleBand);
    map->format = {};
    for (int b = 0; b < element.bandCount; ++b) {
      map->format[b] = element.format[b];
      KeepStrips(element.outputStrips[b], map->strips[b]);
    }
    // Three bands interleaved in one stream: bands 1 and 2 keep their sizes and levels.
    for (int b = element.bandCount; b < source.bandCount; ++b) map->format[b] = source.format[b];
    map->dataType =
        static_cast<uint8_t>(map->format[0].dataClass == DataClass::Unconstrained ? PhotoDataType::Unconstrained
                                                                                  : PhotoDataType::Constrained);
  }
  for (StripList& strips : element.outputStrips) strips.clear();
  return DebriefImportPhotomap(flo, element, ok);  // the reference goes as an import's does
}

constexpr DefinitionVector kExportDefinition{PrepExportPhotomap, DebriefExportPhotomap};

// ServerChoice's parameters: none, or one word whose first byte is the preference.
bool CopyServerChoiceParams(FloDef& flo, PEDef& element, std::span<const uint8_t> params, uint16_t lenParams) {
  HeldPhotomap& held = HeldOf(element);
  if (lenParams > 1) {
    FloTechniqueError(flo, element, static_cast<uint16_t>(TechniqueGroup::Encode), kServerChoice, lenParams);
    return false;
  }
  if (lenParams == 1) held.preference = params[0];
  return true;
}

PEDef* MakeExportPhotomap(FloDef& flo, uint16_t tag, const RawElement& raw) {
  const auto type = static_cast<uint16_t>(ElementType::ExportPhotomap);
  if (raw.bytes.size() < kExportFixedBytes) {
    FloErrorAt(flo, tag, type, FloErrorCode::Length);
    return nullptr;
  }
  base::ByteReader in = raw.Reader();
  in.Skip(4);
  const uint16_t source = in.U16();
  if (source == 0) {
    FloErrorAt(flo, tag, type, FloErrorCode::Source);
    return nullptr;
  }
  in.Skip(2);
  const uint32_t photomapId = in.U32();
  const uint16_t technique = in.U16();
  const uint16_t lenParams = in.U16();
  if (uint64_t{kExportParamsAt} + uint64_t{lenParams} * 4 > raw.bytes.size()) {
    FloErrorAt(flo, tag, type, FloErrorCode::Length);
    return nullptr;
  }
  PEDef* element = MakeHeldPhotomapElement(flo, tag, raw, ElementType::ExportPhotomap, kExportElement);
  if (!element) return nullptr;
  element->definition = &kExportDefinition;
  HeldPhotomap& held = HeldOf(*element);
  held.photomapId = photomapId;
  held.encodeTechnique = technique;
  held.lenParams = lenParams;
  if (technique == kServerChoice) {
    if (CopyServerChoiceParams(flo, *element, raw.bytes.subspan(kExportParamsAt), lenParams))
      element->inputs[0].sourceTag = source;
    return element;
  }
  // The Encode group belongs to ExportClientPhoto, and an allocation failure names that owner here too.
  const TechniqueParams params{raw.bytes.subspan(kExportParamsAt, size_t{lenParams} * 4), raw.order, lenParams, false,
                               static_cast<uint16_t>(ElementType::ExportClientPhoto)};
  if (CopyTechnique(flo, *element, static_cast<uint8_t>(TechniqueGroup::Encode), technique, params))
    element->inputs[0].sourceTag = source;
  return element;
}

// Every strip passes straight into the element's kept lists, for the debrief.
bool InitializeExportPhotomap(FloDef& flo, PEDef& element) {
  PETex& context = ContextOf(element);
  const auto bands = static_cast<uint8_t>((1u << element.inputs[0].bandCount) - 1);
  return InitReceptor(flo, element, context.receptors[0], 0, 1, 0, static_cast<uint8_t>(bands & kAllBands));
}

// The streams of an uncompressed layout, of one band or three by plane, whose canonical lines already have their
// layout: bits of stride 1 on whole bytes, pairs and quads of their own stride least significant byte first (fill
// order MSFirst, where the machine holds them so). Such lines need no packing. Bit k is stream k, which carries
// canonical band k, or 2 - k in band order MSFirst.
uint8_t StreamsNeedingNoPacking(const PEDef& element) {
  const auto* stored = dynamic_cast<const StoredParams*>(element.techniqueBlock.get());
  if (!stored) return 0;
  const std::vector<uint8_t>& e = stored->bytes;
  const InputRec& input = element.inputs[0];
  const bool single = element.technique->number == static_cast<uint16_t>(EncodeTechnique::UncompressedSingle);
  constexpr size_t kSingleBytes = 4, kTripleBytes = 10;
  if (single ? e.size() < kSingleBytes : e.size() < kTripleBytes || e[9] != kBandByPlane) return 0;
  uint8_t streams = 0, inOwnBand = 0;
  for (int k = 0; k < input.bandCount; ++k) {
    const uint8_t fill = single ? e[0] : e[7], stride = single ? e[2] : e[k], pad = single ? e[3] : e[4 + k];
    const int band = single || e[8] == kLSFirst ? k : 2 - k;
    const BandFormat& format = input.format[band];
    bool asTheyAre = fill == kMSFirst;
    switch (format.dataClass) {
      case DataClass::Bit: {
        const uint64_t padBits = pad ? 8 * uint64_t{pad} : 1;
        const uint64_t pitch = (uint64_t{format.width} + padBits - 1) / padBits * padBits;
        asTheyAre = asTheyAre && stride == 1 && pitch % 8 == 0;
        break;
      }
      case DataClass::Pair:
      case DataClass::Quad:
        asTheyAre = asTheyAre && std::endian::native == std::endian::little &&
                    stride == (format.dataClass == DataClass::Pair ? 16 : 32);
        break;
      default:
        asTheyAre = false;
    }
    if (asTheyAre) streams |= static_cast<uint8_t>(1u << k);
    if (band == k) inOwnBand |= static_cast<uint8_t>(1u << k);
  }
  // A band kept canonical stays in its own band, which in band order MSFirst is another band's stream: unless
  // all are kept, only the streams of their own band can be.
  const auto all = static_cast<uint8_t>((1u << input.bandCount) - 1);
  return streams == all ? all : static_cast<uint8_t>(streams & inOwnBand);
}

bool miAnalyzeExportPhotomap(FloDef& flo, PEDef& element) {
  const EncodeChoice choice = AnalyzeEncodedExport(flo, element);
  if (choice != EncodeChoice::Uncompressed) return choice == EncodeChoice::Installed;
  // Uncompressed layouts are packed, unless the canonical lines already have them: those are kept as they come,
  // band by band, as are ServerChoice's and unconstrained lines. A band kept so takes its input's format.
  if (element.technique && element.format[0].dataClass == DataClass::Stream) {
    const InputRec& input = element.inputs[0];
    const auto all = static_cast<uint8_t>((1u << input.bandCount) - 1);
    const uint8_t kept = StreamsNeedingNoPacking(element);
    for (int b = 0; b < input.bandCount; ++b)
      if (kept & (1u << b)) element.format[b] = input.format[b];
    if (kept != all) return InstallUncompressedEncoder(flo, element);
    element.bandCount = input.bandCount;
  }
  element.execution = {CreateStd, InitializeExportPhotomap, nullptr, nullptr, ResetReceptorsAndEmitter, nullptr};
  return true;
}

}  // namespace

void AddPhotomapElements() {
  elementTable[static_cast<uint16_t>(ElementType::ImportPhotomap)] = {MakeImportPhotomap, miAnalyzeImportPhotomap};
  elementTable[static_cast<uint16_t>(ElementType::ExportPhotomap)] = {MakeExportPhotomap, miAnalyzeExportPhotomap};
}

}  // namespace xserver::xie
