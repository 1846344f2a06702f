// Logical: the bits of each pixel of source 1 combined with a constant per band or with source 2
// by one of the sixteen bitwise functions, on the bands of the band mask and inside the domain.
// Results cover the whole stored pixel, so they may lie above the band's levels.
#include <utility>

#include "xserver/xie/elements/element_support.h"
#include "xserver/xie/elements/element_table.h"
#include "xserver/xie/elements/pixelwise.h"

namespace xserver::xie {
namespace {

constexpr uint8_t kLastLogicalOp = 15;

// t is the constant or source 2, s source 1, as the X graphics functions take source and destination.
constexpr uint32_t LogicalResult(uint8_t op, uint32_t t, uint32_t s) {
  switch (op) {
    case 0:  // clear
      return 0;
    case 1:  // and
      return t & s;
    case 2:  // andReverse
      return t & ~s;
    case 3:  // copy
      return t;
    case 4:  // andInverted
      return ~t & s;
    case 5:  // noop
      return s;
    case 6:  // xor
      return t ^ s;
    case 7:  // or
      return t | s;
    case 8:  // nor
      return ~(t | s);
    case 9:  // equiv
      return ~t ^ s;
    case 10:  // invert
      return ~s;
    case 11:  // orReverse
      return t | ~s;
    case 12:  // copyInverted
      return ~t;
    case 13:  // orInverted
      return ~t | s;
    case 14:  // nand
      return ~t | ~s;
    default:  // set
      return ~0u;
  }
}

struct LogicalBand {
  uint32_t constant = 0;  // the band's constant as a level
};

struct LogicalState : ElementState {
  std::array<LogicalBand, 3> band;
  std::array<PixelwiseBand, 3> kernel;
  PixelwiseLayout layout;
};

template <DataClass kClass, uint8_t kOp>
void LogicalKernel(const void* record, uint8_t* out, const SourceLines& lines, uint32_t from, uint32_t to) {
  const uint8_t* in1 = lines.source1;
  const uint8_t* in2 = lines.source2;
  using Line = CanonicalLine<kClass>;
  const uint32_t constant = static_cast<const LogicalBand*>(record)->constant;
  for (uint32_t x = from; x < to; ++x) {
    const uint32_t t = in2 ? Line::Get(in2, x) : constant;
    const uint32_t r = LogicalResult(kOp, t, Line::Get(in1, x));
    Line::Set(out, x, kClass == DataClass::Bit ? r & 1 : r);  // Set keeps the pixel's own width
  }
}

template <DataClass kClass, size_t... kOps>
constexpr std::array<LineKernel, sizeof...(kOps)> KernelRow(std::index_sequence<kOps...>) {
  return {LogicalKernel<kClass, static_cast<uint8_t>(kOps)>...};
}

template <DataClass kClass>
constexpr auto kKernels = KernelRow<kClass>(std::make_index_sequence<kLastLogicalOp + 1>{});

LineKernel LogicalKernelFor(DataClass dataClass, uint8_t op) {
  if (op > kLastLogicalOp) return nullptr;
  switch (dataClass) {
    case DataClass::Bit:
      return kKernels<DataClass::Bit>[op];
    case DataClass::Byte:
      return kKernels<DataClass::Byte>[op];
    case DataClass::Pair:
      return kKernels<DataClass::Pair>[op];
    case DataClass::Quad:
      return kKernels<DataClass::Quad>[op];
    default:
      return nullptr;
  }
}

bool IsPowerOfTwo(uint32_t levels) { return levels != 0 && (levels & (levels - 1)) == 0; }

bool PrepLogical(FloDef& flo, PEDef& element) {
  const auto& params = static_cast<const ArithmeticParams&>(*element.privateBlock);
  InputRec& source1 = element.inputs[0];
  source1.bandCount = source1.source->bandCount;
  source1.format = source1.source->format;
  InputRec* source2 = params.source2Tag ? &element.inputs[1] : nullptr;
  if (source2) {
    source2->bandCount = source2->source->bandCount;
    source2->format = source2->source->format;
  }
  const auto constrained = [](const BandFormat& format) {
    return format.dataClass >= DataClass::Bit && format.dataClass <= DataClass::Quad;
  };
  bool fits = constrained(source1.format[0]) && (!source2 || source2->bandCount == source1.bandCount);
  for (int b = 0; fits && b < source1.bandCount; ++b) {
    if (!(params.bandMask & (1u << b))) continue;
    const BandFormat& format = source1.format[b];
    fits = constrained(format) && IsPowerOfTwo(format.levels);
    if (fits && source2)
      fits = source2->format[b].dataClass == format.dataClass && source2->format[b].levels == format.levels;
  }
  if (!fits) {
    FloError(flo, element, FloErrorCode::Match);
    return false;
  }
  if (!PrepDomain(flo, element, params.domainTag)) return false;
  if (params.op > kLastLogicalOp) {
    FloOperatorError(flo, element, params.op);
    return false;
  }
  element.bandCount = source1.bandCount;
  element.format = source1.format;
  return true;
}

constexpr DefinitionVector kLogicalDefinition{PrepLogical, nullptr};

PEDef* MakeLogical(FloDef& flo, uint16_t tag, const RawElement& raw) {
  PEDef* element = MakeArithmeticLayout(flo, tag, raw, ElementType::Logical, false);
  if (element) element->definition = &kLogicalDefinition;
  return element;
}

bool CreateLogical(FloDef& flo, PEDef& element) {
  if (!MakePETex(flo, element, false, false)) return false;
  auto* state = new (std::nothrow) LogicalState{};
  if (!state) {
    FloError(flo, element, FloErrorCode::Alloc);
    return false;
  }
  ContextOf(element).state.reset(state);
  const auto& params = static_cast<const ArithmeticParams&>(*element.privateBlock);
  state->layout = ArithmeticLayout(element, params);
  // Without a domain the output keeps strips of its own.
  state->layout.overSource1 = params.domainTag != 0;
  for (int b = 0; b < element.bandCount; ++b) {
    if (!(params.bandMask & (1u << b))) continue;
    const BandFormat& format = element.format[b];
    state->band[b].constant = params.source2Tag ? 0 : ConstantLevel(params.constant[b], format.levels);
    state->kernel[b] = {LogicalKernelFor(format.dataClass, params.op), &state->band[b]};
    if (!state->kernel[b].kernel) {
      FloError(flo, element, FloErrorCode::Implementation);
      return false;
    }
  }
  return true;
}

bool InitializeLogical(FloDef& flo, PEDef& element) {
  auto& state = static_cast<LogicalState&>(*ContextOf(element).state);
  return InitPixelwise(flo, element, state.layout);
}

bool ActivateLogical(FloDef& flo, PEDef& element) {
  auto& state = static_cast<LogicalState&>(*ContextOf(element).state);
  return ActivatePixelwise(flo, element, state.layout, state.kernel);
}

bool miAnalyzeLogical(FloDef&, PEDef& element) {
  element.execution = {CreateLogical, InitializeLogical, ActivateLogical, nullptr, ResetReceptorsAndEmitter, nullptr};
  return true;
}

}  // namespace

void AddLogicalElement() {
  elementTable[static_cast<uint16_t>(ElementType::Logical)] = {MakeLogical, miAnalyzeLogical};
}

}  // namespace xserver::xie
