// Compare: a bit image that is 1 where the source's pixel holds a relation to a constant or to a
// second source's pixel, and 0 elsewhere, outside the domain and beyond either source. With the
// combine flag, the selected bands of a three-band source give one band: all equal, or any unequal.
#include <new>

#include "xserver/xie/elements/element_support.h"
#include "xserver/xie/elements/element_table.h"
#include "xserver/xie/elements/pixelwise.h"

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

struct CompareBand {
  uint32_t intConstant = 0;
  float floatConstant = 0;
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

template <DataClass kClass, CompareOp kOp>
void CompareKernel(const void* record, uint8_t* out, const SourceLines& lines, uint32_t from, uint32_t to) {
  using Line = CompareLine<kClass>;
  const auto constant = Line::Constant(*static_cast<const CompareBand*>(record));
  for (uint32_t x = from; x < to; ++x) {
    const auto operand = lines.source2 ? Line::Get(lines.source2, x) : constant;
    CanonicalLine<DataClass::Bit>::Set(out, x, Holds<kOp>(Line::Get(lines.source1, x), operand));
  }
}

template <DataClass kClass>
LineKernel CompareKernelForOp(uint8_t op) {
  switch (static_cast<CompareOp>(op)) {
    case CompareOp::LT:
      return CompareKernel<kClass, CompareOp::LT>;
    case CompareOp::LE:
      return CompareKernel<kClass, CompareOp::LE>;
    case CompareOp::EQ:
      return CompareKernel<kClass, CompareOp::EQ>;
    case CompareOp::NE:
      return CompareKernel<kClass, CompareOp::NE>;
    case CompareOp::GT:
      return CompareKernel<kClass, CompareOp::GT>;
    case CompareOp::GE:
      return CompareKernel<kClass, CompareOp::GE>;
  }
  return nullptr;
}

// Whether the band's pixel equals its operand, for the combined form.
using EqualProc = bool (*)(const CompareBand& band, const uint8_t* source1, const uint8_t* source2, uint32_t x);

template <DataClass kClass>
bool EqualAt(const CompareBand& band, const uint8_t* source1, const uint8_t* source2, uint32_t x) {
  using Line = CompareLine<kClass>;
  return Line::Get(source1, x) == (source2 ? Line::Get(source2, x) : Line::Constant(band));
}

template <template <DataClass> class Pick, class... Args>
auto ForClass(DataClass dataClass, Args... args) -> decltype(Pick<DataClass::Bit>::Get(args...)) {
  switch (dataClass) {
    case DataClass::Bit:
      return Pick<DataClass::Bit>::Get(args...);
    case DataClass::Byte:
      return Pick<DataClass::Byte>::Get(args...);
    case DataClass::Pair:
      return Pick<DataClass::Pair>::Get(args...);
    case DataClass::Quad:
      return Pick<DataClass::Quad>::Get(args...);
    case DataClass::Unconstrained:
      return Pick<DataClass::Unconstrained>::Get(args...);
    default:
      return nullptr;
  }
}

template <DataClass kClass>
struct PickCompare {
  static LineKernel Get(uint8_t op) { return CompareKernelForOp<kClass>(op); }
};
template <DataClass kClass>
struct PickEqual {
  static EqualProc Get() { return EqualAt<kClass>; }
};

struct CompareState : ElementState {
  std::array<CompareBand, 3> band;
  std::array<PixelwiseBand, 3> kernel;
  std::array<EqualProc, 3> equal{};
  PixelwiseLayout layout;
  bool combine3 = false;
  uint8_t readMask = 0;  // the source bands that the combined form reads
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
  if (combine3)
    for (int b = 1; b < 3; ++b)
      shapes = shapes && source1.format[b].width == source1.format[0].width &&
               source1.format[b].height == source1.format[0].height;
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
  if (!MakePETex(flo, element, false, false)) return false;
  auto* state = new (std::nothrow) CompareState{};
  if (!state) {
    FloError(flo, element, FloErrorCode::Alloc);
    return false;
  }
  ContextOf(element).state.reset(state);
  const auto& params = static_cast<const CompareParams&>(*element.privateBlock);
  const InputRec& source1 = element.inputs[0];
  PixelwiseLayout& layout = state->layout;
  layout.domainOffsetX = params.domainOffsetX;
  layout.domainOffsetY = params.domainOffsetY;
  layout.clearOutput = true;
  if (params.source2Tag) layout.source2Input = 1;
  if (params.domainTag) layout.domainInput = static_cast<int>(element.inputs.size()) - 1;
  state->combine3 = params.combine && source1.bandCount == 3;
  // Every band is compared; a one-band source also with a band mask of 0.
  layout.bandMask = static_cast<uint8_t>((1u << element.bandCount) - 1);
  state->readMask = state->combine3 ? (params.bandMask & 0x7) : layout.bandMask;
  for (int b = 0; b < source1.bandCount; ++b) {
    const BandFormat& format = source1.format[b];
    CompareBand& band = state->band[b];
    band.intConstant =
        format.dataClass == DataClass::Unconstrained ? 0 : ConstantLevel(params.constant[b], format.levels);
    band.floatConstant = static_cast<float>(params.constant[b]);
    if (state->combine3) {
      state->equal[b] = ForClass<PickEqual>(format.dataClass);
    } else if (b < element.bandCount) {
      state->kernel[b] = {ForClass<PickCompare>(format.dataClass, params.op), &band};
      if (!state->kernel[b].kernel) {
        FloError(flo, element, FloErrorCode::Implementation);
        return false;
      }
    }
  }
  return true;
}

bool InitializeCompare(FloDef& flo, PEDef& element) {
  auto& state = static_cast<CompareState&>(*ContextOf(element).state);
  if (!state.combine3) return InitPixelwise(flo, element, state.layout);
  PETex& context = ContextOf(element);
  // The combined form reads its bands together; without a selected band, band 0 paces the lines.
  const uint8_t read = state.readMask ? state.readMask : 1;
  const PixelwiseLayout& layout = state.layout;
  return InitProcessDomain(flo, element, layout.domainInput >= 0, layout.domainOffsetX, layout.domainOffsetY, 1) &&
         (layout.source2Input < 0 ||
          InitReceptor(flo, element, context.receptors[layout.source2Input], 0, 1, read, 0)) &&
         InitReceptor(flo, element, context.receptors[0], 0, 1, read, 0) && InitEmitter(flo, element, 0, -1);
}

bool ActivateCompareCombine(FloDef& flo, PEDef& element, CompareState& state) {
  PETex& context = ContextOf(element);
  const auto& params = static_cast<const CompareParams&>(*element.privateBlock);
  const PixelwiseLayout& layout = state.layout;
  const uint8_t read = state.readMask ? state.readMask : 1;
  const bool equal = params.op == static_cast<uint8_t>(CompareOp::EQ);
  BandRec& output = context.emitter[0];
  const uint32_t width = output.format->width;
  std::array<BandRec*, 3> source1{}, source2{};
  for (int b = 0; b < 3; ++b) {
    if (!(read & (1u << b))) continue;
    source1[b] = &context.receptors[0].band[b];
    if (layout.source2Input >= 0) source2[b] = &context.receptors[layout.source2Input].band[b];
  }
  while ((context.emitterMask & 1) && !flo.Failed()) {
    std::array<SourceLines, 3> lines{};
    uint32_t limit = width;
    bool waiting = false;
    for (int b = 0; b < 3 && !waiting; ++b) {
      if (!source1[b]) continue;
      lines[b].source1 = GetSourceLine(flo, context, *source1[b], 1, true);
      waiting = !lines[b].source1;
      if (!source2[b] || waiting) continue;
      if (source2[b]->current >= source2[b]->format->height) {
        limit = 0;  // below the second source, 0
        continue;
      }
      lines[b].source2 = GetSourceLine(flo, context, *source2[b], 1, true);
      waiting = !lines[b].source2;
      limit = std::min(limit, source2[b]->format->width);
    }
    if (waiting || !DomainLineStart(flo, context, output, true)) break;
    uint8_t* out = GetOutputLine(flo, context, output, true);
    if (!out) break;
    std::memset(out, 0, output.pitch);
    const auto combine = [&](uint32_t from, uint32_t to) {
      for (uint32_t x = from; x < to; ++x) {
        bool same = true;
        for (int b = 0; b < 3 && same; ++b)
          if (state.readMask & (1u << b)) same = state.equal[b](state.band[b], lines[b].source1, lines[b].source2, x);
        CanonicalLine<DataClass::Bit>::Set(out, x, same == equal);
      }
    };
    uint32_t x = 0;
    while (const int32_t run = DomainNextRun(flo, context, output)) {
      const uint32_t length = static_cast<uint32_t>(run < 0 ? -int64_t{run} : run);
      if (run > 0 && x < limit) combine(x, std::min(x + length, limit));
      x += length;
    }
    for (int b = 0; b < 3; ++b) {
      if (lines[b].source1) ++source1[b]->current;
      if (lines[b].source2) ++source2[b]->current;
    }
    ++output.current;
  }
  bool ended = true;
  for (int b = 0; b < 3; ++b) {
    if (!source1[b]) continue;
    ReleaseSourceLines(flo, context, *source1[b]);
    if (source2[b]) ReleaseSourceLines(flo, context, *source2[b]);
    ended = ended && source1[b]->final && source1[b]->strips.empty();
  }
  BandRec* plane = DomainPlaneBand(context, output);
  if (plane) ReleaseSourceLines(flo, context, *plane);
  if (output.current == output.format->height) FlushOutput(flo, context, output);
  if (ended) {
    for (BandRec* band : {source2[0], source2[1], source2[2], plane})
      if (band && (band->receptor->live & band->Bit())) DisableSource(flo, context, *band, true);
    ReleaseProcessDomain(flo, context);
  }
  return false;
}

bool ActivateCompare(FloDef& flo, PEDef& element) {
  auto& state = static_cast<CompareState&>(*ContextOf(element).state);
  if (state.combine3) return ActivateCompareCombine(flo, element, state);
  return ActivatePixelwise(flo, element, state.layout, state.kernel);
}

bool miAnalyzeCompare(FloDef&, PEDef& element) {
  element.execution = {CreateCompare, InitializeCompare, ActivateCompare, nullptr, ResetReceptorsAndEmitter, nullptr};
  return true;
}

}  // namespace

void AddCompareElement() {
  elementTable[static_cast<uint16_t>(ElementType::Compare)] = {MakeCompare, miAnalyzeCompare};
}

}  // namespace xserver::xie
