// Point: every pixel of the source mapped through a lookup table: band by band, optionally only
// inside a region of interest or a control plane; three bands combined into one index of a single
// table; or one band through each of three tables. The line kernel is one template over the source
// and output data classes.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <new>
#include <vector>

#include "xserver/xie/elements/element_support.h"
#include "xserver/xie/elements/element_table.h"
#include "xserver/xie/elements/pixelwise.h"
#include "xserver/xie/elements/roi.h"
#include "xserver/xie/flo/bit_runs.h"
#include "xserver/xie/flo/execution.h"
#include "xserver/xie/pixels/uncompressed.h"
#include "xserver/xie/protocol/photoflo_definition.h"

namespace xserver::xie {
namespace {

using base::ByteReader;

constexpr size_t kPointBytes = 20;
constexpr int kSourceInput = 0;
constexpr int kLutInput = 1;
constexpr int kDomainInput = 2;
constexpr uint8_t kAllBands = 0x7;
constexpr uint8_t kFirstBand = 0x1;
constexpr uint32_t kBandOrderMSFirst = 2;  // of a LUT's bands

struct PointParams : ElementPrivate {
  int32_t domainOffsetX = 0;
  int32_t domainOffsetY = 0;
  uint16_t domainTag = 0;
  uint8_t bandMask = 0;
};

uint32_t LutEntry(const uint8_t* lut, uint32_t entries, uint8_t entryBytes, uint32_t v) {
  if (v >= entries) return 0;  // past the table
  uint32_t entry = 0;
  std::memcpy(&entry, lut + size_t{v} * entryBytes, entryBytes);
  return entry;
}

// Maps pixels [from, to) of the line.
template <DataClass kSource, DataClass kOutput>
void PointLine(const uint8_t* source, uint8_t* output, const uint8_t* lut, uint32_t entries, uint8_t entryBytes,
               uint32_t from, uint32_t to) {
  if constexpr (kSource == DataClass::Bit && kOutput == DataClass::Bit) {
    // A bit through a table of bits: the run is cleared, copied, copied inverted or set, by entries 0 and 1.
    const bool zero = LutEntry(lut, entries, entryBytes, 0) != 0, one = LutEntry(lut, entries, entryBytes, 1) != 0;
    const uint32_t count = to - from;
    if (zero == one) {
      (zero ? SetBitRun : ClearBitRun)(output, count, from);
      return;
    }
    if (output != source) CopyBitRun(output, source, count, from);
    if (zero) InvertBitRun(output, count, from);
    return;
  }
  for (uint32_t x = from; x < to; ++x) {
    const uint32_t entry = LutEntry(lut, entries, entryBytes, CanonicalLine<kSource>::Get(source, x));
    CanonicalLine<kOutput>::Set(output, x, kOutput == DataClass::Bit ? entry != 0 : entry);
  }
}

using PointKernel = void (*)(const uint8_t*, uint8_t*, const uint8_t*, uint32_t, uint8_t, uint32_t, uint32_t);

template <DataClass kSource>
PointKernel KernelForOutput(DataClass output) {
  switch (output) {
    case DataClass::Bit:
      return PointLine<kSource, DataClass::Bit>;
    case DataClass::Byte:
      return PointLine<kSource, DataClass::Byte>;
    case DataClass::Pair:
      return PointLine<kSource, DataClass::Pair>;
    case DataClass::Quad:
      return PointLine<kSource, DataClass::Quad>;
    default:
      return nullptr;
  }
}

PointKernel PointKernelFor(DataClass source, DataClass output) {
  switch (source) {
    case DataClass::Bit:
      return KernelForOutput<DataClass::Bit>(output);
    case DataClass::Byte:
      return KernelForOutput<DataClass::Byte>(output);
    case DataClass::Pair:
      return KernelForOutput<DataClass::Pair>(output);
    case DataClass::Quad:
      return KernelForOutput<DataClass::Quad>(output);
    default:
      return nullptr;
  }
}

// Three source bands through one table, and one band through three tables, as well as band by band.
enum class PointConfiguration : uint8_t { Bandwise, Index, Expand };

PointConfiguration ConfigurationOf(const PEDef& element) {
  const uint8_t sourceBands = element.inputs[kSourceInput].bandCount, lutBands = element.inputs[kLutInput].bandCount;
  if (sourceBands == 3 && lutBands == 1) return PointConfiguration::Index;
  if (sourceBands == 1 && lutBands == 3) return PointConfiguration::Expand;
  return PointConfiguration::Bandwise;
}

bool PrepPoint(FloDef& flo, PEDef& element) {
  const auto& params = static_cast<const PointParams&>(*element.privateBlock);
  InputRec& source = element.inputs[kSourceInput];
  InputRec& lut = element.inputs[kLutInput];
  source.bandCount = source.source->bandCount;
  source.format = source.source->format;
  lut.bandCount = lut.source->bandCount;
  lut.format = lut.source->format;
  const auto match = [&] {
    FloError(flo, element, FloErrorCode::Match);
    return false;
  };
  const bool constrained =
      static_cast<uint8_t>(source.format[0].dataClass) < static_cast<uint8_t>(DataClass::Unconstrained);
  if ((params.domainTag && source.bandCount != lut.bandCount) || !constrained ||
      lut.format[0].dataClass != DataClass::LUTData)
    return match();
  if (params.domainTag) {
    InputRec& domain = element.inputs.back();
    const PEDef* from = domain.source;
    if (!from || from->bandCount != 1 ||
        (from->format[0].dataClass != DataClass::Bit && from->format[0].dataClass != DataClass::ROIData)) {
      FloDomainError(flo, element, params.domainTag);
      return false;
    }
    domain.bandCount = 1;
    domain.format = from->format;
  }
  switch (ConfigurationOf(element)) {
    case PointConfiguration::Index: {
      // The three pixels make one index into the table, which must hold every combination.
      uint64_t combinations = 1;
      for (int b = 0; b < 3; ++b) {
        combinations *= source.format[b].levels;
        if (source.format[b].width != source.format[0].width || source.format[b].height != source.format[0].height)
          return match();
      }
      if ((params.bandMask & kAllBands) != kAllBands || lut.format[0].height < combinations) return match();
      element.bandCount = 1;
      element.format[0] = source.format[0];
      element.format[0].levels = lut.format[0].levels;
      break;
    }
    case PointConfiguration::Expand:
      element.bandCount = 3;
      for (int b = 0; b < 3; ++b) {
        element.format[b] = source.format[0];
        element.format[b].band = static_cast<uint8_t>(b);
        if (!(params.bandMask & (1u << b))) continue;
        if (lut.format[b].height < source.format[0].levels) return match();
        element.format[b].levels = lut.format[b].levels;
      }
      break;
    case PointConfiguration::Bandwise:
      if (source.bandCount != lut.bandCount) {
        FloError(flo, element, FloErrorCode::Implementation);
        return false;
      }
      element.bandCount = source.bandCount;
      for (int b = 0; b < element.bandCount; ++b) {
        element.format[b] = source.format[b];
        if (!(params.bandMask & (1u << b))) continue;
        if (lut.format[b].height < source.format[b].levels) return match();
        if (params.domainTag && source.format[b].levels != lut.format[b].levels) return match();
        element.format[b].levels = lut.format[b].levels;
      }
      break;
  }
  if (!CompleteBandFormats(element.format.data(), element.bandCount)) return match();
  return true;
}

constexpr DefinitionVector kPointDefinition{PrepPoint, nullptr};

PEDef* MakePoint(FloDef& flo, uint16_t tag, const RawElement& raw) {
  const auto type = static_cast<uint16_t>(ElementType::Point);
  if (raw.bytes.size() != kPointBytes) {
    FloErrorAt(flo, tag, type, FloErrorCode::Length);
    return nullptr;
  }
  ByteReader in = raw.Reader();
  in.Skip(4);
  const uint16_t source = in.U16();
  const uint16_t lut = in.U16();
  if (source == 0 || lut == 0) {
    FloErrorAt(flo, tag, type, FloErrorCode::Source);
    return nullptr;
  }
  auto* params = new (std::nothrow) PointParams{};
  if (!params) {
    FloErrorAt(flo, tag, type, FloErrorCode::Alloc);
    return nullptr;
  }
  std::unique_ptr<ElementPrivate> owned{params};
  params->domainOffsetX = in.I32();
  params->domainOffsetY = in.I32();
  params->domainTag = in.U16();
  params->bandMask = in.U8();
  PEDef* element = MakePEDef(flo, tag, raw, params->domainTag ? 3 : 2);
  if (!element) return nullptr;
  element->privateBlock = std::move(owned);
  element->flags |= kProcessElement;
  element->definition = &kPointDefinition;
  element->inputs[kSourceInput].sourceTag = source;
  element->inputs[kLutInput].sourceTag = lut;
  if (params->domainTag) element->inputs.back().sourceTag = params->domainTag;
  return element;
}

// A table as the kernels read it: entries of the output class's width; a value past it gives 0.
struct PointTable {
  const uint8_t* entries = nullptr;
  uint32_t count = 0;
  uint8_t entryBytes = 1;
  PointKernel kernel = nullptr;
};

template <DataClass kSource, DataClass kOutput>
void PointRun(const void* record, uint8_t* out, const SourceLines& in, uint32_t from, uint32_t to) {
  const auto& table = *static_cast<const PointTable*>(record);
  PointLine<kSource, kOutput>(in.source1, out, table.entries, table.count, table.entryBytes, from, to);
}

template <DataClass kSource>
LineKernel RunForOutput(DataClass output) {
  switch (output) {
    case DataClass::Bit:
      return PointRun<kSource, DataClass::Bit>;
    case DataClass::Byte:
      return PointRun<kSource, DataClass::Byte>;
    case DataClass::Pair:
      return PointRun<kSource, DataClass::Pair>;
    case DataClass::Quad:
      return PointRun<kSource, DataClass::Quad>;
    default:
      return nullptr;
  }
}

LineKernel PointRunFor(DataClass source, DataClass output) {
  switch (source) {
    case DataClass::Bit:
      return RunForOutput<DataClass::Bit>(output);
    case DataClass::Byte:
      return RunForOutput<DataClass::Byte>(output);
    case DataClass::Pair:
      return RunForOutput<DataClass::Pair>(output);
    case DataClass::Quad:
      return RunForOutput<DataClass::Quad>(output);
    default:
      return nullptr;
  }
}

struct PointState : ElementState {
  PointConfiguration configuration = PointConfiguration::Bandwise;
  std::array<PointTable, 3> table;
  bool tablesRead = false;
  uint8_t tableBands = 0;  // the LUT bands that the mapped output bands read
  // Band by band, with or without a domain.
  PixelwiseLayout layout;
  std::array<PixelwiseBand, 3> runs;
  // The index configuration: pixel value multipliers and the index mask.
  std::array<uint64_t, 3> multiplier{};
  // When every multiplier is a power of two the index is built with shifts.
  bool multiplierIsPowerOfTwo = false;
  std::array<uint8_t, 3> multiplierShift{};
  uint64_t indexMask = 0;
};

PointState& StateOf(PEDef& element) { return static_cast<PointState&>(*ContextOf(element).state); }

bool CreatePoint(FloDef& flo, PEDef& element) {
  if (!MakePETex(flo, element, true, ConfigurationOf(element) == PointConfiguration::Index)) return false;
  auto* state = new (std::nothrow) PointState{};
  if (!state) {
    FloError(flo, element, FloErrorCode::Alloc);
    return false;
  }
  ContextOf(element).state.reset(state);
  return true;
}

// The configuration and kernels are chosen afresh at every execution.
bool InitializePoint(FloDef& flo, PEDef& element) {
  PETex& context = ContextOf(element);
  PointState& state = StateOf(element);
  const auto& params = static_cast<const PointParams&>(*element.privateBlock);
  const InputRec& source = element.inputs[kSourceInput];
  const InputRec& lut = element.inputs[kLutInput];
  state = PointState{};
  state.configuration = ConfigurationOf(element);
  const uint8_t bands = static_cast<uint8_t>((1u << element.bandCount) - 1);
  const uint8_t mask = params.bandMask & bands;
  // The bands advance together where one line of the source makes a line of every band.
  context.bandSync = state.configuration == PointConfiguration::Index ||
                     (state.configuration == PointConfiguration::Expand && mask == kAllBands);
  ReceptorRec& sourceReceptor = context.receptors[kSourceInput];
  switch (state.configuration) {
    case PointConfiguration::Index: {
      // Band order LSFirst makes band 0 the least significant part of the index, MSFirst band 2.
      const uint64_t l0 = source.format[0].levels, l1 = source.format[1].levels, l2 = source.format[2].levels;
      const bool msFirst = lut.format[0].width == kBandOrderMSFirst;
      state.multiplier = msFirst ? std::array<uint64_t, 3>{l1 * l2, l2, 1} : std::array<uint64_t, 3>{1, l0, l0 * l1};
      const uint64_t combinations = l0 * l1 * l2;
      uint32_t k = 2;
      while (k < 63 && (uint64_t{1} << k) < combinations) ++k;
      state.indexMask = (uint64_t{1} << k) - 1;
      state.multiplierIsPowerOfTwo = std::ranges::all_of(state.multiplier, std::has_single_bit<uint64_t>);
      for (int b = 0; b < 3; ++b)
        state.multiplierShift[b] = static_cast<uint8_t>(std::countr_zero(state.multiplier[b]));
      state.tableBands = kFirstBand;
      return InitReceptor(flo, element, sourceReceptor, 0, 1, kAllBands, 0) &&
             InitReceptor(flo, element, context.receptors[kLutInput], 0, 1, kFirstBand, 0) &&
             InitEmitter(flo, element, 0, -1);
    }
    case PointConfiguration::Expand:
      // Each output band reads a replica of the one source band.
      for (int b = 0; b < 3; ++b)
        state.table[b].kernel = PointKernelFor(source.format[0].dataClass, element.format[b].dataClass);
      state.tableBands = mask;
      sourceReceptor.band[0].replicate = 0x6;
      return InitReceptor(flo, element, sourceReceptor, 0, 1, kFirstBand, 0) &&
             (mask == 0 || InitReceptor(flo, element, context.receptors[kLutInput], 0, 1, mask, 0)) &&
             InitEmitter(flo, element, 0, -1);
    case PointConfiguration::Bandwise:
      state.tableBands = mask;
      state.layout.bandMask = mask;
      // Without a domain every pixel is mapped, into a line that may be of another class than the source's.
      state.layout.clearOutput = params.domainTag == 0;
      if (params.domainTag) {
        state.layout.domainInput = kDomainInput;
        state.layout.domainOffsetX = params.domainOffsetX;
        state.layout.domainOffsetY = params.domainOffsetY;
      }
      for (int b = 0; b < element.bandCount; ++b) {
        state.runs[b] = {PointRunFor(source.format[b].dataClass, element.format[b].dataClass), &state.table[b]};
        if (!state.runs[b].kernel) {
          FloError(flo, element, FloErrorCode::Implementation);
          return false;
        }
      }
      return InitPixelwise(flo, element, state.layout) &&
             (mask == 0 || InitReceptor(flo, element, context.receptors[kLutInput], 0, 1, mask, 0));
  }
  return false;
}

// Reads the tables of the mapped bands once they have arrived whole; false while one has not.
bool ReadTables(FloDef& flo, PETex& context, PointState& state) {
  if (state.tablesRead) return true;
  ReceptorRec& receptor = context.receptors[kLutInput];
  for (int b = 0; b < 3; ++b)
    if ((state.tableBands & (1u << b)) && !receptor.band[b].final) return false;
  for (int b = 0; b < 3; ++b) {
    if (!(state.tableBands & (1u << b))) continue;
    BandRec& band = receptor.band[b];
    PointTable& table = state.table[b];
    table.entryBytes = EntryBytes(band.format->levels);
    table.count = band.endOfData / table.entryBytes;
    band.current = 0;
    table.entries = table.count ? GetSourceLine(flo, context, band, table.count * table.entryBytes, false) : nullptr;
    if (table.count && !table.entries) return false;
  }
  state.tablesRead = true;
  return true;
}

// Gives a table back once the source bands that read it have ended.
void ReleaseTable(FloDef& flo, PETex& context, int b) {
  BandRec& band = context.receptors[kLutInput].band[b];
  if (!(band.receptor->live & band.Bit())) return;
  band.current = band.endOfData;
  ReleaseSourceLines(flo, context, band);
}

bool SourceEnded(const BandRec& band) { return band.final && band.strips.empty(); }

// Each configuration runs on at once when its consumers had to take output first.
bool ActivatePointBandwise(FloDef& flo, PEDef& element) {
  PETex& context = ContextOf(element);
  PointState& state = StateOf(element);
  if (!ReadTables(flo, context, state)) return false;
  const bool blocked = ActivatePixelwise(flo, element, state.layout, state.runs);
  for (int b = 0; b < element.bandCount; ++b)
    if ((state.tableBands & (1u << b)) && SourceEnded(context.receptors[kSourceInput].band[b]))
      ReleaseTable(flo, context, b);
  return blocked;
}

bool ActivatePointIndexed(FloDef& flo, PEDef& element) {
  PETex& context = ContextOf(element);
  PointState& state = StateOf(element);
  if (!ReadTables(flo, context, state)) return false;
  ReceptorRec& receptor = context.receptors[kSourceInput];
  BandRec& output = context.emitter[0];
  const PointTable& table = state.table[0];
  const uint32_t width = output.format->width;
  const std::array<DataClass, 3> classes{receptor.band[0].format->dataClass, receptor.band[1].format->dataClass,
                                         receptor.band[2].format->dataClass};
  const DataClass outputClass = output.format->dataClass;
  bool blocked = false;
  while (!flo.Failed()) {
    std::array<const uint8_t*, 3> lines{};
    bool missing = false;
    for (int b = 0; b < 3 && !missing; ++b) {
      lines[b] = GetSourceLine(flo, context, receptor.band[b], 1, true);
      missing = !lines[b];
    }
    if (missing) break;
    uint8_t* out = GetOutputLine(flo, context, output, true);
    if (!out) {
      blocked = !flo.Failed();
      break;
    }
    for (uint32_t x = 0; x < width; ++x) {
      uint64_t index = 0;
      if (state.multiplierIsPowerOfTwo)
        for (int b = 0; b < 3; ++b) index += uint64_t{PixelOf(classes[b], lines[b], x)} << state.multiplierShift[b];
      else
        for (int b = 0; b < 3; ++b) index += state.multiplier[b] * PixelOf(classes[b], lines[b], x);
      index &= state.indexMask;
      const uint32_t entry = index < table.count
                                 ? LutEntry(table.entries, table.count, table.entryBytes, static_cast<uint32_t>(index))
                                 : 0;
      SetPixel(outputClass, out, x, entry);
    }
    for (int b = 0; b < 3; ++b) ++receptor.band[b].current;
    ++output.current;
  }
  for (int b = 0; b < 3; ++b) ReleaseSourceLines(flo, context, receptor.band[b]);
  if (output.current == output.format->height) FlushOutput(flo, context, output);
  if (SourceEnded(receptor.band[0])) ReleaseTable(flo, context, 0);
  return blocked;
}

bool ActivatePointExpand(FloDef& flo, PEDef& element) {
  PETex& context = ContextOf(element);
  PointState& state = StateOf(element);
  if (!ReadTables(flo, context, state)) return false;
  ReceptorRec& receptor = context.receptors[kSourceInput];
  bool blocked = false;
  for (int b = 0; b < 3; ++b) {
    BandRec& source = receptor.band[b];
    BandRec& output = context.emitter[b];
    if (!(context.emitterMask & output.Bit())) continue;
    if (!(state.tableBands & (1u << b))) {
      // An unselected band is the source band unchanged.
      while (!source.strips.empty()) {
        const StripPtr strip = source.strips.front();
        if (!PassStripToOutput(flo, context, output, *strip)) return false;
        source.current = strip->end + 1;
        ReleaseSourceLines(flo, context, source);
      }
      continue;
    }
    const PointTable& table = state.table[b];
    const uint32_t width = output.format->width;
    while (!flo.Failed()) {
      const uint8_t* in = GetSourceLine(flo, context, source, 1, true);
      if (!in) break;
      uint8_t* out = GetOutputLine(flo, context, output, true);
      if (!out) {
        blocked = !flo.Failed();
        break;
      }
      table.kernel(in, out, table.entries, table.count, table.entryBytes, 0, width);
      ++source.current;
      ++output.current;
    }
    ReleaseSourceLines(flo, context, source);
    if (output.current == output.format->height) FlushOutput(flo, context, output);
    if (SourceEnded(source)) ReleaseTable(flo, context, b);
  }
  return blocked;
}

bool ActivatePoint(FloDef& flo, PEDef& element) {
  switch (StateOf(element).configuration) {
    case PointConfiguration::Index:
      return ActivatePointIndexed(flo, element);
    case PointConfiguration::Expand:
      return ActivatePointExpand(flo, element);
    case PointConfiguration::Bandwise:
      break;
  }
  return ActivatePointBandwise(flo, element);
}

bool miAnalyzePoint(FloDef& flo, PEDef& element) {
  const InputRec& source = element.inputs[kSourceInput];
  bool supported = true;
  for (int b = 0; b < source.bandCount; ++b)
    supported = supported && PointKernelFor(source.format[b].dataClass, DataClass::Byte);
  for (int b = 0; b < element.bandCount; ++b)
    supported = supported && PointKernelFor(DataClass::Byte, element.format[b].dataClass);
  if (!supported) {
    FloError(flo, element, FloErrorCode::Implementation);
    return false;
  }
  element.execution = {CreatePoint, InitializePoint, ActivatePoint, nullptr, ResetReceptorsAndEmitter, nullptr};
  return true;
}

}  // namespace

void AddPointElement() { elementTable[static_cast<uint16_t>(ElementType::Point)] = {MakePoint, miAnalyzePoint}; }

}  // namespace xserver::xie
