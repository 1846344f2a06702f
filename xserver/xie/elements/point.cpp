// Point: every pixel of the source mapped through a lookup table, band by band, optionally only
// inside a region of interest. The line kernel is one template over the source and output data
// classes.
#include <array>
#include <cstring>
#include <new>
#include <vector>

#include "xserver/xie/elements/element_support.h"
#include "xserver/xie/elements/element_table.h"
#include "xserver/xie/elements/roi.h"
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

bool PrepPoint(FloDef& flo, PEDef& element) {
  const auto& params = static_cast<const PointParams&>(*element.privateBlock);
  InputRec& source = element.inputs[kSourceInput];
  InputRec& lut = element.inputs[kLutInput];
  source.bandCount = source.source->bandCount;
  source.format = source.source->format;
  lut.bandCount = lut.source->bandCount;
  lut.format = lut.source->format;
  const bool constrained =
      static_cast<uint8_t>(source.format[0].dataClass) < static_cast<uint8_t>(DataClass::Unconstrained);
  if ((params.domainTag && source.bandCount != lut.bandCount) || !constrained ||
      lut.format[0].dataClass != DataClass::LUTData) {
    FloError(flo, element, FloErrorCode::Match);
    return false;
  }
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
  if (source.bandCount != lut.bandCount) {
    // Three bands through one table, and one band through three, are other configurations.
    FloError(flo, element, FloErrorCode::Implementation);
    return false;
  }
  element.bandCount = source.bandCount;
  for (int b = 0; b < element.bandCount; ++b) {
    element.format[b] = source.format[b];
    if (!(params.bandMask & (1u << b))) continue;
    if (lut.format[b].height < source.format[b].levels) {
      FloError(flo, element, FloErrorCode::Match);
      return false;
    }
    element.format[b].levels = lut.format[b].levels;
  }
  if (!CompleteBandFormats(element.format.data(), element.bandCount)) {
    FloError(flo, element, FloErrorCode::Match);
    return false;
  }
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

struct PointState : ElementState {
  std::array<PointKernel, 3> kernel{};
};

bool CreatePoint(FloDef& flo, PEDef& element) {
  if (!MakePETex(flo, element, true, false)) return false;
  auto* state = new (std::nothrow) PointState{};
  if (!state) {
    FloError(flo, element, FloErrorCode::Alloc);
    return false;
  }
  ContextOf(element).state.reset(state);
  for (int b = 0; b < element.bandCount; ++b)
    state->kernel[b] = PointKernelFor(element.inputs[kSourceInput].format[b].dataClass, element.format[b].dataClass);
  return true;
}

bool InitializePoint(FloDef& flo, PEDef& element) {
  PETex& context = ContextOf(element);
  const auto& params = static_cast<const PointParams&>(*element.privateBlock);
  const uint8_t bands = static_cast<uint8_t>((1u << element.bandCount) - 1);
  const uint8_t mask = params.bandMask & bands;
  if (params.domainTag && !InitReceptor(flo, element, context.receptors[kDomainInput], 0, 1, 1, 0)) return false;
  return InitReceptor(flo, element, context.receptors[kSourceInput], 0, 1, mask, bands & ~mask & kAllBands) &&
         InitReceptor(flo, element, context.receptors[kLutInput], 0, 1, mask, 0) &&
         InitEmitter(flo, element, 0, kSourceInput);  // lines of the output's layout are mapped where they lie
}

// Runs on at once when its consumers had to take output first.
bool ActivatePointBandwise(FloDef& flo, PEDef& element) {
  bool blocked = false;
  PETex& context = ContextOf(element);
  auto& state = static_cast<PointState&>(*context.state);
  const auto& params = static_cast<const PointParams&>(*element.privateBlock);
  for (int b = 0; b < element.bandCount; ++b) {
    BandRec& source = context.receptors[kSourceInput].band[b];
    BandRec& lutBand = context.receptors[kLutInput].band[b];
    BandRec& output = context.emitter[b];
    if (!(context.emitterMask & output.Bit()) || !lutBand.final) continue;
    const BandFormat& lutFormat = *lutBand.format;
    const uint8_t entryBytes = EntryBytes(lutFormat.levels);
    const uint32_t entries = lutBand.endOfData / entryBytes;
    lutBand.current = 0;
    const uint8_t* lut = entries ? GetSourceLine(flo, context, lutBand, entries * entryBytes, false) : nullptr;
    if (entries && !lut) return false;
    const uint32_t width = output.format->width;
    // With a domain, only the pixels inside it are mapped; the others pass unchanged.
    std::vector<uint32_t> roi;
    if (params.domainTag) {
      BandRec& domain = context.receptors[kDomainInput].band[0];
      if (!domain.final) continue;
      domain.current = 0;
      const uint8_t* data = domain.endOfData ? GetSourceLine(flo, context, domain, domain.endOfData, false) : nullptr;
      if (domain.endOfData && !data) return false;
      roi.resize(domain.endOfData / 4);
      if (!roi.empty()) std::memcpy(roi.data(), data, roi.size() * 4);
    }
    while (true) {
      const uint8_t* in = GetSourceLine(flo, context, source, 1, true);
      if (!in) break;
      uint8_t* out = GetOutputLine(flo, context, output, true);
      if (!out) {
        blocked = !flo.Failed();
        break;
      }
      if (!params.domainTag) {
        state.kernel[b](in, out, lut, entries, entryBytes, 0, width);
      } else {
        if (out != in) std::memcpy(out, in, output.pitch);
        uint32_t x = 0;
        for (const int32_t run : DomainRuns(roi, source.current, params.domainOffsetX, params.domainOffsetY, width)) {
          const uint32_t length = static_cast<uint32_t>(run < 0 ? -int64_t{run} : run);
          if (run > 0) state.kernel[b](in, out, lut, entries, entryBytes, x, x + length);
          x += length;
        }
      }
      ++source.current;
      ++output.current;
    }
    ReleaseSourceLines(flo, context, source);
    if (output.current == output.format->height) FlushOutput(flo, context, output);
    if (source.final && source.strips.empty()) {
      lutBand.current = lutBand.endOfData;
      ReleaseSourceLines(flo, context, lutBand);
      if (params.domainTag && b == element.bandCount - 1) {
        BandRec& domain = context.receptors[kDomainInput].band[0];
        domain.current = domain.endOfData;
        ReleaseSourceLines(flo, context, domain);
      }
    }
  }
  return blocked;
}

bool AnalyzePoint(FloDef& flo, PEDef& element) {
  const auto& params = static_cast<const PointParams&>(*element.privateBlock);
  // A domain of ROI data; control planes have no implementation yet.
  bool supported = params.domainTag == 0 || element.inputs.back().format[0].dataClass == DataClass::ROIData;
  for (int b = 0; b < element.bandCount; ++b)
    supported =
        supported && PointKernelFor(element.inputs[kSourceInput].format[b].dataClass, element.format[b].dataClass);
  if (!supported) {
    FloError(flo, element, FloErrorCode::Implementation);
    return false;
  }
  element.execution = {CreatePoint, InitializePoint, ActivatePointBandwise, nullptr, ResetReceptorsAndEmitter, nullptr};
  return true;
}

}  // namespace

void AddPointElement() { elementTable[static_cast<uint16_t>(ElementType::Point)] = {MakePoint, AnalyzePoint}; }

}  // namespace xserver::xie
