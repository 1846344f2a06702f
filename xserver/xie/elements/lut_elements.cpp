// ImportClientLUT and ExportClientLUT: lookup tables from and to the client. A table of one band
// travels as one strip of entries of 1, 2 or 4 bytes, by its levels.
#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#include "xserver/xie/elements/element_table.h"
#include "xserver/xie/flo/execution.h"
#include "xserver/xie/protocol/photoflo_definition.h"

namespace xserver::xie {
namespace {

using base::ByteReader;

constexpr size_t kImportBytes = 32;
constexpr size_t kExportBytes = 32;
constexpr uint32_t kMaxSingleLevels = 16777216;
constexpr uint32_t kMaxTripleLevels = 65536;
constexpr uint8_t kSingleBand = 1;
constexpr uint8_t kTripleBand = 2;

enum class ExportNotify : uint8_t { Disable = 1, FirstData = 2, NewData = 3 };

uint8_t EntryBytes(uint32_t levels) {
  if (levels >= 1 && levels <= 256) return 1;
  if (levels >= 257 && levels <= 65536) return 2;
  return 4;
}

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
  for (int b = 0; b < bands; ++b) {
    if (params.length[b] == 0) {
      FloValueError(flo, element, 0);
      return false;
    }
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
  auto* params = new (std::nothrow) LutImport{};
  PEDef* element = params ? MakePEDef(flo, tag, raw, 1) : nullptr;
  if (!element) {
    delete params;
    FloErrorAt(flo, tag, type, FloErrorCode::Alloc);
    return nullptr;
  }
  element->privateBlock.reset(params);
  element->flags |= kImportElement | kClientImport;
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

struct LutImportState : ElementState {
  std::array<uint32_t, 3> received{};
};

bool CreateStd(FloDef& flo, PEDef& element) {
  if (!MakePETex(flo, element, false, false)) return false;
  ContextOf(element).state.reset(new (std::nothrow) LutImportState{});
  if (ContextOf(element).state) return true;
  FloError(flo, element, FloErrorCode::Alloc);
  return false;
}

bool InitializeStd(FloDef& flo, PEDef& element) {
  if (auto* state = dynamic_cast<LutImportState*>(ContextOf(element).state.get())) state->received = {};
  return InitReceptors(flo, element, 0, 1) && InitEmitter(flo, element, 0, -1);
}

void ResetStd(FloDef&, PEDef& element) {
  ResetReceptors(element);
  ResetEmitter(element);
}

// Copies the client's entries of each band into the one strip of its table; what is missing
// when the band ends stays zero.
bool ActivateImportClientLUT(FloDef& flo, PEDef& element) {
  PETex& context = ContextOf(element);
  auto& state = static_cast<LutImportState&>(*context.state);
  const auto& params = static_cast<const LutImport&>(*element.privateBlock);
  for (int i = 0; i < element.inputs[0].bandCount; ++i) {
    const int o = TargetBand(i, element.bandCount, params.bandOrder);
    BandRec& source = context.receptors[0].band[i];
    BandRec& output = context.emitter[o];
    if (!(context.emitterMask & output.Bit())) continue;
    const uint32_t tableBytes = params.length[o] * EntryBytes(params.levels[o]);
    output.current = 0;
    uint8_t* table = GetOutputSpace(flo, context, output, tableBytes, false);
    if (!table) return false;
    while (source.current < source.endOfData) {
      const uint8_t* data = GetSourceLine(flo, context, source, 1, false);
      if (!data) break;
      const StripRec& strip = *source.strips[source.currentStrip];
      const uint32_t held = strip.end + 1 - source.current;
      const uint32_t take = std::min(held, tableBytes - std::min(tableBytes, state.received[i]));
      std::memcpy(table + state.received[i], data, take);
      state.received[i] += take;
      source.current += held;  // entries beyond the table are dropped
    }
    ReleaseSourceLines(flo, context, source);
    if (source.final) {
      output.current = tableBytes;
      output.final = true;
      FlushOutput(flo, context, output);
    }
  }
  return false;
}

bool AnalyzeImportClientLUT(FloDef&, PEDef& element) {
  element.execution = {CreateStd, InitializeStd, ActivateImportClientLUT, nullptr, ResetStd, nullptr};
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
  if (params.notify < static_cast<uint8_t>(ExportNotify::Disable) ||
      params.notify > static_cast<uint8_t>(ExportNotify::NewData)) {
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
  auto* params = new (std::nothrow) LutExport{};
  PEDef* element = params ? MakePEDef(flo, tag, raw, 1) : nullptr;
  if (!element) {
    delete params;
    FloErrorAt(flo, tag, type, FloErrorCode::Alloc);
    return nullptr;
  }
  element->privateBlock.reset(params);
  element->flags |= kExportElement | kClientExport;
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
    const uint8_t readyBefore = element.exportReady;
    FlushOutput(flo, context, output);
    source.current = source.endOfData;
    ReleaseSourceLines(flo, context, source);
    const auto notify = static_cast<ExportNotify>(params.notify);
    if (notify != ExportNotify::Disable && (element.exportReady & ~readyBefore)) {
      flo.event = {
          XieEvent::ExportAvailable, static_cast<uint8_t>(i), {{element.phototag, 2}, {element.type, 2}, {n, 4}}};
      XieSendEvent(flo);
    }
  }
  return false;
}

bool AnalyzeExportClientLUT(FloDef&, PEDef& element) {
  element.execution = {CreateStd, InitializeStd, ActivateExportClientLUT, nullptr, ResetStd, nullptr};
  return true;
}

}  // namespace

void AddLutElements() {
  elementTable[static_cast<uint16_t>(ElementType::ImportClientLUT)] = {MakeImportClientLUT, AnalyzeImportClientLUT};
  elementTable[static_cast<uint16_t>(ElementType::ExportClientLUT)] = {MakeExportClientLUT, AnalyzeExportClientLUT};
}

}  // namespace xserver::xie
