// Convolve: each pixel of the selected bands replaced by the weighted sum of its square
// neighbourhood, inside a process domain or everywhere. Neighbours outside the image take the
// band's constant. The sum is one template over the data classes.
#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <vector>

#include "xserver/xie/elements/element_support.h"
#include "xserver/xie/elements/element_table.h"
#include "xserver/xie/elements/pixelwise.h"
#include "xserver/xie/flo/bit_runs.h"
#include "xserver/xie/flo/execution.h"
#include "xserver/xie/pixels/uncompressed.h"
#include "xserver/xie/protocol/photoflo_definition.h"
#include "xserver/xie/protocol/techniques.h"

namespace xserver::xie {
namespace {

constexpr size_t kConvolveBytes = 24;  // fixed fields; the kernel and the technique parameters follow
constexpr int kSourceInput = 0;
constexpr int kDomainInput = 1;
constexpr uint8_t kAllBands = 0x7;
constexpr uint16_t kConstantEdges = 2;

struct ConvolveParams : ElementPrivate {
  std::vector<float> kernel;  // kernelSize x kernelSize, row by row
  int32_t domainOffsetX = 0;
  int32_t domainOffsetY = 0;
  uint16_t domainTag = 0;
  uint8_t bandMask = 0;
  uint8_t kernelSize = 0;
};

const ConvolveParams& ParamsOf(const PEDef& element) {
  return static_cast<const ConvolveParams&>(*element.privateBlock);
}

bool PrepConvolve(FloDef& flo, PEDef& element) {
  const ConvolveParams& params = ParamsOf(element);
  if (!PrepDomain(flo, element, params.domainTag)) return false;
  InputRec& source = element.inputs[kSourceInput];
  source.bandCount = source.source->bandCount;
  source.format = source.source->format;
  element.bandCount = source.bandCount;
  for (int b = 0; b < element.bandCount; ++b) {
    const DataClass dataClass = source.format[b].dataClass;
    const bool selected = params.bandMask & (1u << b);
    if (!source.format[b].Canonic() || (selected && dataClass == DataClass::Bit)) {
      FloError(flo, element, FloErrorCode::Match);
      return false;
    }
    element.format[b] = source.format[b];
  }
  return PrepTechnique(flo, element, PrepContext{});
}

constexpr DefinitionVector kConvolveDefinition{PrepConvolve, nullptr};

PEDef* MakeConvolve(FloDef& flo, uint16_t tag, const RawElement& raw) {
  const auto type = static_cast<uint16_t>(ElementType::Convolve);
  if (raw.bytes.size() < kConvolveBytes) {
    FloErrorAt(flo, tag, type, FloErrorCode::Length);
    return nullptr;
  }
  base::ByteReader in = raw.Reader();
  in.Skip(4);
  const uint16_t source = in.U16();
  in.Skip(2);
  const int32_t offsetX = in.I32();
  const int32_t offsetY = in.I32();
  const uint16_t domain = in.U16();
  const uint8_t bandMask = in.U8();
  const uint8_t kernelSize = in.U8();
  const uint16_t technique = in.U16();
  const uint16_t lenParams = in.U16();
  // The kernel and the parameters must lie within the element.
  const size_t kernelBytes = size_t{kernelSize} * kernelSize * 4;
  if (kConvolveBytes + kernelBytes + size_t{lenParams} * 4 > raw.bytes.size()) {
    FloErrorAt(flo, tag, type, FloErrorCode::Length);
    return nullptr;
  }
  if (source == 0) {
    FloErrorAt(flo, tag, type, FloErrorCode::Source);
    return nullptr;
  }
  ConvolveParams* params = nullptr;
  PEDef* element = MakeElementWith(flo, tag, raw, type, domain ? 2 : 1, kProcessElement, params);
  if (!element) return nullptr;
  element->definition = &kConvolveDefinition;
  params->domainOffsetX = offsetX;
  params->domainOffsetY = offsetY;
  params->domainTag = domain;
  params->bandMask = bandMask;
  params->kernelSize = kernelSize;
  params->kernel.resize(size_t{kernelSize} * kernelSize);
  for (float& value : params->kernel) value = static_cast<float>(DecodeXieFloat(in.U32()));
  if (kernelSize % 2 == 0) {
    FloValueError(flo, *element, kernelSize);
    return element;
  }
  const TechniqueParams parameters{raw.bytes.subspan(kConvolveBytes + kernelBytes, size_t{lenParams} * 4), raw.order,
                                   lenParams, technique == 0, type};
  if (CopyTechnique(flo, *element, static_cast<uint8_t>(TechniqueGroup::Convolve), technique, parameters)) {
    element->inputs[kSourceInput].sourceTag = source;
    if (domain) element->inputs[kDomainInput].sourceTag = domain;
  }
  return element;
}

// One selected band: its constant as the edge columns use it and as the rows above and below the
// image hold it, and the clamps of an integer class.
struct ConvolveBand {
  float constant = 0;
  long double rowValue = 0;                 // the constant in the band's class: truncated and cut to its width
  std::vector<long double> columns;         // per kernel column, the sum of its weights
  long double lowClamp = 0, highClamp = 0;  // exact, so that the top of a quad band stays within 32 bits
};

// The output pixels [from, to) of a line. `rows` holds the window's lines, null above or below the image.
template <DataClass kClass>
void ConvolveRun(const ConvolveBand& band, const std::vector<float>& kernel, uint32_t size,
                 const std::vector<const uint8_t*>& rows, uint8_t* out, uint32_t width, uint32_t from, uint32_t to) {
  const int64_t half = (size - 1) / 2;
  for (uint32_t x = from; x < to; ++x) {
    long double sum = 0;
    for (uint32_t c = 0; c < size; ++c) {
      const int64_t column = int64_t{x} + c - half;
      if (column < 0 || column >= width) {
        if (band.constant != 0) sum += static_cast<long double>(band.constant) * band.columns[c];
        continue;
      }
      for (uint32_t r = 0; r < size; ++r) {
        const uint8_t* line = rows[r];
        long double value = band.rowValue;
        if (line) {
          if constexpr (kClass == DataClass::Unconstrained)
            value = FloatLine::Get(line, static_cast<uint32_t>(column));
          else
            value = CanonicalLine<kClass>::Get(line, static_cast<uint32_t>(column));
        }
        sum += static_cast<long double>(kernel[size_t{r} * size + c]) * value;
      }
    }
    if constexpr (kClass == DataClass::Unconstrained) {
      FloatLine::Set(out, x, static_cast<float>(sum));
    } else {
      // Below 0 or not a number gives 0; the rest is cut to the top level and truncated.
      if (!(sum > band.lowClamp)) sum = band.lowClamp;
      if (sum > band.highClamp) sum = band.highClamp;
      CanonicalLine<kClass>::Set(out, x, static_cast<uint32_t>(sum));
    }
  }
}

using ConvolveKernel = void (*)(const ConvolveBand&, const std::vector<float>&, uint32_t,
                                const std::vector<const uint8_t*>&, uint8_t*, uint32_t, uint32_t, uint32_t);

ConvolveKernel KernelFor(DataClass dataClass) {
  switch (dataClass) {
    case DataClass::Byte:
      return ConvolveRun<DataClass::Byte>;
    case DataClass::Pair:
      return ConvolveRun<DataClass::Pair>;
    case DataClass::Quad:
      return ConvolveRun<DataClass::Quad>;
    case DataClass::Unconstrained:
      return ConvolveRun<DataClass::Unconstrained>;
    default:
      return nullptr;
  }
}

struct ConvolveState : ElementState {
  std::array<ConvolveBand, 3> bands;
  std::array<ConvolveKernel, 3> kernel{};
  std::vector<const uint8_t*> rows;
  uint8_t mask = 0;
};

ConvolveState& StateOf(PEDef& element) { return static_cast<ConvolveState&>(*ContextOf(element).state); }

bool CreateConvolve(FloDef& flo, PEDef& element) {
  if (!MakePETex(flo, element, true, false)) return false;
  auto* state = new (std::nothrow) ConvolveState{};
  if (!state) {
    FloError(flo, element, FloErrorCode::Alloc);
    return false;
  }
  ContextOf(element).state.reset(state);
  return true;
}

long double RowValue(float constant, DataClass dataClass) {
  if (dataClass == DataClass::Unconstrained) return constant;
  const auto whole = static_cast<uint64_t>(SaturatingInteger(constant, INT64_MIN, INT64_MAX));
  switch (dataClass) {
    case DataClass::Byte:
      return static_cast<uint8_t>(whole);
    case DataClass::Pair:
      return static_cast<uint16_t>(whole);
    default:
      return static_cast<uint32_t>(whole);
  }
}

bool InitializeConvolve(FloDef& flo, PEDef& element) {
  PETex& context = ContextOf(element);
  ConvolveState& state = StateOf(element);
  const ConvolveParams& params = ParamsOf(element);
  const auto* technique = static_cast<const ConvolveConstantParams*>(element.techniqueBlock.get());
  const uint8_t bands = static_cast<uint8_t>((1u << element.bandCount) - 1);
  const uint32_t size = params.kernelSize;
  const uint32_t half = (size - 1) / 2;
  state.mask = params.bandMask & bands;
  if (!InitProcessDomain(flo, element, params.domainTag, params.domainOffsetX, params.domainOffsetY, state.mask))
    return false;
  if (!InitReceptor(flo, element, context.receptors[kSourceInput], size, half + 1, state.mask,
                    bands & ~state.mask & kAllBands) ||
      !InitEmitter(flo, element, 0, -1))
    return false;
  state.rows.assign(size, nullptr);
  for (int b = 0; b < element.bandCount; ++b) {
    if (!(state.mask & (1u << b))) continue;
    const BandFormat& format = element.format[b];
    ConvolveBand& band = state.bands[b];
    state.kernel[b] = KernelFor(format.dataClass);
    if (!state.kernel[b]) return false;
    band.constant = technique ? technique->constant[b] : 0;
    band.rowValue = RowValue(band.constant, format.dataClass);
    band.columns.assign(size, 0);
    for (uint32_t c = 0; c < size; ++c)
      for (uint32_t r = 0; r < size; ++r) band.columns[c] += params.kernel[size_t{r} * size + c];
    const bool integral = format.dataClass != DataClass::Unconstrained;
    band.lowClamp = 0;
    band.highClamp = integral ? static_cast<long double>(format.levels) - 1 : 0;
  }
  return true;
}

// Writes the band's lines as far as its source allows; true when the output had to be handed on first.
bool ConvolveBandLines(FloDef& flo, PETex& context, ConvolveState& state, const ConvolveParams& params, int b) {
  BandRec& source = context.receptors[kSourceInput].band[b];
  BandRec& output = context.emitter[b];
  const uint32_t size = params.kernelSize;
  const uint32_t half = (size - 1) / 2;
  const uint32_t height = output.format->height;
  const uint32_t width = output.format->width;
  // Rows past the data of a source that ended short read as the constant too.
  const auto lines = [&] { return source.final ? std::min(height, source.endOfData) : height; };
  while (!flo.Failed() && output.current < height) {
    const uint32_t y = output.current;
    const int64_t top = int64_t{y} - half;
    const auto first = static_cast<uint32_t>(std::max<int64_t>(top, 0));
    const uint64_t bottom = uint64_t{y} + half;
    // Wait for the window's last line.
    if (!source.final && source.endOfData <= std::min<uint64_t>(bottom, height - 1)) break;
    const auto last = static_cast<uint32_t>(std::min<uint64_t>(bottom, lines() ? lines() - 1 : 0));
    const bool real = lines() > first;
    if (real && !MapLines(flo, context, source, static_cast<size_t>(first - top), first, last - first + 1, true)) break;
    for (uint32_t k = 0; k < size; ++k) {
      const int64_t line = top + k;
      state.rows[k] = real && line >= first && line <= last ? source.lineMap[k] : nullptr;
    }
    if (!DomainLineStart(flo, context, output, true)) break;
    uint8_t* out = GetOutputLine(flo, context, output, true);
    if (!out) return !flo.Failed();
    const uint8_t* centre = state.rows[half];
    const CopyRunProc copy = CopyRunFor(output.format->dataClass);
    uint32_t x = 0;
    while (const int32_t run = DomainNextRun(flo, context, output)) {
      const uint32_t length = static_cast<uint32_t>(run < 0 ? -int64_t{run} : run);
      if (run > 0)
        state.kernel[b](state.bands[b], params.kernel, size, state.rows, out, width, x, x + length);
      else if (centre)
        copy(out, centre, length, x);
      x += length;
    }
    ++output.current;
  }
  // Lines above the next output line's window are no longer needed, and the element runs again
  // once the whole window has arrived.
  source.current = static_cast<uint32_t>(std::max<int64_t>(int64_t{output.current} - half, 0));
  if (output.current < height)
    source.threshold =
        static_cast<uint32_t>(std::min<uint64_t>(uint64_t{output.current} + half, height - 1) + 1 - source.current);
  ReleaseSourceLines(flo, context, source);
  if (BandRec* plane = DomainPlaneBand(context, output)) ReleaseSourceLines(flo, context, *plane);
  if (output.current == height) FlushOutput(flo, context, output);
  return false;
}

bool ActivateConvolve(FloDef& flo, PEDef& element) {
  PETex& context = ContextOf(element);
  ConvolveState& state = StateOf(element);
  const ConvolveParams& params = ParamsOf(element);
  bool again = false;
  bool ended = true;
  for (int b = 0; b < element.bandCount; ++b) {
    BandRec& output = context.emitter[b];
    if (!(state.mask & output.Bit()) || !(context.emitterMask & output.Bit())) continue;
    again = ConvolveBandLines(flo, context, state, params, b) || again;
    ended = ended && output.current == output.format->height;
  }
  if (ended) ReleaseProcessDomain(flo, context);
  return again;
}

void ResetConvolve(FloDef& flo, PEDef& element) {
  if (ContextOf(element).state) {
    ConvolveState& state = StateOf(element);
    state.bands = {};
  }
  ResetReceptorsAndEmitter(flo, element);
}

bool miAnalyzeConvolve(FloDef& flo, PEDef& element) {
  bool supported = element.technique && element.technique->number == kConstantEdges;
  for (int b = 0; b < element.bandCount; ++b)
    if (ParamsOf(element).bandMask & (1u << b)) supported = supported && KernelFor(element.format[b].dataClass);
  if (!supported) {
    FloError(flo, element, FloErrorCode::Implementation);
    return false;
  }
  element.execution = {CreateConvolve, InitializeConvolve, ActivateConvolve, nullptr, ResetConvolve, nullptr};
  return true;
}

}  // namespace

void AddConvolveElement() {
  elementTable[static_cast<uint16_t>(ElementType::Convolve)] = {MakeConvolve, miAnalyzeConvolve};
}

}  // namespace xserver::xie
