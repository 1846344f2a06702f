// Point: every pixel of the source mapped through a lookup table: band by band, optionally only
// inside a region of interest or a control plane; three bands combined into one index of a single
// table; or one band through each of three tables. The line kernel is one template over the source
// and output data classes.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <new>
#include <span>
#include <vector>

#include "xserver/xie/elements/element_support.h"
#include "xserver/xie/elements/element_table.h"
#include "xserver/xie/elements/pixelwise.h"
#include "xserver/xie/elements/roi.h"
#include "xserver/xie/flo/bit_runs.h"
#include "xserver/xie/flo/execution.h"
#include "xserver/xie/flo/process_domain.h"
#include "xserver/xie/pixels/uncompressed.h"
#include "xserver/xie/protocol/photoflo_definition.h"

namespace xserver::xie {
namespace {

using base::ByteReader;

constexpr size_t kPointBytes = 20;
constexpr int kSourceInput = 0;
constexpr int kLutInput = 1;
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

// An output of one level holds only 0s, whatever the table says.
void ClearOutputLine(const uint8_t*, uint8_t* output, const uint8_t*, uint32_t, uint8_t, uint32_t from, uint32_t to) {
  ClearBitRun(output, to - from, from);
}

// A source of one level holds only 0s: a bit output is all entry 0.
void FillOutputLine(const uint8_t*, uint8_t* output, const uint8_t* lut, uint32_t entries, uint8_t entryBytes,
                    uint32_t from, uint32_t to) {
  (LutEntry(lut, entries, entryBytes, 0) != 0 ? SetBitRun : ClearBitRun)(output, to - from, from);
}

// The table kernel by the classes alone.
PointKernel PointKernelForClasses(DataClass source, DataClass output) {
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

PointKernel PointKernelFor(const BandFormat& source, const BandFormat& output) {
  if (output.levels == 1) return ClearOutputLine;
  if (source.levels == 1 && output.dataClass == DataClass::Bit) return FillOutputLine;
  return PointKernelForClasses(source.dataClass, output.dataClass);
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
};

struct PointBand;
struct PointState;

// The index configuration: a band's source line as index-class values times the band's
// multiplier (the source line itself when that is what it holds already).
using ConvertProc = const uint8_t* (*)(const uint8_t* source, PointBand& band);
// Adds the three converted lines and ANDs the index mask: into record 0's scratch line, or through
// the table into the output line.
using CombineProc = void (*)(const std::array<const uint8_t*, 3>& lines, uint8_t* out, const PointState& state);
// The whole-pixel procedure of record 0: the three source lines to the output line.
using IndexKernel = void (*)(const std::array<const uint8_t*, 3>& lines, uint8_t* out, PointState& state);
// The in-place procedure of a run inside the domain.
using RunKernel = void (*)(uint8_t* line, const PointTable& table, uint32_t count, uint32_t x);

struct PointBand {
  PointKernel kernel = nullptr;       // band-wise without a domain, expand, and the index look-up
  RunKernel runKernel = nullptr;      // band-wise with a domain
  IndexKernel indexKernel = nullptr;  // record 0 of the index configuration
  ConvertProc convert = nullptr;
  std::vector<uint8_t> scratch;  // width values of the index class, rounded up to 4 bytes
  uint32_t multiplier = 0;
  bool multiplierIsPowerOfTwo = false;
  uint8_t multiplierShift = 0;
  uint32_t indexMask = 0;  // record 0
  uint32_t width = 0;
  CombineProc combine = nullptr;  // record 0
  PointKernel lookup = nullptr;   // record 0; none when `combine` writes the output itself
  PointTable table;
};

struct PointState : ElementState {
  PointConfiguration configuration = PointConfiguration::Bandwise;
  std::array<PointBand, 3> band;
  bool tablesRead = false;
  uint8_t tableBands = 0;  // the LUT bands that the mapped output bands read
  uint8_t mask = 0;
  DataClass indexClass = DataClass::Byte;
};

PointState& StateOf(PEDef& element) { return static_cast<PointState&>(*ContextOf(element).state); }

bool CreatePoint(FloDef& flo, PEDef& element) {
  if (!MakePETex(flo, element, true, false)) return false;
  auto* state = new (std::nothrow) PointState{};
  if (!state) {
    FloError(flo, element, FloErrorCode::Alloc);
    return false;
  }
  ContextOf(element).state.reset(state);
  return true;
}

// The index configuration's kernels.

template <DataClass kSource, DataClass kIndex>
const uint8_t* ConvertLine(const uint8_t* source, PointBand& band) {
  if constexpr (kSource == kIndex) {
    if (band.multiplier == 1) return source;
  }
  uint8_t* to = band.scratch.data();
  if constexpr (kSource == DataClass::Bit && kIndex == DataClass::Byte) {
    ExpandBits(source, to, band.width, 0, static_cast<uint8_t>(band.multiplier));
  } else {
    for (uint32_t x = 0; x < band.width; ++x) {
      const uint32_t v = CanonicalLine<kSource>::Get(source, x);
      CanonicalLine<kIndex>::Set(to, x, band.multiplierIsPowerOfTwo ? v << band.multiplierShift : v * band.multiplier);
    }
  }
  return to;
}

template <DataClass kIndex>
ConvertProc ConvertInto(DataClass source) {
  switch (source) {
    case DataClass::Bit:
      return ConvertLine<DataClass::Bit, kIndex>;
    case DataClass::Byte:
      return ConvertLine<DataClass::Byte, kIndex>;
    case DataClass::Pair:
      return ConvertLine<DataClass::Pair, kIndex>;
    default:
      return nullptr;
  }
}

ConvertProc ConvertFor(DataClass source, DataClass index) {
  switch (index) {
    case DataClass::Byte:
      return ConvertInto<DataClass::Byte>(source);
    case DataClass::Pair:
      return ConvertInto<DataClass::Pair>(source);
    case DataClass::Quad:
      return ConvertInto<DataClass::Quad>(source);
    default:
      return nullptr;
  }
}

template <DataClass kIndex, bool kLooksUp>
void CombineLines(const std::array<const uint8_t*, 3>& lines, uint8_t* out, const PointState& state) {
  const PointBand& record = state.band[0];
  using Index = CanonicalLine<kIndex>;
  uint8_t* index = const_cast<uint8_t*>(record.scratch.data());
  for (uint32_t x = 0; x < record.width; ++x) {
    const uint32_t i = (Index::Get(lines[0], x) + Index::Get(lines[1], x) + Index::Get(lines[2], x)) & record.indexMask;
    if constexpr (kLooksUp)
      out[x] = static_cast<uint8_t>(LutEntry(record.table.entries, record.table.count, 1, i));
    else
      Index::Set(index, x, i);
  }
}

CombineProc CombineFor(DataClass index, bool looksUp) {
  switch (index) {
    case DataClass::Byte:
      return looksUp ? CombineLines<DataClass::Byte, true> : CombineLines<DataClass::Byte, false>;
    case DataClass::Pair:
      return CombineLines<DataClass::Pair, false>;
    default:
      return CombineLines<DataClass::Quad, false>;
  }
}

// Byte sources, byte index and byte output: one pass, in 32-bit arithmetic.
template <bool kShifts>
void IndexBytesOnePass(const std::array<const uint8_t*, 3>& lines, uint8_t* out, PointState& state) {
  const std::array<PointBand, 3>& b = state.band;
  const PointTable& table = b[0].table;
  for (uint32_t x = 0; x < b[0].width; ++x) {
    uint32_t i;
    if constexpr (kShifts)
      i = (uint32_t{lines[0][x]} << b[0].multiplierShift) + (uint32_t{lines[1][x]} << b[1].multiplierShift) +
          (uint32_t{lines[2][x]} << b[2].multiplierShift);
    else
      i = lines[0][x] * b[0].multiplier + lines[1][x] * b[1].multiplier + lines[2][x] * b[2].multiplier;
    out[x] = static_cast<uint8_t>(LutEntry(table.entries, table.count, 1, i & b[0].indexMask));
  }
}

// Otherwise: convert, combine, look up.
void IndexThreeSteps(const std::array<const uint8_t*, 3>& lines, uint8_t* out, PointState& state) {
  std::array<const uint8_t*, 3> converted{};
  for (int b = 0; b < 3; ++b) converted[b] = state.band[b].convert(lines[b], state.band[b]);
  PointBand& record = state.band[0];
  record.combine(converted, out, state);
  if (record.lookup)
    record.lookup(record.scratch.data(), out, record.table.entries, record.table.count, record.table.entryBytes, 0,
                  record.width);
}

// The in-place kernels of a domain's runs, by the output class (the source's, with a domain).
void RunBits(uint8_t* line, const PointTable& table, uint32_t count, uint32_t x) {
  const bool zero = LutEntry(table.entries, table.count, table.entryBytes, 0) != 0;
  const bool one = LutEntry(table.entries, table.count, table.entryBytes, 1) != 0;
  if (zero && one)
    SetBitRun(line, count, x);
  else if (zero)
    InvertBitRun(line, count, x);
  else if (!one)
    ClearBitRun(line, count, x);
}
template <DataClass kClass>
void RunValues(uint8_t* line, const PointTable& table, uint32_t count, uint32_t x) {
  for (uint32_t p = x; p < x + count; ++p)
    CanonicalLine<kClass>::Set(
        line, p, LutEntry(table.entries, table.count, table.entryBytes, CanonicalLine<kClass>::Get(line, p)));
}
void ClearRun(uint8_t* line, const PointTable&, uint32_t count, uint32_t x) { ClearBitRun(line, count, x); }
RunKernel RunKernelFor(const BandFormat& format) {
  if (format.levels == 1) return ClearRun;
  switch (format.dataClass) {
    case DataClass::Bit:
      return RunBits;
    case DataClass::Byte:
      return RunValues<DataClass::Byte>;
    case DataClass::Pair:
      return RunValues<DataClass::Pair>;
    case DataClass::Quad:
      return RunValues<DataClass::Quad>;
    default:
      return nullptr;
  }
}

bool ActivatePointBandwise(FloDef& flo, PEDef& element);
bool ActivatePointDomain(FloDef& flo, PEDef& element);
bool ActivatePointIndexed(FloDef& flo, PEDef& element);
bool ActivatePointExpand(FloDef& flo, PEDef& element);
bool ActivatePointExpandMasked(FloDef& flo, PEDef& element);

// The index configuration's multipliers, mask, index class and kernels.
bool SetUpIndex(FloDef& flo, PEDef& element, PointState& state) {
  const InputRec& source = element.inputs[kSourceInput];
  const InputRec& lut = element.inputs[kLutInput];
  // Band order LSFirst makes band 0 the least significant part of the index, MSFirst band 2.
  const uint64_t l0 = source.format[0].levels, l1 = source.format[1].levels, l2 = source.format[2].levels;
  const bool msFirst = lut.format[0].width == kBandOrderMSFirst;
  const std::array<uint64_t, 3> multiplier =
      msFirst ? std::array<uint64_t, 3>{l1 * l2, l2, 1} : std::array<uint64_t, 3>{1, l0, l0 * l1};
  // The table holds every combination, so N and each multiplier fit in 32 bits.
  const uint64_t combinations = l0 * l1 * l2;
  uint32_t k = 2;
  while (k < 32 && (uint64_t{1} << k) < combinations) ++k;
  state.indexClass = combinations <= 256 ? DataClass::Byte : combinations <= 65536 ? DataClass::Pair : DataClass::Quad;
  const uint32_t width = element.format[0].width;
  const size_t scratchBytes = (size_t{width} * (state.indexClass == DataClass::Byte   ? 1
                                                : state.indexClass == DataClass::Pair ? 2
                                                                                      : 4) +
                               3) /
                              4 * 4;
  bool shifts = true, bytes = state.indexClass == DataClass::Byte && element.format[0].dataClass == DataClass::Byte;
  for (int b = 0; b < 3; ++b) {
    PointBand& band = state.band[b];
    band.multiplier = static_cast<uint32_t>(multiplier[b]);
    band.multiplierIsPowerOfTwo = std::has_single_bit(band.multiplier);
    band.multiplierShift = static_cast<uint8_t>(std::countr_zero(band.multiplier));
    band.width = width;
    shifts = shifts && band.multiplierIsPowerOfTwo;
    bytes = bytes && source.format[b].dataClass == DataClass::Byte;
  }
  PointBand& record = state.band[0];
  record.indexMask = static_cast<uint32_t>((uint64_t{1} << k) - 1);
  if (bytes) {
    record.indexKernel = shifts ? IndexBytesOnePass<true> : IndexBytesOnePass<false>;
    return true;
  }
  record.indexKernel = IndexThreeSteps;
  const DataClass output = element.format[0].dataClass;
  const bool looksUp = state.indexClass == DataClass::Byte && output == DataClass::Byte;
  record.combine = CombineFor(state.indexClass, looksUp);
  record.lookup = looksUp                         ? nullptr
                  : element.format[0].levels == 1 ? ClearOutputLine
                                                  : PointKernelForClasses(state.indexClass, output);
  for (int b = 0; b < 3; ++b) {
    PointBand& band = state.band[b];
    band.convert = ConvertFor(source.format[b].dataClass, state.indexClass);
    if (!band.convert || (!looksUp && !record.lookup)) {
      FloError(flo, element, FloErrorCode::Implementation);
      return false;
    }
    try {
      band.scratch.assign(scratchBytes, 0);
    } catch (const std::bad_alloc&) {
      FloError(flo, element, FloErrorCode::Alloc);
      return false;
    }
  }
  return true;
}

// The configuration and kernels are chosen afresh at every execution.
bool InitializePoint(FloDef& flo, PEDef& element) {
  PETex& context = ContextOf(element);
  PointState& state = StateOf(element);
  const auto& params = static_cast<const PointParams&>(*element.privateBlock);
  const InputRec& source = element.inputs[kSourceInput];
  state.band = {};
  state.tablesRead = false;
  state.configuration = ConfigurationOf(element);
  const uint8_t bands = static_cast<uint8_t>((1u << element.bandCount) - 1);
  const uint8_t mask = params.bandMask & bands;
  state.mask = mask;
  context.bandSync = false;
  ReceptorRec& sourceReceptor = context.receptors[kSourceInput];
  uint8_t sourceMask = mask, bypass = bands & ~mask & kAllBands;
  switch (state.configuration) {
    case PointConfiguration::Index:
      if (!SetUpIndex(flo, element, state)) return false;
      sourceMask = kAllBands;
      bypass = 0;
      state.tableBands = kFirstBand;
      context.bandSync = true;
      element.execution.activate = ActivatePointIndexed;
      break;
    case PointConfiguration::Expand:
      for (int b = 0; b < 3; ++b) {
        state.band[b].kernel = PointKernelFor(source.format[0], element.format[b]);
        state.band[b].width = element.format[b].width;
      }
      sourceMask = kFirstBand;
      bypass = 0;
      state.tableBands = mask;
      if (mask == kAllBands) {
        context.bandSync = true;
        element.execution.activate = ActivatePointExpand;
      } else {
        // Each output band reads a replica of the one source band.
        sourceReceptor.band[0].replicate = 0x6;
        element.execution.activate = ActivatePointExpandMasked;
      }
      break;
    case PointConfiguration::Bandwise:
      state.tableBands = mask;
      for (int b = 0; b < element.bandCount; ++b) {
        PointBand& band = state.band[b];
        band.width = element.format[b].width;
        band.kernel = PointKernelFor(source.format[b], element.format[b]);
        band.runKernel = RunKernelFor(element.format[b]);
        if (!band.kernel || !band.runKernel) {
          FloError(flo, element, FloErrorCode::Implementation);
          return false;
        }
      }
      element.execution.activate = params.domainTag ? ActivatePointDomain : ActivatePointBandwise;
      break;
  }
  return InitReceptor(flo, element, sourceReceptor, 0, 1, sourceMask, bypass) &&
         (state.tableBands == 0 ||
          InitReceptor(flo, element, context.receptors[kLutInput], 0, 1, state.tableBands, 0)) &&
         InitProcessDomain(flo, element, params.domainTag, params.domainOffsetX, params.domainOffsetY, mask) &&
         InitEmitter(flo, element, 0, params.domainTag ? kSourceInput : -1);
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
    PointTable& table = state.band[b].table;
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

// The common loop: a line of the source band (or bands) and of the output, the kernel, and both
// advance, until a flo error or a missing line. `line` is false to end the band's loop.
template <class Line>
void PointLoop(FloDef& flo, PETex& context, std::span<BandRec* const> sources, std::span<BandRec* const> outputs,
               Line line) {
  while (!flo.Failed()) {
    std::array<const uint8_t*, 3> in{};
    std::array<uint8_t*, 3> out{};
    for (size_t i = 0; i < sources.size(); ++i)
      if (!(in[i] = GetSourceLine(flo, context, *sources[i], 1, true))) return;
    for (size_t i = 0; i < outputs.size(); ++i)
      if (!(out[i] = GetOutputLine(flo, context, *outputs[i], true))) return;
    if (!line(in, out)) return;
    for (BandRec* band : sources) ++band->current;
    for (BandRec* band : outputs) ++band->current;
  }
}

// After a band's loop: its source lines go, its table once the source has ended, and the output
// is handed on once whole.
void EndPointBand(FloDef& flo, PETex& context, BandRec& source, BandRec& output, int table) {
  ReleaseSourceLines(flo, context, source);
  if (output.current == output.format->height) FlushOutput(flo, context, output);
  if (table >= 0 && SourceEnded(source)) ReleaseTable(flo, context, table);
}

// Band by band without a domain: every pixel of a line through its band's table.
bool ActivatePointBandwise(FloDef& flo, PEDef& element) {
  PETex& context = ContextOf(element);
  PointState& state = StateOf(element);
  if (!ReadTables(flo, context, state)) return false;
  for (int b = 0; b < element.bandCount; ++b) {
    BandRec& output = context.emitter[b];
    if (!(state.mask & output.Bit()) || !(context.emitterMask & output.Bit())) continue;
    BandRec* source = &context.receptors[kSourceInput].band[b];
    BandRec* target = &output;
    const PointBand& band = state.band[b];
    PointLoop(flo, context, {&source, 1}, {&target, 1}, [&](const auto& in, const auto& out) {
      // The line's padding is 0, whatever the strip held before.
      std::memset(out[0], 0, output.pitch);
      band.kernel(in[0], out[0], band.table.entries, band.table.count, band.table.entryBytes, 0, band.width);
      return true;
    });
    EndPointBand(flo, context, *source, output, b);
  }
  return true;
}

// Band by band inside the domain: the output line starts as the source line, and the runs inside
// the domain are mapped where they lie.
bool ActivatePointDomain(FloDef& flo, PEDef& element) {
  PETex& context = ContextOf(element);
  PointState& state = StateOf(element);
  if (!ReadTables(flo, context, state)) return false;
  bool ended = true;
  for (int b = 0; b < element.bandCount; ++b) {
    BandRec& output = context.emitter[b];
    if (!(state.mask & output.Bit()) || !(context.emitterMask & output.Bit())) continue;
    BandRec* source = &context.receptors[kSourceInput].band[b];
    BandRec* target = &output;
    const PointBand& band = state.band[b];
    PointLoop(flo, context, {&source, 1}, {&target, 1}, [&](const auto& in, const auto& out) {
      if (!DomainLineStart(flo, context, output, true)) return false;
      if (out[0] != in[0]) std::memcpy(out[0], in[0], output.pitch);
      uint32_t x = 0;
      while (const int32_t run = DomainNextRun(flo, context, output)) {
        if (run > 0) band.runKernel(out[0], band.table, static_cast<uint32_t>(run), x);
        x += static_cast<uint32_t>(run < 0 ? -int64_t{run} : run);
      }
      return true;
    });
    if (BandRec* plane = DomainPlaneBand(context, output)) ReleaseSourceLines(flo, context, *plane);
    EndPointBand(flo, context, *source, output, b);
    ended = ended && SourceEnded(*source);
  }
  if (ended) ReleaseProcessDomain(flo, context);
  return true;
}

// Three source bands make one index into the table.
bool ActivatePointIndexed(FloDef& flo, PEDef& element) {
  PETex& context = ContextOf(element);
  PointState& state = StateOf(element);
  if (!ReadTables(flo, context, state)) return false;
  ReceptorRec& receptor = context.receptors[kSourceInput];
  BandRec& output = context.emitter[0];
  const std::array<BandRec*, 3> sources{&receptor.band[0], &receptor.band[1], &receptor.band[2]};
  BandRec* target = &output;
  PointLoop(flo, context, sources, {&target, 1}, [&](const auto& in, const auto& out) {
    state.band[0].indexKernel(in, out[0], state);
    return true;
  });
  for (BandRec* source : sources) ReleaseSourceLines(flo, context, *source);
  if (output.current == output.format->height) FlushOutput(flo, context, output);
  if (SourceEnded(receptor.band[0])) ReleaseTable(flo, context, 0);
  return true;
}

// One source band through all three tables: each source line makes a line of every output band.
bool ActivatePointExpand(FloDef& flo, PEDef& element) {
  PETex& context = ContextOf(element);
  PointState& state = StateOf(element);
  // A table sent in several pieces is whole only with its last.
  if (!ReadTables(flo, context, state)) return false;
  BandRec* source = &context.receptors[kSourceInput].band[0];
  const std::array<BandRec*, 3> outputs{&context.emitter[0], &context.emitter[1], &context.emitter[2]};
  PointLoop(flo, context, {&source, 1}, outputs, [&](const auto& in, const auto& out) {
    for (int b = 0; b < 3; ++b) {
      const PointBand& band = state.band[b];
      band.kernel(in[0], out[b], band.table.entries, band.table.count, band.table.entryBytes, 0, band.width);
    }
    return true;
  });
  ReleaseSourceLines(flo, context, *source);
  for (int b = 0; b < 3; ++b) {
    if (outputs[b]->current == outputs[b]->format->height) FlushOutput(flo, context, *outputs[b]);
    if (SourceEnded(*source)) ReleaseTable(flo, context, b);
  }
  return true;
}

// One source band through the selected tables; each output band reads a replica of the source,
// and an unselected one is that replica unchanged.
bool ActivatePointExpandMasked(FloDef& flo, PEDef& element) {
  PETex& context = ContextOf(element);
  PointState& state = StateOf(element);
  ReceptorRec& receptor = context.receptors[kSourceInput];
  // The mapped bands wait until their tables have arrived whole.
  const bool tables = ReadTables(flo, context, state);
  for (int b = 0; b < 3; ++b) {
    BandRec* source = &receptor.band[b];
    BandRec& output = context.emitter[b];
    if (!(context.emitterMask & output.Bit())) continue;
    if (!(state.mask & (1u << b))) {
      while (!source->strips.empty()) {
        const StripPtr strip = source->strips.front();
        if (!PassStripToOutput(flo, context, output, *strip)) return false;
        source->current = strip->end + 1;
        ReleaseSourceLines(flo, context, *source);
      }
      continue;
    }
    if (!tables) continue;
    BandRec* target = &output;
    const PointBand& band = state.band[b];
    PointLoop(flo, context, {&source, 1}, {&target, 1}, [&](const auto& in, const auto& out) {
      band.kernel(in[0], out[0], band.table.entries, band.table.count, band.table.entryBytes, 0, band.width);
      return true;
    });
    EndPointBand(flo, context, *source, output, b);
  }
  return tables;
}

void ResetPoint(FloDef& flo, PEDef& element) {
  if (ContextOf(element).state)
    for (PointBand& band : StateOf(element).band) band.scratch = {};
  ResetReceptorsAndEmitter(flo, element);
}

// Preparation admits constrained sources only, and the output classes follow from the levels, so
// that every pairing has its kernels.
bool miAnalyzePoint(FloDef&, PEDef& element) {
  element.execution = {CreatePoint, InitializePoint, ActivatePointBandwise, nullptr, ResetPoint, nullptr};
  return true;
}

}  // namespace

void AddPointElement() { elementTable[static_cast<uint16_t>(ElementType::Point)] = {MakePoint, miAnalyzePoint}; }

}  // namespace xserver::xie
