// MatchHistogram: the values of a single-band constrained image remapped so that its histogram
// inside the process domain approaches a flat, gaussian or hyperbolic shape. The whole image is
// counted before the first line is mapped; pixels outside the domain keep their values.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>
#include <span>
#include <vector>

#include "xserver/xie/elements/element_support.h"
#include "xserver/xie/elements/element_table.h"
#include "xserver/xie/elements/pixelwise.h"
#include "xserver/xie/flo/execution.h"
#include "xserver/xie/pixels/uncompressed.h"
#include "xserver/xie/protocol/photoflo_definition.h"
#include "xserver/xie/protocol/techniques.h"

namespace xserver::xie {
namespace {

// Implements one image element as a two-pass operation over its source. MakeMatchHistogram decodes
// the request into an element and its parameters, PrepMatchHistogram checks the source format, and
// miAnalyzeMatchHistogram installs the execution procedures. At run time ActivateMatchHistogram
// moves through the passes held in MatchHistogramState: CountHistogram, then BuildMap, then
// MapValues. The pass outlives a single activation, so a run that stops for more input or for
// output space resumes where it was. One vector serves first as the counts and then as the value
// map, which makes the order of the passes binding.
constexpr size_t kMatchHistogramBytes = 24;  // fixed fields; technique parameters follow
constexpr int kSourceInput = 0;
constexpr int kDomainInput = 1;

// FillDensity casts the technique's number straight to this type, so the values here have to equal
// the technique numbers; any other number ends in an Implementation error from BuildMap.
enum class HistogramShape : uint16_t { Flat = 2, Gaussian = 4, Hyperbolic = 6 };

struct MatchHistogramParams : ElementPrivate {
  int32_t domainOffsetX = 0;
  int32_t domainOffsetY = 0;
  uint16_t domainTag = 0;
};

// The downcast is unchecked and holds only for elements whose private block was made by
// MakeMatchHistogram.
const MatchHistogramParams& ParamsOf(const PEDef& element) {
  return static_cast<const MatchHistogramParams&>(*element.privateBlock);
}

bool PrepMatchHistogram(FloDef& flo, PEDef& element) {
  InputRec& source = element.inputs[kSourceInput];
  source.bandCount = source.source->bandCount;
  source.format = source.source->format;
  const DataClass dataClass = source.format[0].dataClass;
  // The comparison depends on the order of DataClass: Unconstrained and whatever is numbered after
  // it are refused. The classes admitted here need a case in InitializeMatchHistogram, which
  // handles Byte, Pair and Quad.
  if (source.bandCount != 1 || dataClass == DataClass::Bit ||
      static_cast<uint8_t>(dataClass) >= static_cast<uint8_t>(DataClass::Unconstrained)) {
    FloError(flo, element, FloErrorCode::Match);
    return false;
  }
  if (!PrepDomain(flo, element, ParamsOf(element).domainTag)) return false;
  element.bandCount = 1;
  element.format = source.format;
  return PrepTechnique(flo, element, PrepContext{});
}

constexpr DefinitionVector kMatchHistogramDefinition{PrepMatchHistogram, nullptr};

PEDef* MakeMatchHistogram(FloDef& flo, uint16_t tag, const RawElement& raw) {
  const auto type = static_cast<uint16_t>(ElementType::MatchHistogram);
  if (raw.bytes.size() < kMatchHistogramBytes) {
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
  in.Skip(2);
  const uint16_t technique = in.U16();
  const uint16_t lenParams = in.U16();
  // The parameter length counts units of four bytes: with lenParams 2 the element needs 24 + 8 =
  // 32 bytes. This test must come before the subspan below, which requires its range to lie inside
  // the bytes.
  if (kMatchHistogramBytes + uint64_t{lenParams} * 4 > raw.bytes.size()) {
    FloErrorAt(flo, tag, type, FloErrorCode::Length);
    return nullptr;
  }
  if (source == 0) {
    FloErrorAt(flo, tag, type, FloErrorCode::Source);
    return nullptr;
  }
  MatchHistogramParams* params = nullptr;
  // A domain tag of 0 means no domain, and the element then has one input; kDomainInput may be
  // indexed only when the tag is nonzero.
  PEDef* element = MakeElementWith(flo, tag, raw, type, domain ? 2 : 1, kProcessElement, params);
  if (!element) return nullptr;
  element->definition = &kMatchHistogramDefinition;
  params->domainOffsetX = offsetX;
  params->domainOffsetY = offsetY;
  params->domainTag = domain;
  const TechniqueParams parameters{raw.bytes.subspan(kMatchHistogramBytes, size_t{lenParams} * 4), raw.order, lenParams,
                                   false, type};
  // When the technique is refused the element is still returned, but its source tags are not
  // filled in.
  if (CopyTechnique(flo, *element, static_cast<uint8_t>(TechniqueGroup::Histogram), technique, parameters)) {
    element->inputs[kSourceInput].sourceTag = source;
    if (domain) element->inputs[kDomainInput].sourceTag = domain;
  }
  return element;
}

// The target densities of `levels` values, one procedure a shape.
void HistogramShapeFlat(const PEDef&, uint32_t levels, std::span<float> density) {
  std::fill_n(density.begin(), levels, static_cast<float>(1.0L / levels));
}

void HistogramShapeGaussian(const PEDef& element, uint32_t levels, std::span<float> density) {
  const auto& shape = static_cast<const GaussianHistogramParams&>(*element.techniqueBlock);
  // Without the 1/sigma factor, which the normalisation makes irrelevant.
  constexpr long double kInverseRootTwoPi = 0.3989422804014327L;
  const long double twoSigma2 = 2.0L * shape.sigma * shape.sigma;
  for (uint32_t i = 0; i < levels; ++i) {
    const long double offset = i - static_cast<long double>(shape.mean);
    density[i] = static_cast<float>(std::exp(-offset * offset / twoSigma2) * kInverseRootTwoPi);
  }
}

// The density at distance d from the starting level is proportional to 1 / (c + d). With c = 1 and
// four levels the proportions are 1, 1/2, 1/3, 1/4, or the reverse when mirrored. The factor k is
// the same for each level, so the normalisation in MatchHistogramMap cancels it.
void HistogramShapeHyperbolic(const PEDef& element, uint32_t levels, std::span<float> density) {
  const auto& shape = static_cast<const HyperbolicHistogramParams&>(*element.techniqueBlock);
  const long double c = shape.constant;
  const long double k = std::log(1.0L + 1.0L / c);
  // With the shape factor set the density rises towards the top level instead.
  const bool mirrored = (shape.shapeFactor & 0xFF) != 0;
  for (uint32_t i = 0; i < levels; ++i) {
    const long double d = mirrored ? levels - 1 - i : i;
    density[i] = static_cast<float>(1.0L / (k * (c + d)));
  }
}

// The target density of `levels` values, or false for a shape without one.
bool FillDensity(const PEDef& element, uint32_t levels, std::span<float> density) {
  switch (static_cast<HistogramShape>(element.technique->number)) {
    case HistogramShape::Flat:
      HistogramShapeFlat(element, levels, density);
      return true;
    case HistogramShape::Gaussian:
      HistogramShapeGaussian(element, levels, density);
      return true;
    case HistogramShape::Hyperbolic:
      HistogramShapeHyperbolic(element, levels, density);
      return true;
  }
  return false;
}

// Turns the histogram into the value map: each source value goes to the target value whose
// cumulative distribution is nearest to its own, searching forward only, the later of two equally
// near ones winning, so that the map never decreases.
void MatchHistogramMap(std::vector<uint32_t>& histogram, std::span<float> density, uint32_t levels) {
  long double sum = 0;
  for (uint32_t i = 0; i < levels; ++i) sum += density[i];
  // A gaussian whose mean is far from all levels can underflow to zero everywhere. Dividing by 1
  // then keeps the distribution at 0 instead of NaN, and values with a nonzero cumulative count go
  // to the top level.
  if (sum == 0) sum = 1;
  long double running = 0;
  for (uint32_t i = 0; i < levels; ++i) {
    running += density[i];
    // The densities are overwritten by their cumulative distribution. The running sum adds the
    // same terms in the same order as the sum above, so the last entry is exactly 1 unless all
    // densities are zero.
    density[i] = static_cast<float>(running / sum);
  }
  uint64_t total = 0;
  for (uint32_t j = 0; j < levels; ++j) total += histogram[j];
  // With no pixel counted, the factor 1 avoids a division by zero and leaves each cumulative value
  // at 0.
  const long double inverse = total ? 1.0L / static_cast<long double>(total) : 1.0L;
  uint32_t k = 0;
  uint64_t counted = 0;
  // Example with four levels, a flat shape and counts 2, 0, 1, 1: the target distribution is 0.25,
  // 0.5, 0.75, 1 and the source's is 0.5, 0.5, 0.75, 1, so the map becomes 1, 1, 2, 3. Each count
  // is added to the total before its own entry is overwritten.
  for (uint32_t j = 0; j < levels; ++j) {
    counted += histogram[j];
    const auto c = static_cast<float>(static_cast<long double>(counted) * inverse);
    // Larger than any difference between two cumulative values, so the first candidate is never
    // rejected and i - 1 below cannot fall under k.
    float nearest = 99;
    uint32_t result = levels - 1;
    for (uint32_t i = k; i < levels; ++i) {
      const float e = std::fabs(c - density[i]);
      if (e == 0) {
        result = i;
        break;
      }
      // The target distribution does not decrease, so once the difference grows it cannot shrink
      // again and the previous level is the nearest. An equal difference does not stop the search,
      // and reaching the end leaves the top level as the result.
      if (e > nearest) {
        result = i - 1;
        break;
      }
      nearest = std::min(nearest, e);
    }
    histogram[j] = result;
    k = result;
  }
}

template <DataClass kClass>
void Accumulate(const uint8_t* line, std::vector<uint32_t>& histogram, uint32_t x, uint32_t count) {
  // The mask works as a bound only because the histogram's size is a power of two; it keeps a
  // pixel value beyond the levels from indexing past the vector.
  const auto mask = static_cast<uint32_t>(histogram.size() - 1);
  for (uint32_t i = x; i < x + count; ++i) ++histogram[CanonicalLine<kClass>::Get(line, i) & mask];
}

template <DataClass kClass>
void Apply(uint8_t* line, const std::vector<uint32_t>& map, uint32_t x, uint32_t count) {
  const auto mask = static_cast<uint32_t>(map.size() - 1);
  for (uint32_t i = x; i < x + count; ++i)
    CanonicalLine<kClass>::Set(line, i, map[CanonicalLine<kClass>::Get(line, i) & mask]);
}

using AccumulateRun = void (*)(const uint8_t*, std::vector<uint32_t>&, uint32_t, uint32_t);
using ApplyRun = void (*)(uint8_t*, const std::vector<uint32_t>&, uint32_t, uint32_t);

enum class Pass : uint8_t { Counting = 1, Building = 2, Mapping = 3 };

struct MatchHistogramState : ElementState {
  Pass pass = Pass::Counting;
  // The size stays a power of two in both roles. BuildMap replaces the counts in place, so running
  // it twice would treat the map as counts.
  std::vector<uint32_t> histogram;  // then the value map
  AccumulateRun accumulate = nullptr;
  ApplyRun apply = nullptr;
};

MatchHistogramState& StateOf(PEDef& element) { return static_cast<MatchHistogramState&>(*ContextOf(element).state); }

bool CreateMatchHistogram(FloDef& flo, PEDef& element) {
  if (!MakePETex(flo, element, true, false)) return false;
  auto* state = new (std::nothrow) MatchHistogramState{};
  if (!state) {
    FloError(flo, element, FloErrorCode::Alloc);
    return false;
  }
  // The context owns the state from here on; StateOf dereferences it without a check.
  ContextOf(element).state.reset(state);
  return true;
}

bool InitializeMatchHistogram(FloDef& flo, PEDef& element) {
  PETex& context = ContextOf(element);
  MatchHistogramState& state = StateOf(element);
  const MatchHistogramParams& params = ParamsOf(element);
  const BandFormat& format = element.inputs[kSourceInput].format[0];
  // The class is resolved once here, so the loops over pixels run without testing it.
  switch (format.dataClass) {
    case DataClass::Byte:
      state.accumulate = Accumulate<DataClass::Byte>;
      state.apply = Apply<DataClass::Byte>;
      break;
    case DataClass::Pair:
      state.accumulate = Accumulate<DataClass::Pair>;
      state.apply = Apply<DataClass::Pair>;
      break;
    case DataClass::Quad:
      state.accumulate = Accumulate<DataClass::Quad>;
      state.apply = Apply<DataClass::Quad>;
      break;
    default:
      FloError(flo, element, FloErrorCode::Implementation);
      return false;
  }
  state.pass = Pass::Counting;
  // The smallest power of two not below the levels.
  const uint64_t size = std::bit_ceil(std::max<uint64_t>(format.levels, 2));
  try {
    // With 200 levels the vector gets 256 entries and the mask is 255; with 1 level it gets 2. The
    // counts start from zero, which Accumulate relies on since it only increments.
    state.histogram.assign(static_cast<size_t>(size), 0);
  } catch (const std::bad_alloc&) {
    FloError(flo, element, FloErrorCode::Alloc);
    return false;
  }
  if (!InitProcessDomain(flo, element, params.domainTag, params.domainOffsetX, params.domainOffsetY, 1)) return false;
  // Each pixel is read before its mapped value is written, so the output may lie over the source.
  return InitReceptor(flo, element, context.receptors[kSourceInput], 0, 1, 1, 0) &&
         InitEmitter(flo, element, 0, kSourceInput);
}

// The domain, read once the source has arrived: all of its ROI data, or the whole control plane,
// which both passes read; a plane that misses the image is not waited for.
bool TakeDomain(FloDef& flo, PETex& context) {
  BandRec& source = context.receptors[kSourceInput].band[0];
  if (BandRec* plane = DomainPlaneBand(context, source)) return source.domain.missesBand || plane->final;
  return DomainLineStart(flo, context, source, false);
}

// Calls `process` on each run inside the domain of the line that `DomainLineStart` began.
template <class Process>
void ForRuns(FloDef& flo, PETex& context, BandRec& band, Process process) {
  uint32_t x = 0;
  while (const int32_t run = DomainNextRun(flo, context, band)) {
    // A negative run is a stretch outside the domain: runs of -3, 5, -2 call process once, with x
    // = 3 and length 5. Widening before the negation avoids overflow for the lowest 32-bit value.
    const uint32_t length = static_cast<uint32_t>(run < 0 ? -int64_t{run} : run);
    if (run > 0) process(x, length);
    x += length;
  }
}

bool CountHistogram(FloDef& flo, PETex& context, MatchHistogramState& state) {
  BandRec& source = context.receptors[kSourceInput].band[0];
  // Every strip is kept for the mapping pass.
  for (source.current = 0; source.current < source.endOfData && !flo.Failed(); ++source.current) {
    const uint8_t* line = GetSourceLine(flo, context, source, 1, false);
    if (!line) return false;
    if (!DomainLineStart(flo, context, source, false)) continue;
    ForRuns(flo, context, source,
            [&](uint32_t x, uint32_t length) { state.accumulate(line, state.histogram, x, length); });
  }
  return !flo.Failed();
}

bool BuildMap(FloDef& flo, PEDef& element, MatchHistogramState& state) {
  const uint32_t levels = element.inputs[kSourceInput].format[0].levels;
  std::array<float, 256> local{};
  std::vector<float> allocated;
  std::span<float> density = local;
  // Up to 256 entries the densities fit on the stack; larger histograms need the heap, where
  // allocation can fail.
  if (state.histogram.size() > local.size()) {
    try {
      allocated.resize(state.histogram.size());
    } catch (const std::bad_alloc&) {
      FloError(flo, element, FloErrorCode::Alloc);
      return false;
    }
    density = allocated;
  }
  if (!FillDensity(element, levels, density)) {
    FloError(flo, element, FloErrorCode::Implementation);
    return false;
  }
  MatchHistogramMap(state.histogram, density, levels);
  // Entries from levels upward still hold counts, because the map is built only below levels.
  // Cleared, they send such pixel values to 0 rather than to a leftover count.
  std::fill(state.histogram.begin() + levels, state.histogram.end(), 0);
  return true;
}

// Maps the lines; true when the output had to be handed on first.
bool MapValues(FloDef& flo, PETex& context, MatchHistogramState& state) {
  BandRec& source = context.receptors[kSourceInput].band[0];
  BandRec& output = context.emitter[0];
  while (!flo.Failed() && output.current < output.format->height) {
    // Counting left the source at its end; following the output takes it back to the first line,
    // or to the line where an earlier activation stopped.
    source.current = output.current;
    const uint8_t* in = GetSourceLine(flo, context, source, 1, true);
    if (!in) break;
    uint8_t* out = GetOutputLine(flo, context, output, true);
    // The output line has not advanced, so the next activation takes up this same line again.
    if (!out) return !flo.Failed();
    if (!DomainLineStart(flo, context, output, true)) break;
    // The copy brings over the pixels outside the domain, which the runs below do not touch. When
    // the output lies over the source they are already in place.
    if (out != in) std::memcpy(out, in, output.pitch);
    ForRuns(flo, context, output, [&](uint32_t x, uint32_t length) { state.apply(out, state.histogram, x, length); });
    ++output.current;
  }
  source.current = output.current;
  ReleaseSourceLines(flo, context, source);
  if (output.current == output.format->height) {
    FlushOutput(flo, context, output);
    ReleaseProcessDomain(flo, context);
    // The control plane is read by both passes, so it can be given up only after the last line is
    // mapped.
    if (BandRec* plane = DomainPlaneBand(context, output); plane && (plane->receptor->live & plane->Bit()))
      DisableSource(flo, context, *plane, true);
  }
  return false;
}

bool ActivateMatchHistogram(FloDef& flo, PEDef& element) {
  PETex& context = ContextOf(element);
  MatchHistogramState& state = StateOf(element);
  if (state.pass == Pass::Counting) {
    BandRec& source = context.receptors[kSourceInput].band[0];
    // No line is written before the whole source, and the whole domain, have arrived; the element
    // runs again when more of the source comes.
    if (source.endOfData < source.format->height && !source.final) {
      SetThreshold(source, source.endOfData + 1);
      return false;
    }
    // Waiting may have raised the threshold as far as the full height; mapping takes one line at a
    // time.
    SetThreshold(source, 1);
    if (!TakeDomain(flo, context)) return false;
    if (!CountHistogram(flo, context, state)) return false;
    // Set only after a complete count, so that later activations do not count the pixels again.
    state.pass = Pass::Building;
  }
  if (state.pass == Pass::Building) {
    if (!BuildMap(flo, element, state)) return false;
    state.pass = Pass::Mapping;
  }
  return MapValues(flo, context, state);
}

void ResetMatchHistogram(FloDef& flo, PEDef& element) {
  // The state is absent if creation failed, while the receptors and emitter are reset in either
  // case.
  if (ContextOf(element).state) {
    MatchHistogramState& state = StateOf(element);
    state.histogram = {};
    state.pass = Pass::Counting;
  }
  ResetReceptorsAndEmitter(flo, element);
}

bool miAnalyzeMatchHistogram(FloDef&, PEDef& element) {
  element.execution = {
      CreateMatchHistogram, InitializeMatchHistogram, ActivateMatchHistogram, nullptr, ResetMatchHistogram, nullptr};
  return true;
}

}  // namespace

// The one function here visible outside the unnamed namespace; the others are reached through this
// table entry.
void AddMatchHistogramElement() {
  elementTable[static_cast<uint16_t>(ElementType::MatchHistogram)] = {MakeMatchHistogram, miAnalyzeMatchHistogram};
}

}  // namespace xserver::xie
