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
struct ConvolveBand;

// The kernel procedure of a class: a negative run -n copies n pixels from x of the window's centre
// line; a positive run n computes n output pixels from x. The window's lines above and below the
// image are the band's constant line.
using ConvolveKernel = void (*)(const ConvolveBand& band, const std::vector<float>& kernel, float constant, int32_t run,
                                uint32_t x, const std::vector<const uint8_t*>& window, uint8_t* out, uint32_t size,
                                uint32_t width);

struct ConvolveBand {
  std::vector<uint8_t> constantLine;  // width pixels of the constant in the band's class
  // Per output column within half of an edge, the constant's weight in the kernel columns that
  // lie outside the line: the left edge's columns 0 ... half - 1, the right edge's half + 1 ... size - 1.
  std::vector<long double> edgeSums;
  ConvolveKernel kernel = nullptr;
  float lowClamp = 0, highClamp = 0;  // integer classes only
  float constant = 0;
  std::vector<long double> columns;  // per kernel column, k times the sum of its weights
};

template <DataClass kClass>
long double PixelValue(const uint8_t* line, uint32_t x) {
  if constexpr (kClass == DataClass::Unconstrained)
    return FloatLine::Get(line, x);
  else
    return CanonicalLine<kClass>::Get(line, x);
}

// The weighted sum of the window's kernel columns [c0, c1) at output column x, all inside the line.
template <DataClass kClass>
long double InsideSum(const std::vector<float>& kernel, const std::vector<const uint8_t*>& window, uint32_t size,
                      uint32_t x, uint32_t c0, uint32_t c1) {
  const int64_t half = (size - 1) / 2;
  long double sum = 0;
  for (uint32_t r = 0; r < size; ++r) {
    const uint8_t* line = window[r];
    const float* weights = kernel.data() + size_t{r} * size;
    for (uint32_t c = c0; c < c1; ++c)
      sum += static_cast<long double>(weights[c]) * PixelValue<kClass>(line, static_cast<uint32_t>(x + c - half));
  }
  return sum;
}

template <DataClass kClass>
void StoreSum(const ConvolveBand& band, uint8_t* out, uint32_t x, long double sum) {
  if constexpr (kClass == DataClass::Unconstrained) {
    FloatLine::Set(out, x, static_cast<float>(sum));
  } else {
    // Below 0 or not a number gives 0; the rest is cut to the top level and truncated.
    if (!(sum > band.lowClamp)) sum = band.lowClamp;
    if (sum > band.highClamp) sum = band.highClamp;
    CanonicalLine<kClass>::Set(out, x, static_cast<uint32_t>(sum));
  }
}

// A run is split into the pixels within half of the left edge, the middle, where every kernel
// column lies inside the line, and the pixels within half of the right edge.
template <DataClass kClass>
void ConvolveRun(const ConvolveBand& band, const std::vector<float>& kernel, float constant, int32_t run, uint32_t x,
                 const std::vector<const uint8_t*>& window, uint8_t* out, uint32_t size, uint32_t width) {
  const uint32_t half = (size - 1) / 2;
  if (run < 0) {
    CopyRun(kClass, out, window[half], static_cast<uint32_t>(-int64_t{run}), x);
    return;
  }
  const uint32_t end = x + static_cast<uint32_t>(run);
  const uint32_t rightStart = width > half ? width - half : 0;
  const bool edges = constant != 0;
  uint32_t p = x;
  for (; p < end && p < half; ++p) {
    if (p >= rightStart) {
      // Narrower than the kernel: columns outside on both sides.
      const uint32_t c0 = half - p, c1 = width - p + half;
      long double sum = InsideSum<kClass>(kernel, window, size, p, c0, c1);
      if (edges) {
        for (uint32_t c = 0; c < c0; ++c) sum += band.columns[c];
        for (uint32_t c = c1; c < size; ++c) sum += band.columns[c];
      }
      StoreSum<kClass>(band, out, p, sum);
      continue;
    }
    long double sum = InsideSum<kClass>(kernel, window, size, p, half - p, size);
    if (edges) sum += band.edgeSums[p];
    StoreSum<kClass>(band, out, p, sum);
  }
  for (; p < end && p < rightStart; ++p)
    StoreSum<kClass>(band, out, p, InsideSum<kClass>(kernel, window, size, p, 0, size));
  for (; p < end; ++p) {
    long double sum = InsideSum<kClass>(kernel, window, size, p, 0, width - p + half);
    if (edges) sum += band.edgeSums[p + size - width];
    StoreSum<kClass>(band, out, p, sum);
  }
}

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
  std::vector<const uint8_t*> rows;  // the line window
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

