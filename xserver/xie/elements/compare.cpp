// Compare: a bit image that is 1 where the source's pixel holds a relation to a constant or to a
// second source's pixel, and 0 elsewhere, outside the domain and beyond either source. With the
// combine flag, the selected bands of a three-band source give one band: all equal, or any unequal.
#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#include "xserver/xie/elements/element_support.h"
#include "xserver/xie/elements/element_table.h"
#include "xserver/xie/elements/pixelwise.h"
#include "xserver/xie/flo/bit_runs.h"
#include "xserver/xie/flo/process_domain.h"

namespace xserver::xie {
namespace {

constexpr size_t kCompareBytes = 36;

enum class CompareOp : uint8_t { LT = 1, LE, EQ, NE, GT, GE };

struct CompareParams : ElementPrivate {
  std::array<long double, 3> constant{};  // only without a second source
  int32_t domainOffsetX = 0;
  int32_t domainOffsetY = 0;
  uint16_t source2Tag = 0;
  uint16_t domainTag = 0;
  uint8_t op = 0;
  bool combine = false;
  uint8_t bandMask = 0;
};

// Output lines are bit lines of whole 32-bit words, pixel x at bit 31 - (x mod 32) of word x / 32,
// the words most significant byte first.
uint32_t LoadBits(const uint8_t* line, uint32_t word) {
  const uint8_t* at = line + size_t{word} * 4;
  return uint32_t{at[0]} << 24 | uint32_t{at[1]} << 16 | uint32_t{at[2]} << 8 | at[3];
}
void StoreBits(uint8_t* line, uint32_t word, uint32_t value) {
  uint8_t* at = line + size_t{word} * 4;
  for (int k = 0; k < 4; ++k) at[k] = static_cast<uint8_t>(value >> (24 - 8 * k));
}

// The bits of one word from bit `first` (0 = the word's first pixel) up to, not including, `last`.
uint32_t WordMask(uint32_t first, uint32_t last) { return (~0u >> first) & (last >= 32 ? ~0u : ~(~0u >> last)); }

// Output bits x ... x + count - 1, assembled 32 to a word: `word(w, mask)` gives the bits of word w
// under the mask; the other bits of the line keep their values.
template <class Word>
void WriteBitRun(uint8_t* out, uint32_t x, uint32_t count, Word word) {
  const uint32_t end = x + count;
  while (x < end) {
    const uint32_t w = x / 32, first = x % 32;
    const uint32_t last = std::min<uint32_t>(32, first + (end - x));
    const uint32_t mask = WordMask(first, last);
    const uint32_t bits = word(w, first, last);
    StoreBits(out, w, mask == ~0u ? bits : (LoadBits(out, w) & ~mask) | (bits & mask));
    x += last - first;
  }
}

// The pixels of a word's bits [first, last) for which `holds(x)` is true.
template <class Holds>
uint32_t AssembleBits(uint32_t w, uint32_t first, uint32_t last, Holds holds) {
  uint32_t bits = 0;
  const uint32_t base = w * 32;
  for (uint32_t k = first; k < last; ++k) bits |= uint32_t{holds(base + k)} << (31 - k);
  return bits;
}

struct CompareBand;

// Run kernels: output bits x ... x + count - 1 from source pixels x ... x + count - 1.
using MonadicKernel = void (*)(uint8_t* output, const uint8_t* source, const CompareBand& band, uint32_t count,
                               uint32_t x);
using DyadicKernel = void (*)(uint8_t* output, const uint8_t* source1, const uint8_t* source2, uint32_t count,
                              uint32_t x);

struct CompareBand {
  uint32_t intConstant = 0;  // constrained data
  float floatConstant = 0;   // unconstrained data
  union {
    MonadicKernel monadic;
    DyadicKernel dyadic;
  } kernel{};
  uint32_t width = 0;  // the pixels compared in a line
  bool done = false;   // one source has ended and the other is disabled
};

// Reads pixels of a class and the band's constant in the form the class compares them.
template <DataClass kClass>
struct CompareLine {
  using Value = uint32_t;
  static Value Get(const uint8_t* line, uint32_t x) { return CanonicalLine<kClass>::Get(line, x); }
  static Value Constant(const CompareBand& band) { return band.intConstant; }
};

template <>
struct CompareLine<DataClass::Unconstrained> {
  using Value = float;
  static Value Get(const uint8_t* line, uint32_t x) { return FloatLine::Get(line, x); }
  static Value Constant(const CompareBand& band) { return band.floatConstant; }
};

template <CompareOp kOp, class T>
bool Holds(T a, T b) {
  switch (kOp) {
    case CompareOp::LT:
      return a < b;
    case CompareOp::LE:
      return a <= b;
    case CompareOp::EQ:
      return a == b;
    case CompareOp::NE:
      return a != b;
    case CompareOp::GT:
      return a > b;
    case CompareOp::GE:
      return a >= b;
  }
  return false;
}

// The relation between whole words of bits s and t, 32 pixels at once.
template <CompareOp kOp>
uint32_t HoldsForBits(uint32_t s, uint32_t t) {
  switch (kOp) {
    case CompareOp::LT:
      return ~s & t;
    case CompareOp::LE:
      return ~s | t;
    case CompareOp::EQ:
      return ~(s ^ t);
    case CompareOp::NE:
      return s ^ t;
    case CompareOp::GT:
      return s & ~t;
    case CompareOp::GE:
      return s | ~t;
  }
  return 0;
}

template <DataClass kClass, CompareOp kOp>
void CompareMonadic(uint8_t* out, const uint8_t* in, const CompareBand& band, uint32_t count, uint32_t x) {
  if constexpr (kClass == DataClass::Bit) {
    const uint32_t t = band.intConstant ? ~0u : 0;
    WriteBitRun(out, x, count, [&](uint32_t w, uint32_t, uint32_t) { return HoldsForBits<kOp>(LoadBits(in, w), t); });
  } else {
    using Line = CompareLine<kClass>;
    const auto constant = Line::Constant(band);
    WriteBitRun(out, x, count, [&](uint32_t w, uint32_t first, uint32_t last) {
      return AssembleBits(w, first, last, [&](uint32_t p) { return Holds<kOp>(Line::Get(in, p), constant); });
    });
  }
}

template <DataClass kClass, CompareOp kOp>
void CompareDyadic(uint8_t* out, const uint8_t* in1, const uint8_t* in2, uint32_t count, uint32_t x) {
  if constexpr (kClass == DataClass::Bit) {
    WriteBitRun(out, x, count,
                [&](uint32_t w, uint32_t, uint32_t) { return HoldsForBits<kOp>(LoadBits(in1, w), LoadBits(in2, w)); });
  } else {
    using Line = CompareLine<kClass>;
    WriteBitRun(out, x, count, [&](uint32_t w, uint32_t first, uint32_t last) {
      return AssembleBits(w, first, last, [&](uint32_t p) { return Holds<kOp>(Line::Get(in1, p), Line::Get(in2, p)); });
    });
  }
}

// Combine kernels clear, within the run, each output bit whose pixel differs from the operand.
template <DataClass kClass>
void CombineMonadic(uint8_t* out, const uint8_t* in, const CompareBand& band, uint32_t count, uint32_t x) {
  if constexpr (kClass == DataClass::Bit) {
    const uint32_t t = band.intConstant ? ~0u : 0;
    WriteBitRun(out, x, count,
                [&](uint32_t w, uint32_t, uint32_t) { return LoadBits(out, w) & ~(LoadBits(in, w) ^ t); });
  } else {
    using Line = CompareLine<kClass>;
    const auto constant = Line::Constant(band);
    WriteBitRun(out, x, count, [&](uint32_t w, uint32_t first, uint32_t last) {
      return LoadBits(out, w) & AssembleBits(w, first, last, [&](uint32_t p) { return Line::Get(in, p) == constant; });
    });
  }
}

template <DataClass kClass>
void CombineDyadic(uint8_t* out, const uint8_t* in1, const uint8_t* in2, uint32_t count, uint32_t x) {
  if constexpr (kClass == DataClass::Bit) {
    WriteBitRun(out, x, count, [&](uint32_t w, uint32_t, uint32_t) {
      return LoadBits(out, w) & ~(LoadBits(in1, w) ^ LoadBits(in2, w));
    });
  } else {
    using Line = CompareLine<kClass>;
    WriteBitRun(out, x, count, [&](uint32_t w, uint32_t first, uint32_t last) {
      return LoadBits(out, w) &
             AssembleBits(w, first, last, [&](uint32_t p) { return Line::Get(in1, p) == Line::Get(in2, p); });
    });
  }
}

// The kernel tables, by class index (unconstrained, bit, byte, pair, quad) and operator.
template <DataClass kClass>
constexpr std::array<MonadicKernel, 6> kMonadicRow{
    CompareMonadic<kClass, CompareOp::LT>, CompareMonadic<kClass, CompareOp::LE>,
    CompareMonadic<kClass, CompareOp::EQ>, CompareMonadic<kClass, CompareOp::NE>,
    CompareMonadic<kClass, CompareOp::GT>, CompareMonadic<kClass, CompareOp::GE>};
template <DataClass kClass>
constexpr std::array<DyadicKernel, 6> kDyadicRow{
    CompareDyadic<kClass, CompareOp::LT>, CompareDyadic<kClass, CompareOp::LE>, CompareDyadic<kClass, CompareOp::EQ>,
    CompareDyadic<kClass, CompareOp::NE>, CompareDyadic<kClass, CompareOp::GT>, CompareDyadic<kClass, CompareOp::GE>};

constexpr std::array<std::array<MonadicKernel, 6>, 5> kMonadicKernels{
    kMonadicRow<DataClass::Unconstrained>, kMonadicRow<DataClass::Bit>, kMonadicRow<DataClass::Byte>,
    kMonadicRow<DataClass::Pair>, kMonadicRow<DataClass::Quad>};
constexpr std::array<std::array<DyadicKernel, 6>, 5> kDyadicKernels{
    kDyadicRow<DataClass::Unconstrained>, kDyadicRow<DataClass::Bit>, kDyadicRow<DataClass::Byte>,
    kDyadicRow<DataClass::Pair>, kDyadicRow<DataClass::Quad>};
constexpr std::array<MonadicKernel, 5> kCombineMonadicKernels{
    CombineMonadic<DataClass::Unconstrained>, CombineMonadic<DataClass::Bit>, CombineMonadic<DataClass::Byte>,
    CombineMonadic<DataClass::Pair>, CombineMonadic<DataClass::Quad>};
constexpr std::array<DyadicKernel, 5> kCombineDyadicKernels{
    CombineDyadic<DataClass::Unconstrained>, CombineDyadic<DataClass::Bit>, CombineDyadic<DataClass::Byte>,
    CombineDyadic<DataClass::Pair>, CombineDyadic<DataClass::Quad>};

// The class index of the tables; -1 for a class that is no image.
int ClassIndex(DataClass dataClass) {
  switch (dataClass) {
    case DataClass::Unconstrained:
      return 0;
    case DataClass::Bit:
      return 1;
    case DataClass::Byte:
      return 2;
    case DataClass::Pair:
      return 3;
    case DataClass::Quad:
      return 4;
    default:
      return -1;
  }
}

struct CompareState : ElementState {
  std::array<CompareBand, 3> band;
};

bool PrepCompare(FloDef& flo, PEDef& element) {
  const auto& params = static_cast<const CompareParams&>(*element.privateBlock);
  for (InputRec& input : element.inputs) {
    input.bandCount = input.source->bandCount;
    input.format = input.source->format;
  }
  const InputRec& source1 = element.inputs[0];
  const InputRec* source2 = params.source2Tag ? &element.inputs[1] : nullptr;
  const bool combine3 = params.combine && source1.bandCount == 3;
  bool fits = !source2 || source2->bandCount == source1.bandCount;
  for (int b = 0; fits && b < source1.bandCount; ++b) {
    if (combine3 && !(params.bandMask & (1u << b))) continue;
    const BandFormat& format = source1.format[b];
    // Table and region data are no image, with a constant as with a second source.
    fits = format.Canonic();
    if (fits && source2) {
      const BandFormat& other = source2->format[b];
      fits = other.dataClass == format.dataClass &&
             (format.dataClass == DataClass::Unconstrained || other.levels == format.levels);
    }
  }
  if (!fits) {
    FloError(flo, element, FloErrorCode::Match);
    return false;
  }
  if (!PrepDomain(flo, element, params.domainTag)) return false;
  const uint8_t allBands = static_cast<uint8_t>((1u << source1.bandCount) - 1);
  const int outputBands = source1.bandCount == 1 || params.combine ? 1 : source1.bandCount;
  bool shapes = outputBands == 1 || (params.bandMask & allBands) == allBands;
  // The combined line has band 0's size. With band 0 compared all three bands must share it; otherwise
  // each compared band must, since a narrower or shorter one would be read past its end.
  if (combine3) {
    const bool allBandsAlike = params.bandMask & 1u;
    for (int b = 1; b < 3; ++b)
      if (allBandsAlike || (params.bandMask & (1u << b)))
        shapes = shapes && source1.format[b].width == source1.format[0].width &&
                 source1.format[b].height == source1.format[0].height;
  }
  if (!shapes) {
    FloError(flo, element, FloErrorCode::Match);
    return false;
  }
  if (params.op < static_cast<uint8_t>(CompareOp::LT) || params.op > static_cast<uint8_t>(CompareOp::GE)) {
    FloOperatorError(flo, element, params.op);
    return false;
  }
  if (params.combine && source1.bandCount > 1 && params.op != static_cast<uint8_t>(CompareOp::EQ) &&
      params.op != static_cast<uint8_t>(CompareOp::NE)) {
    FloError(flo, element, FloErrorCode::Match);
    return false;
  }
  element.bandCount = static_cast<uint8_t>(outputBands);
  for (int b = 0; b < outputBands; ++b) {
    BandFormat& format = element.format[b];
    format = BandFormat{};
    format.dataClass = DataClass::Bit;
    format.band = static_cast<uint8_t>(b);
    format.width = source1.format[b].width;
    format.height = source1.format[b].height;
    format.levels = 2;
  }
  if (!CompleteBandFormats(element.format.data(), element.bandCount)) {
    FloError(flo, element, FloErrorCode::Match);
    return false;
  }
  return true;
}

constexpr DefinitionVector kCompareDefinition{PrepCompare, nullptr};

PEDef* MakeCompare(FloDef& flo, uint16_t tag, const RawElement& raw) {
  const auto type = static_cast<uint16_t>(ElementType::Compare);
  if (raw.bytes.size() != kCompareBytes) {
    FloErrorAt(flo, tag, type, FloErrorCode::Length);
    return nullptr;
  }
  base::ByteReader in = raw.Reader();
  in.Skip(4);
  const uint16_t source1 = in.U16();
  if (source1 == 0) {
    FloErrorAt(flo, tag, type, FloErrorCode::Source);
    return nullptr;
  }
  auto* params = new (std::nothrow) CompareParams{};
  if (!params) {
    FloErrorAt(flo, tag, type, FloErrorCode::Alloc);
    return nullptr;
  }
  std::unique_ptr<ElementPrivate> owned{params};
  params->source2Tag = in.U16();
  params->domainOffsetX = in.I32();
  params->domainOffsetY = in.I32();
  params->domainTag = in.U16();
  params->op = in.U8();
  params->combine = in.U8() != 0;
  for (long double& constant : params->constant) constant = DecodeXieFloat(in.U32());
  if (params->source2Tag) params->constant = {};
  params->bandMask = in.U8();
  const uint16_t source2 = params->source2Tag, domain = params->domainTag;
  PEDef* element = MakePEDef(flo, tag, raw, 1 + (source2 != 0) + (domain != 0));
  if (!element) return nullptr;
  element->inputs[0].sourceTag = source1;
  if (source2) element->inputs[1].sourceTag = source2;
  if (domain) element->inputs.back().sourceTag = domain;
  element->privateBlock = std::move(owned);
  element->flags |= kProcessElement;
  element->definition = &kCompareDefinition;
  return element;
}

bool CreateCompare(FloDef& flo, PEDef& element) {
  if (!MakePETex(flo, element, true, false)) return false;
  auto* state = new (std::nothrow) CompareState{};
  if (!state) {
    FloError(flo, element, FloErrorCode::Alloc);
    return false;
  }
  ContextOf(element).state.reset(state);
  return true;
}

bool Combine3(const PEDef& element) {
  const auto& params = static_cast<const CompareParams&>(*element.privateBlock);
  return params.combine && element.inputs[0].bandCount == 3;
}

bool ActivateCompareMonadic(FloDef& flo, PEDef& element);
bool ActivateCompareDyadic(FloDef& flo, PEDef& element);
bool ActivateCompareCombineMonadic(FloDef& flo, PEDef& element);
bool ActivateCompareCombineDyadic(FloDef& flo, PEDef& element);

bool InitializeCompare(FloDef& flo, PEDef& element) {
  PETex& context = ContextOf(element);
  auto& state = static_cast<CompareState&>(*context.state);
  const auto& params = static_cast<const CompareParams&>(*element.privateBlock);
  const InputRec& source1 = element.inputs[0];
  const bool dyadic = params.source2Tag != 0, combine3 = Combine3(element);
  element.execution.activate = combine3 ? (dyadic ? ActivateCompareCombineDyadic : ActivateCompareCombineMonadic)
                                        : (dyadic ? ActivateCompareDyadic : ActivateCompareMonadic);
  for (int b = 0; b < source1.bandCount; ++b) {
    const BandFormat& format = source1.format[b];
    CompareBand& band = state.band[b];
    band = {};
    band.width = dyadic ? std::min(format.width, element.inputs[1].format[b].width) : format.width;
    const int index = ClassIndex(format.dataClass);
    if (index < 0) {
      FloError(flo, element, FloErrorCode::Implementation);
      return false;
    }
    const size_t op = params.op - static_cast<size_t>(CompareOp::LT);
    if (combine3 && dyadic)
      band.kernel.dyadic = kCombineDyadicKernels[index];
    else if (combine3)
      band.kernel.monadic = kCombineMonadicKernels[index];
    else if (dyadic)
      band.kernel.dyadic = kDyadicKernels[index][op];
    else
      band.kernel.monadic = kMonadicKernels[index][op];
    if (!dyadic) {
      band.floatConstant = static_cast<float>(params.constant[b]);
      band.intConstant =
          format.dataClass == DataClass::Unconstrained ? 0 : ConstantLevel(params.constant[b], format.levels);
    }
  }
  // Every band is compared (a one-band source also with a band mask of 0); the combined form reads
  // the selected bands together, and without one, band 0 paces the lines.
  const uint8_t bands = static_cast<uint8_t>((1u << source1.bandCount) - 1);
  const uint8_t read = combine3 ? (params.bandMask & bands ? params.bandMask & bands : 1) : bands;
  context.bandSync = combine3;
  if (!InitReceptor(flo, element, context.receptors[0], 0, 1, read, 0)) return false;
  if (dyadic && !InitReceptor(flo, element, context.receptors[1], 0, 1, read, 0)) return false;
  const uint8_t domainBands = static_cast<uint8_t>((1u << element.bandCount) - 1);
  return InitProcessDomain(flo, element, params.domainTag, params.domainOffsetX, params.domainOffsetY, domainBands) &&
         InitEmitter(flo, element, 0, -1);
}

// A band's line: the runs outside the domain cleared, those inside given to `inside`, bits from
// `limit` on cleared; the padding of the last word is cleared too.
template <class Inside>
void CompareRuns(FloDef& flo, PETex& context, BandRec& output, uint8_t* out, uint32_t limit, Inside inside) {
  const uint32_t width = output.format->width;
  uint32_t x = 0;
  while (const int32_t run = DomainNextRun(flo, context, output)) {
    const uint32_t length = static_cast<uint32_t>(run < 0 ? -int64_t{run} : run);
    if (run > 0 && x < limit) {
      const uint32_t end = std::min(x + length, limit);
      inside(end - x, x);
      if (x + length > limit) {
        ClearBitRun(out, width - limit, limit);
        x = width;
        break;
      }
    } else {
      ClearBitRun(out, length, x);
    }
    x += length;
  }
  const uint32_t padded = (width + 31) / 32 * 32;
  if (padded > x) ClearBitRun(out, padded - x, x);
}

// Whether a source has delivered all of its lines.
bool Ended(const BandRec& band) {
  return band.current >= band.format->height || (band.final && band.current >= band.endOfData);
}

// The output lines from the current one to the height, cleared.
bool ClearRest(FloDef& flo, PETex& context, BandRec& output) {
  while (output.current < output.format->height) {
    uint8_t* out = GetOutputLine(flo, context, output, true);
    if (!out) return !flo.Failed();
    std::memset(out, 0, output.pitch);
    ++output.current;
  }
  FlushOutput(flo, context, output);
  return false;
}

// The line loop of one band: source 1, source 2 when given, and the output advance together until
// a flo error, a missing line or a domain line that has not arrived; true when an output line was
// refused until a consumer has run.
template <class Line>
bool CompareLoop(FloDef& flo, PETex& context, BandRec& source1, BandRec* source2, BandRec& output, Line line) {
  while (!flo.Failed()) {
    const uint8_t* in1 = GetSourceLine(flo, context, source1, 1, true);
    if (!in1) return false;
    const uint8_t* in2 = nullptr;
    if (source2 && !(in2 = GetSourceLine(flo, context, *source2, 1, true))) return false;
    if (!DomainLineStart(flo, context, output, true)) return false;
    uint8_t* out = GetOutputLine(flo, context, output, true);
    if (!out) return !flo.Failed();
    line(out, in1, in2);
    ++source1.current;
    if (source2) ++source2->current;
    ++output.current;
  }
  return false;
}

void ReleaseDomainPlane(FloDef& flo, PETex& context, BandRec& output) {
  if (BandRec* plane = DomainPlaneBand(context, output)) ReleaseSourceLines(flo, context, *plane);
}

bool ActivateCompareMonadic(FloDef& flo, PEDef& element) {
  PETex& context = ContextOf(element);
  auto& state = static_cast<CompareState&>(*context.state);
  bool ended = true;
  for (int b = 0; b < element.bandCount; ++b) {
    BandRec& output = context.emitter[b];
    if (!(context.emitterMask & output.Bit())) continue;
    BandRec& source = context.receptors[0].band[b];
    const CompareBand& band = state.band[b];
    CompareLoop(flo, context, source, nullptr, output, [&](uint8_t* out, const uint8_t* in, const uint8_t*) {
      CompareRuns(flo, context, output, out, band.width,
                  [&](uint32_t count, uint32_t x) { band.kernel.monadic(out, in, band, count, x); });
    });
    ReleaseSourceLines(flo, context, source);
    ReleaseDomainPlane(flo, context, output);
    if (output.current == output.format->height) FlushOutput(flo, context, output);
    ended = ended && source.final && source.strips.empty();
  }
  if (ended) ReleaseProcessDomain(flo, context);
  return true;
}

// After a dyadic band's loop: the source that has ended lets go of the other, and the lines below
// the shorter source are cleared.
bool EndDyadicBand(FloDef& flo, PETex& context, CompareBand& band, BandRec& source1, BandRec& source2,
                   BandRec& output) {
  if (!band.done && Ended(source1)) {
    DisableSource(flo, context, source2, true);
    band.done = true;
  } else if (!band.done && Ended(source2)) {
    DisableSource(flo, context, source1, true);
    band.done = true;
  } else if (!band.done) {
    ReleaseSourceLines(flo, context, source1);
    ReleaseSourceLines(flo, context, source2);
  }
  ReleaseDomainPlane(flo, context, output);
  if (!band.done) {
    if (output.current == output.format->height) FlushOutput(flo, context, output);
    return false;
  }
  if (BandRec* plane = DomainPlaneBand(context, output); plane && (plane->receptor->live & plane->Bit()))
    DisableSource(flo, context, *plane, true);
  return ClearRest(flo, context, output);
}

bool ActivateCompareDyadic(FloDef& flo, PEDef& element) {
  PETex& context = ContextOf(element);
  auto& state = static_cast<CompareState&>(*context.state);
  bool ended = true;
  for (int b = 0; b < element.bandCount; ++b) {
    BandRec& output = context.emitter[b];
    if (!(context.emitterMask & output.Bit())) continue;
    BandRec& source1 = context.receptors[0].band[b];
    BandRec& source2 = context.receptors[1].band[b];
    CompareBand& band = state.band[b];
    if (!band.done)
      CompareLoop(flo, context, source1, &source2, output, [&](uint8_t* out, const uint8_t* in1, const uint8_t* in2) {
        CompareRuns(flo, context, output, out, band.width,
                    [&](uint32_t count, uint32_t x) { band.kernel.dyadic(out, in1, in2, count, x); });
      });
    EndDyadicBand(flo, context, band, source1, source2, output);
    ended = ended && band.done;
  }
  if (ended) ReleaseProcessDomain(flo, context);
  return true;
}

// The combined forms: the selected bands and the output advance together; a pixel inside the
// domain is 1 when every selected band equals its operand (EQ), or when one differs (NE).
bool ActivateCompareCombine(FloDef& flo, PEDef& element, bool dyadic) {
  PETex& context = ContextOf(element);
  auto& state = static_cast<CompareState&>(*context.state);
  const auto& params = static_cast<const CompareParams&>(*element.privateBlock);
  const uint8_t selected = params.bandMask & 0x7;
  const uint8_t read = selected ? selected : 1;
  const bool equal = params.op == static_cast<uint8_t>(CompareOp::EQ);
  BandRec& output = context.emitter[0];
  CompareBand& record = state.band[0];
  std::array<BandRec*, 3> source1{}, source2{};
  for (int b = 0; b < 3; ++b) {
    if (!(read & (1u << b))) continue;
    source1[b] = &context.receptors[0].band[b];
    if (dyadic) source2[b] = &context.receptors[1].band[b];
  }
  if (record.done) {
    ClearRest(flo, context, output);
    return true;
  }
  while ((context.emitterMask & 1) && !flo.Failed()) {
    std::array<const uint8_t*, 3> in1{}, in2{};
    bool waiting = false;
    for (int b = 0; b < 3 && !waiting; ++b) {
      if (!source1[b]) continue;
      waiting = !(in1[b] = GetSourceLine(flo, context, *source1[b], 1, true));
      if (source2[b] && !waiting) waiting = !(in2[b] = GetSourceLine(flo, context, *source2[b], 1, true));
    }
    if (waiting || !DomainLineStart(flo, context, output, true)) break;
    uint8_t* out = GetOutputLine(flo, context, output, true);
    if (!out) break;
    CompareRuns(flo, context, output, out, record.width, [&](uint32_t count, uint32_t x) {
      SetBitRun(out, count, x);
      for (int b = 0; b < 3; ++b) {
        if (!(selected & (1u << b))) continue;
        if (dyadic)
          state.band[b].kernel.dyadic(out, in1[b], in2[b], count, x);
        else
          state.band[b].kernel.monadic(out, in1[b], state.band[b], count, x);
      }
      if (!equal) InvertBitRun(out, count, x);
    });
    for (int b = 0; b < 3; ++b) {
      if (source1[b]) ++source1[b]->current;
      if (source2[b]) ++source2[b]->current;
    }
    ++output.current;
  }
  for (int b = 0; b < 3; ++b) {
    if (source1[b]) ReleaseSourceLines(flo, context, *source1[b]);
    if (source2[b]) ReleaseSourceLines(flo, context, *source2[b]);
  }
  ReleaseDomainPlane(flo, context, output);
  if (output.current == output.format->height) FlushOutput(flo, context, output);
  bool ended = true;
  for (int b = 0; b < 3; ++b)
    if (source1[b]) ended = ended && Ended(*source1[b]);
  if (dyadic && !flo.Failed()) {
    bool ended2 = true;
    for (int b = 0; b < 3; ++b)
      if (source2[b]) ended2 = ended2 && Ended(*source2[b]);
    // Once the output is whole, source 2 goes; once source 2 has ended, source 1 goes, and the
    // lines below it are cleared.
    if (ended || output.current == output.format->height) {
      for (BandRec* band : source2)
        if (band && (band->receptor->live & band->Bit())) DisableSource(flo, context, *band, true);
    } else if (ended2) {
      for (BandRec* band : source1)
        if (band && (band->receptor->live & band->Bit())) DisableSource(flo, context, *band, true);
      record.done = true;
      ended = true;
    }
  }
  if (ended) {
    if (BandRec* plane = DomainPlaneBand(context, output); plane && (plane->receptor->live & plane->Bit()))
      DisableSource(flo, context, *plane, true);
    ReleaseProcessDomain(flo, context);
    if (record.done) ClearRest(flo, context, output);
  }
  return true;
}

bool ActivateCompareCombineMonadic(FloDef& flo, PEDef& element) { return ActivateCompareCombine(flo, element, false); }
bool ActivateCompareCombineDyadic(FloDef& flo, PEDef& element) { return ActivateCompareCombine(flo, element, true); }

void ResetCompare(FloDef& flo, PEDef& element) { ResetReceptorsAndEmitter(flo, element); }

bool miAnalyzeCompare(FloDef&, PEDef& element) {
  element.execution = {CreateCompare, InitializeCompare, ActivateCompareMonadic, nullptr, ResetCompare, nullptr};
  return true;
}

}  // namespace

void AddCompareElement() {
  elementTable[static_cast<uint16_t>(ElementType::Compare)] = {MakeCompare, miAnalyzeCompare};
}

}  // namespace xserver::xie
