// ImportClientLUT and ExportClientLUT: lookup tables from and to the client. A table of one band
// travels as one strip of entries of 1, 2 or 4 bytes, by its levels.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "xserver/xie/elements/element_support.h"
#include "xserver/xie/elements/element_table.h"
#include "xserver/xie/flo/execution.h"
#include "xserver/xie/protocol/photoflo_definition.h"
#include "xserver/xie/protocol/resources.h"

namespace xserver::xie {
namespace {

using base::ByteReader;

constexpr size_t kImportBytes = 32;
constexpr size_t kExportBytes = 32;
constexpr uint32_t kMaxSingleLevels = 16777216;
constexpr uint32_t kMaxTripleLevels = 65536;
constexpr uint8_t kSingleBand = 1;
constexpr uint8_t kTripleBand = 2;

bool ValidOrder(uint8_t order) { return order == 1 || order == 2; }

// Band i of the data goes to band 2 - i when there are three bands in band order MSFirst.
int TargetBand(int i, int bands, uint8_t bandOrder) { return bands == 3 && bandOrder == 2 ? 2 - i : i; }

struct LutImport : ElementPrivate {
  uint8_t lutClass = 0;
  uint8_t bandOrder = 0;
  uint32_t length[3]{}, levels[3]{};
};

bool PrepImportClientLUT(FloDef& flo, PEDef& element) {
  const auto& params = static_cast<const LutImport&>(*element.privateBlock);
  if (!ValidOrder(params.bandOrder)) {
    FloValueError(flo, element, params.bandOrder);
    return false;
  }
  const int bands = params.lutClass == kSingleBand ? 1 : params.lutClass == kTripleBand ? 3 : 0;
  if (bands == 0) {
    FloValueError(flo, element, params.lutClass);
    return false;
  }
  const uint32_t maxLevels = bands == 1 ? kMaxSingleLevels : kMaxTripleLevels;
  // Every length must be given before any levels are held to the limits.
  for (int b = 0; b < bands; ++b) {
    if (params.length[b] == 0) {
      FloValueError(flo, element, 0);
      return false;
    }
  }
  for (int b = 0; b < bands; ++b) {
    if (params.levels[b] < 2 || params.levels[b] > maxLevels) {
      FloError(flo, element, FloErrorCode::Match);
      return false;
    }
  }
  InputRec& input = element.inputs[0];
  input.bandCount = element.bandCount = static_cast<uint8_t>(bands);
  for (int i = 0; i < bands; ++i) {
    const uint64_t pitch = uint64_t{params.length[i]} * 8;
    if (pitch > UINT32_MAX) {
      FloError(flo, element, FloErrorCode::Alloc);
      return false;
    }
    input.format[i] = {.dataClass = DataClass::Stream, .band = static_cast<uint8_t>(i)};
    element.format[i] = {.dataClass = DataClass::LUTData,
                         .band = static_cast<uint8_t>(i),
                         .depth = 8,
                         .width = params.bandOrder,
                         .height = params.length[i],
                         .levels = params.levels[i],
                         .stride = 8,
                         .pitch = static_cast<uint32_t>(pitch)};
  }
  // The data of input band i fills band o, whose entries it has.
  for (int i = 0; i < bands; ++i)
    element.clientUnits[i] = EntryBytes(params.levels[TargetBand(i, bands, params.bandOrder)]);
  return true;
}

constexpr DefinitionVector kImportDefinition{PrepImportClientLUT, nullptr};

PEDef* MakeImportClientLUT(FloDef& flo, uint16_t tag, const RawElement& raw) {
  const auto type = static_cast<uint16_t>(ElementType::ImportClientLUT);
  if (raw.bytes.size() != kImportBytes) {
    FloErrorAt(flo, tag, type, FloErrorCode::Length);
    return nullptr;
  }
  LutImport* params = nullptr;
  PEDef* element = MakeElementWith(flo, tag, raw, type, 1, kImportElement | kClientImport, params);
  if (!element) return nullptr;
  element->definition = &kImportDefinition;
  ByteReader in = raw.Reader();
  in.Skip(4);
  params->lutClass = in.U8();
  params->bandOrder = in.U8();
  in.Skip(2);
  for (uint32_t& value : params->length) value = in.U32();
  for (uint32_t& value : params->levels) value = in.U32();
  return element;
}

// One record for each input band: what has arrived, and the table that it fills.
struct LutImportBand {
  uint32_t received = 0;
  uint32_t tableBytes = 0;  // entry bytes x table length
  uint32_t stripBytes = 0;  // the smallest power of two that holds the table, and at least 2
  uint32_t entryBytes = 0;
  uint32_t outputBand = 0;
};

struct LutImportState : ElementState {
  std::array<LutImportBand, 3> bands{};
};

bool CreateStd(FloDef& flo, PEDef& element) {
  if (!MakePETex(flo, element, false, false)) return false;
  ContextOf(element).state.reset(new (std::nothrow) LutImportState{});
  if (ContextOf(element).state) return true;
  FloError(flo, element, FloErrorCode::Alloc);
  return false;
}

bool InitializeStd(FloDef& flo, PEDef& element) {
  return InitReceptors(flo, element, 0, 1) && InitEmitter(flo, element, 0, -1);
}

bool InitializeImportClientLUT(FloDef& flo, PEDef& element) {
  auto& state = static_cast<LutImportState&>(*ContextOf(element).state);
  const auto& params = static_cast<const LutImport&>(*element.privateBlock);
  for (int i = 0; i < element.inputs[0].bandCount; ++i) {
    // The entries of input band i fill output band o, so they take its entry width and length.
    const int o = TargetBand(i, element.bandCount, params.bandOrder);
    LutImportBand& band = state.bands[i];
    band.received = 0;
    band.entryBytes = EntryBytes(params.levels[o]);
    band.outputBand = static_cast<uint32_t>(o);
    const uint64_t tableBytes = uint64_t{params.length[o]} * band.entryBytes;
    if (tableBytes > UINT32_MAX / 2) {
      FloError(flo, element, FloErrorCode::Alloc);
      return false;
    }
    band.tableBytes = static_cast<uint32_t>(tableBytes);
    band.stripBytes = std::bit_ceil(std::max(band.tableBytes, 2u));
  }
  return InitializeStd(flo, element);
}

// Copies the client's entries of each band into the one strip of its table; what is missing
// when the band ends stays zero.
bool ActivateImportClientLUT(FloDef& flo, PEDef& element) {
  PETex& context = ContextOf(element);
  auto& state = static_cast<LutImportState&>(*context.state);
  for (int i = 0; i < element.inputs[0].bandCount; ++i) {
    LutImportBand& band = state.bands[i];
    BandRec& source = context.receptors[0].band[i];
    BandRec& output = context.emitter[band.outputBand];
    if (!(context.emitterMask & output.Bit())) continue;
    output.current = 0;
    uint8_t* table = GetOutputSpace(flo, context, output, band.stripBytes, false);
    if (!table) return false;
    while (source.current < source.endOfData) {
      const uint8_t* data = GetSourceLine(flo, context, source, 1, false);
      if (!data) break;
      const StripRec& strip = *source.strips[source.currentStrip];
      const uint32_t held = strip.end + 1 - source.current;
      const uint32_t take = std::min(held, band.tableBytes - std::min(band.tableBytes, band.received));
      std::memcpy(table + band.received, data, take);
      band.received += take;
      source.current += held;  // entries beyond the table are dropped
    }
    ReleaseSourceLines(flo, context, source);
    if (source.final) {
      output.current = band.stripBytes;
      output.final = true;
      FlushOutput(flo, context, output);
    }
  }
  return false;
}

bool miAnalyzeImportClientLUT(FloDef&, PEDef& element) {
  element.execution = {CreateStd, InitializeImportClientLUT, ActivateImportClientLUT,
                       nullptr,   ResetReceptorsAndEmitter,  nullptr};
  return true;
}

// ExportClientLUT.

struct LutExport : ElementPrivate {
  uint8_t notify = 0;
  uint8_t bandOrder = 0;
  uint32_t start[3]{}, length[3]{};
};

bool PrepExportClientLUT(FloDef& flo, PEDef& element) {
  const auto& params = static_cast<const LutExport&>(*element.privateBlock);
  if (!ValidNotify(params.notify)) {
    FloValueError(flo, element, params.notify);
    return false;
  }
  if (!ValidOrder(params.bandOrder)) {
    FloValueError(flo, element, params.bandOrder);
    return false;
  }
  InputRec& input = element.inputs[0];
  input.bandCount = input.source->bandCount;
  input.format = input.source->format;
  for (int i = 0; i < input.bandCount; ++i) {
    if (input.format[i].dataClass != DataClass::LUTData) {
      FloErrorAt(flo, input.sourceTag, element.type, FloErrorCode::Source);
      return false;
    }
    if (input.format[i].height < uint64_t{params.start[i]} + params.length[i]) {
      FloError(flo, element, FloErrorCode::Match);
      return false;
    }
  }
  element.bandCount = input.bandCount;
  element.format = input.format;
  for (int i = 0; i < input.bandCount; ++i)
    element.clientUnits[TargetBand(i, input.bandCount, params.bandOrder)] = EntryBytes(input.format[i].levels);
  return true;
}

constexpr DefinitionVector kExportDefinition{PrepExportClientLUT, nullptr};

PEDef* MakeExportClientLUT(FloDef& flo, uint16_t tag, const RawElement& raw) {
  const auto type = static_cast<uint16_t>(ElementType::ExportClientLUT);
  if (raw.bytes.size() != kExportBytes) {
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
  LutExport* params = nullptr;
  PEDef* element = MakeElementWith(flo, tag, raw, type, 1, kExportElement | kClientExport, params);
  if (!element) return nullptr;
  element->definition = &kExportDefinition;
  element->inputs[0].sourceTag = source;
  params->notify = in.U8();
  params->bandOrder = in.U8();
  for (uint32_t& value : params->start) value = in.U32();
  for (uint32_t& value : params->length) value = in.U32();
  return element;
}

// Once a band's whole table is there, its entries from start go to the client in one final strip.
bool ActivateExportClientLUT(FloDef& flo, PEDef& element) {
  PETex& context = ContextOf(element);
  const auto& params = static_cast<const LutExport&>(*element.privateBlock);
  for (int i = 0; i < element.inputs[0].bandCount; ++i) {
    BandRec& source = context.receptors[0].band[i];
    const int o = TargetBand(i, element.bandCount, params.bandOrder);
    BandRec& output = context.emitter[o];
    if (!(context.emitterMask & output.Bit()) || !source.final) continue;
    const uint32_t entries = source.format->height;
    const uint32_t n = params.length[i] != 0 ? params.length[i] : entries - params.start[i];
    const uint32_t e = EntryBytes(source.format->levels);
    const uint32_t bytes = n * e;
    source.current = params.start[i] * e;
    const uint8_t* table = bytes ? GetSourceLine(flo, context, source, bytes, false) : nullptr;
    if (bytes && !table) {
      if (flo.Failed()) return false;
      FloError(flo, element, FloErrorCode::Match);  // the table is shorter than it says
      return false;
    }
    output.current = 0;
    if (bytes) {
      uint8_t* out = GetOutputSpace(flo, context, output, bytes, false);
      if (!out) return false;
      std::memcpy(out, table, bytes);
    }
    output.current = bytes;
    output.final = true;
    FlushOutput(flo, context, output);
    source.current = source.endOfData;
    ReleaseSourceLines(flo, context, source);
    // The band's one final strip is announced, also when it holds no entry.
    const auto notify = static_cast<ExportNotify>(params.notify);
    if (notify != ExportNotify::Disable) {
      flo.event = {
          XieEvent::ExportAvailable, static_cast<uint8_t>(i), {{element.phototag, 2}, {element.type, 2}, {n, 4}}};
      XieSendEvent(flo);
    }
  }
  return false;
}

bool miAnalyzeExportClientLUT(FloDef&, PEDef& element) {
  element.execution = {CreateStd, InitializeStd, ActivateExportClientLUT, nullptr, ResetReceptorsAndEmitter, nullptr};
  return true;
}

// ImportLUT and ExportLUT: tables kept in LUT resources. An element holds a reference on its LUT
// from prepare to debrief; an import takes its own records of the stored strips, so that another
// photoflo may store a new table meanwhile.

constexpr size_t kImportLutBytes = 8;
constexpr size_t kExportLutBytes = 24;

struct HeldLut : ElementPrivate {
  uint32_t lutId = 0;
  LUTRec* lut = nullptr;
  std::array<StripList, 3> strips;  // imports: the table as it was at prepare
  uint8_t merge = 0;
  uint32_t start[3]{};
};

// Takes a reference on the LUT named by the element, or records FloLUT.
LUTRec* HoldLut(FloDef& flo, PEDef& element, HeldLut& held) {
  held.lut = static_cast<LUTRec*>(Core().LookupResource(held.lutId, ResourceKind::LUT));
  if (!held.lut) {
    FloErrorValue(flo, element, FloErrorCode::LUT, held.lutId);
    return nullptr;
  }
  ++held.lut->refCount;
  return held.lut;
}

bool DebriefImportLUT(FloDef&, PEDef& element, bool) {
  auto& held = static_cast<HeldLut&>(*element.privateBlock);
  for (StripList& strips : held.strips) strips.clear();
  if (LUTRec* lut = std::exchange(held.lut, nullptr)) ReleaseReference(ResourceKind::LUT, lut->id, lut->refCount, lut);
  return true;
}

bool PrepImportLUT(FloDef& flo, PEDef& element) {
  auto& held = static_cast<HeldLut&>(*element.privateBlock);
  LUTRec* lut = HoldLut(flo, element, held);
  if (!lut) return false;
  if (lut->bandCount == 0) {
    FloError(flo, element, FloErrorCode::Access);
    return false;
  }
  if (lut->bandCount != 1 && lut->bandCount != 3) {
    FloError(flo, element, FloErrorCode::Implementation);
    return false;
  }
  InputRec& input = element.inputs[0];
  input.bandCount = element.bandCount = lut->bandCount;
  for (uint8_t b = 0; b < lut->bandCount; ++b) {
    const uint64_t pitch = uint64_t{lut->length[b]} * 8;
    element.format[b] = input.format[b] = {.dataClass = DataClass::LUTData,
                                           .band = b,
                                           .depth = 8,
                                           .width = lut->order[b],
                                           .height = lut->length[b],
                                           .levels = lut->levels[b],
                                           .stride = 8,
                                           .pitch = static_cast<uint32_t>(std::min<uint64_t>(pitch, UINT32_MAX))};
    for (const StripPtr& stored : lut->strips[b]) {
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

constexpr DefinitionVector kImportLutDefinition{PrepImportLUT, DebriefImportLUT};

PEDef* MakeHeldLutElement(FloDef& flo, uint16_t tag, const RawElement& raw, ElementType type, size_t bytes,
                          uint32_t flags, int inputs) {
  if (raw.bytes.size() != bytes) {
    FloErrorAt(flo, tag, static_cast<uint16_t>(type), FloErrorCode::Length);
    return nullptr;
  }
  HeldLut* held = nullptr;  // filled in later, through the element's private block
  return MakeElementWith(flo, tag, raw, static_cast<uint16_t>(type), inputs, flags, held);
}

PEDef* MakeImportLUT(FloDef& flo, uint16_t tag, const RawElement& raw) {
  PEDef* element = MakeHeldLutElement(flo, tag, raw, ElementType::ImportLUT, kImportLutBytes, kImportElement, 1);
  if (!element) return nullptr;
  element->definition = &kImportLutDefinition;
  ByteReader in = raw.Reader();
  in.Skip(4);
  static_cast<HeldLut&>(*element->privateBlock).lutId = in.U32();
  return element;
}

bool InitializeImportLUT(FloDef& flo, PEDef& element) { return InitEmitter(flo, element, 0, -1); }

// Hands each band's stored table on.
bool ActivateImportLUT(FloDef& flo, PEDef& element) {
  PETex& context = ContextOf(element);
  auto& held = static_cast<HeldLut&>(*element.privateBlock);
  for (uint8_t b = 0; b < element.bandCount; ++b) {
    BandRec& output = context.emitter[b];
    if (!(context.emitterMask & output.Bit())) continue;
    if (held.strips[b].empty()) {
      FloError(flo, element, FloErrorCode::Access);
      return false;
    }
    for (const StripPtr& strip : held.strips[b]) {
      StripRec last = *strip;
      if (&strip == &held.strips[b].back()) last.final = true;
      if (!PassStripToOutput(flo, context, output, last)) return false;
    }
  }
  return false;
}

bool miAnalyzeImportLUT(FloDef&, PEDef& element) {
  element.execution = {CreateStd, InitializeImportLUT, ActivateImportLUT, nullptr, ResetReceptorsAndEmitter, nullptr};
  return true;
}

bool PrepExportLUT(FloDef& flo, PEDef& element) {
  auto& held = static_cast<HeldLut&>(*element.privateBlock);
  LUTRec* lut = HoldLut(flo, element, held);
  if (!lut) return false;
  if (!held.merge) {
    for (uint32_t start : held.start) {
      if (start != 0) {
        FloValueError(flo, element, start);
        return false;
      }
    }
  }
  InputRec& input = element.inputs[0];
  input.bandCount = input.source->bandCount;
  input.format = input.source->format;
  for (int b = 0; b < input.bandCount; ++b) {
    const BandFormat& format = input.format[b];
    if (format.dataClass != DataClass::LUTData) {
      FloErrorAt(flo, input.sourceTag, element.type, FloErrorCode::Source);
      return false;
    }
    if (held.merge && (format.levels != lut->levels[b] || lut->length[b] < uint64_t{held.start[b]} + format.height)) {
      FloError(flo, element, FloErrorCode::Match);
      return false;
    }
  }
  element.bandCount = input.bandCount;
  element.format = input.format;
  return true;
}

// Stores the table into the LUT when the photoflo completed and the client still has the LUT.
bool DebriefExportLUT(FloDef& flo, PEDef& element, bool ok) {
  auto& held = static_cast<HeldLut&>(*element.privateBlock);
  LUTRec* lut = held.lut;
  if (!lut) return false;
  if (ok && lut->refCount > 1 && !held.merge) {
    for (StripList& strips : lut->strips) strips.clear();
    lut->bandCount = element.bandCount;
    for (int b = 0; b < element.bandCount; ++b) {
      lut->order[b] = static_cast<uint8_t>(element.format[b].width);
      lut->length[b] = element.format[b].height;
      lut->levels[b] = element.format[b].levels;
      KeepStrips(element.outputStrips[b], lut->strips[b]);
    }
  } else if (ok && lut->refCount > 1) {
    // The LUT may have been given another table since prepare.
    for (int b = 0; b < element.bandCount; ++b) {
      const BandFormat& format = element.format[b];
      const uint32_t entry = EntryBytes(lut->levels[b]);
      const bool fits = b < lut->bandCount && format.levels == lut->levels[b] &&
                        lut->length[b] >= uint64_t{held.start[b]} + format.height && lut->strips[b].size() == 1 &&
                        !element.outputStrips[b].empty();
      if (!fits) {
        FloError(flo, element, FloErrorCode::Match);
        ok = false;
        break;
      }
      StripRec& table = *lut->strips[b].front();
      const StripRec& source = *element.outputStrips[b].front();
      const uint64_t bytes = std::min<uint64_t>(uint64_t{format.height} * entry, source.length);
      if (table.buffer && !table.buffer->Owned()) table.buffer->Own();
      if (uint64_t{held.start[b]} * entry + bytes <= table.BufferSize())
        std::memcpy(table.Data() + held.start[b] * entry, source.Data() + source.bitOffset / 8, bytes);
    }
  }
  for (StripList& strips : element.outputStrips) strips.clear();
  DebriefImportLUT(flo, element, ok);  // the reference goes as an import's does
  return ok;
}

constexpr DefinitionVector kExportLutDefinition{PrepExportLUT, DebriefExportLUT};

PEDef* MakeExportLUT(FloDef& flo, uint16_t tag, const RawElement& raw) {
  ByteReader in = raw.Reader();
  in.Skip(4);
  const uint16_t source = in.U16();
  if (raw.bytes.size() == kExportLutBytes && source == 0) {
    FloErrorAt(flo, tag, static_cast<uint16_t>(ElementType::ExportLUT), FloErrorCode::Source);
    return nullptr;
  }
  PEDef* element = MakeHeldLutElement(flo, tag, raw, ElementType::ExportLUT, kExportLutBytes, kExportElement, 1);
  if (!element) return nullptr;
  element->definition = &kExportLutDefinition;
  element->inputs[0].sourceTag = source;
  auto& held = static_cast<HeldLut&>(*element->privateBlock);
  held.merge = in.U8();
  in.Skip(1);
  held.lutId = in.U32();
  for (uint32_t& start : held.start) start = in.U32();
  return element;
}

// Keeps every strip of the table as it arrives.
bool ActivateExportLUT(FloDef& flo, PEDef& element) {
  PETex& context = ContextOf(element);
  for (int b = 0; b < element.bandCount; ++b) {
    BandRec& source = context.receptors[0].band[b];
    BandRec& output = context.emitter[b];
    while (!source.strips.empty()) {
      const StripPtr strip = source.strips.front();
      if (!PassStripToOutput(flo, context, output, *strip)) return false;
      source.current = strip->end + 1;
      ReleaseSourceLines(flo, context, source);
    }
  }
  return false;
}

bool miAnalyzeExportLUT(FloDef&, PEDef& element) {
  element.execution = {CreateStd, InitializeStd, ActivateExportLUT, nullptr, ResetReceptorsAndEmitter, nullptr};
  return true;
}

}  // namespace

void AddLutElements() {
  elementTable[static_cast<uint16_t>(ElementType::ImportLUT)] = {MakeImportLUT, miAnalyzeImportLUT};
  elementTable[static_cast<uint16_t>(ElementType::ExportLUT)] = {MakeExportLUT, miAnalyzeExportLUT};
  elementTable[static_cast<uint16_t>(ElementType::ImportClientLUT)] = {MakeImportClientLUT, miAnalyzeImportClientLUT};
  elementTable[static_cast<uint16_t>(ElementType::ExportClientLUT)] = {MakeExportClientLUT, miAnalyzeExportClientLUT};
}

}  // namespace xserver::xie