// The constant as the band's class holds it: truncated toward zero and cut to the class's bits.
void FillConstantLine(std::vector<uint8_t>& line, const BandFormat& format, float constant) {
  if (format.dataClass == DataClass::Unconstrained) {
    for (uint32_t x = 0; x < format.width; ++x) FloatLine::Set(line.data(), x, constant);
    return;
  }
  const auto whole = static_cast<uint32_t>(static_cast<uint64_t>(SaturatingInteger(constant, INT64_MIN, INT64_MAX)));
  for (uint32_t x = 0; x < format.width; ++x) SetPixel(format.dataClass, line.data(), x, whole);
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
  if (!InitReceptor(flo, element, context.receptors[kSourceInput], size, half + 1, state.mask,
                    bands & ~state.mask & kAllBands) ||
      !InitProcessDomain(flo, element, params.domainTag, params.domainOffsetX, params.domainOffsetY, state.mask) ||
      !InitEmitter(flo, element, 0, -1))
    return false;
  state.rows.assign(size, nullptr);
  for (int b = 0; b < element.bandCount; ++b) {
    if (!(state.mask & (1u << b))) continue;
    const BandFormat& format = element.format[b];
    ConvolveBand& band = state.bands[b];
    band.kernel = KernelFor(format.dataClass);
    if (!band.kernel) return false;
    const float k = technique ? technique->constant[b] : 0;
    band.constant = k;
    try {
      band.columns.assign(size, 0);
      band.edgeSums.assign(size, 0);
      band.constantLine.assign(std::max<size_t>(format.pitch / 8, 4), 0);
    } catch (const std::bad_alloc&) {
      FloError(flo, element, FloErrorCode::Alloc);
      return false;
    }
    // Column sums S, then the edge sums: the left edge's output column j has the kernel columns
    // 0 ... half - 1 - j outside, the right edge's column width - size + j the columns from
    // size - 1 - (j - half - 1) on.
    for (uint32_t c = 0; c < size; ++c) {
      long double weight = 0;
      for (uint32_t r = 0; r < size; ++r) weight += params.kernel[size_t{r} * size + c];
      band.columns[c] = static_cast<long double>(k) * weight;
    }
    for (uint32_t j = 0; j < half; ++j)
      for (uint32_t m = 0; m + j < half; ++m) band.edgeSums[j] += band.columns[m];
    for (uint32_t j = half + 1; j < size; ++j)
      for (uint32_t m = size - 1 - (j - half - 1); m < size; ++m) band.edgeSums[j] += band.columns[m];
    FillConstantLine(band.constantLine, format, k);
    const bool integral = format.dataClass != DataClass::Unconstrained;
    band.lowClamp = 0;
    band.highClamp = integral ? static_cast<float>(format.levels - 1) : 0;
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
    // Lines above and below the image are the constant line.
    const ConvolveBand& band = state.bands[b];
    for (uint32_t k = 0; k < size; ++k) {
      const int64_t line = top + k;
      state.rows[k] = real && line >= first && line <= last ? source.lineMap[k] : band.constantLine.data();
    }
    if (!DomainLineStart(flo, context, output, true)) break;
    uint8_t* out = GetOutputLine(flo, context, output, true);
    if (!out) return !flo.Failed();
    uint32_t x = 0;
    while (const int32_t run = DomainNextRun(flo, context, output)) {
      band.kernel(band, params.kernel, band.constant, run, x, state.rows, out, size, width);
      x += static_cast<uint32_t>(run < 0 ? -int64_t{run} : run);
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
  bool ended = true;
  for (int b = 0; b < element.bandCount; ++b) {
    BandRec& output = context.emitter[b];
    if (!(state.mask & output.Bit()) || !(context.emitterMask & output.Bit())) continue;
    ConvolveBandLines(flo, context, state, params, b);
    ended = ended && output.current == output.format->height;
  }
  if (ended) ReleaseProcessDomain(flo, context);
  return true;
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
