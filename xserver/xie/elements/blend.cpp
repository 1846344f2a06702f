// Blend: a source mixed with a constant or a second source, by a fixed weight or by an alpha
// plane's pixels over the alpha constant, on the bands of the band mask and inside the domain.
// Results are truncated into the class width without clamping.
#include <limits>
#include <new>

#include "xserver/xie/elements/element_support.h"
#include "xserver/xie/elements/element_table.h"
#include "xserver/xie/elements/pixelwise.h"

namespace xserver::xie {
namespace {

// MakeBlend decodes the request into BlendParams and numbers the inputs, PrepBlend checks ranges
// and formats, and miAnalyzeBlend picks one of four variants from which tags are present.
// CreateBlend then attaches a BlendState to the element's context, InitializeBlend fills it with
// per-band weights and a kernel pointer, and ActivateBlend hands those kernels to the shared pixel
// loop. The order matters: initialization casts the state that creation stored, and its kernels
// rely on the format matches made during preparation. The state also has to stay in place while
// kernels run, because each kernel record points into it.
constexpr size_t kBlendBytes = 40;

struct BlendParams : ElementPrivate {
  std::array<long double, 3> constant{};  // only without a second source
  long double alphaConstant = 0;
  uint32_t alphaBits = 0;  // as sent, for the error
  int32_t domainOffsetX = 0;
  int32_t domainOffsetY = 0;
  // A tag of zero means the input is absent. Which of these tags are set decides the variant and
  // the numbering of the inputs.
  uint16_t source2Tag = 0;
  uint16_t alphaTag = 0;
  uint16_t domainTag = 0;
  uint16_t alphaInput = 0;   // 0: none
  uint16_t domainInput = 0;  // 0: none
  // Bit b selects band b; for example 5 selects bands 0 and 2.
  uint8_t bandMask = 0;
};

// The weights of one band, single precision as the products are.
struct BlendBand {
  float a = 0;        // the alpha constant
  float w1 = 0;       // 1 - a
  float w2 = 0;       // a x constant, or with an alpha plane 1/A x constant
  float inverse = 0;  // 1/A
};

// Holds what the kernels read during activation. Entries of kernel keep addresses of entries in
// band, so the object must not be copied or moved once InitializeBlend has run.
struct BlendState : ElementState {
  std::array<BlendBand, 3> band;
  std::array<PixelwiseBand, 3> kernel;
  PixelwiseLayout layout;
};

// The enumerator values index kBlendEntries, so a reordering here needs the same reordering there.
enum class BlendVariant : uint8_t { Constant, Sources, AlphaConstant, AlphaSources };

// The line of a data class: constrained values as integers, unconstrained ones as floats.
template <DataClass kClass>
struct BlendLine {
  static long double Get(const uint8_t* line, uint32_t x) { return CanonicalLine<kClass>::Get(line, x); }
  static void Set(uint8_t* line, uint32_t x, long double v) {
    // Truncated toward zero and wrapped into the class width.
    const auto whole = SaturatingInteger(v, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
    // Going through uint64_t makes the conversion of a negative value well defined and keeps its
    // low 32 bits: -3 is passed on as 0xFFFFFFFD.
    CanonicalLine<kClass>::Set(line, x, static_cast<uint32_t>(static_cast<uint64_t>(whole)));
  }
};

// Floats need no integer step, so fractions and negative results survive here, where the general
// template would drop or wrap them.
template <>
struct BlendLine<DataClass::Unconstrained> {
  static long double Get(const uint8_t* line, uint32_t x) { return FloatLine::Get(line, x); }
  static void Set(uint8_t* line, uint32_t x, long double v) { FloatLine::Set(line, x, static_cast<float>(v)); }
};

// Blends pixels from up to but not including to. The record must be the BlendBand that
// InitializeBlend paired with this kernel. The variant is a template argument, so the choice of
// formula costs nothing per pixel and a line pointer is read only by the variants that use it.
template <BlendVariant kVariant, DataClass kClass, DataClass kAlpha>
void BlendKernel(const void* record, uint8_t* out, const SourceLines& lines, uint32_t from, uint32_t to) {
  using Line = BlendLine<kClass>;
  const auto& band = *static_cast<const BlendBand*>(record);
  for (uint32_t x = from; x < to; ++x) {
    const long double s1 = Line::Get(lines.source1, x);
    long double v = 0;
    if constexpr (kVariant == BlendVariant::Constant) {
      // With a = 0.25, constant 100 and s1 = 200, w1 is 0.75 and w2 is 25, giving 150 + 25 = 175.
      v = s1 * band.w1 + band.w2;
    } else if constexpr (kVariant == BlendVariant::Sources) {
      // The alpha constant weighs the second source and the remainder the first: a = 0.25, s1 =
      // 200 and a second pixel of 40 give 10 + 150 = 160.
      v = Line::Get(lines.source2, x) * band.a + s1 * band.w1;
    } else {
      const long double p = CanonicalLine<kAlpha>::Get(lines.alpha, x);
      if constexpr (kVariant == BlendVariant::AlphaConstant) {
        // w2 already contains 1/A, so p is multiplied in just once per term. With A = 4, constant
        // 100, p = 1 and s1 = 200, this is 0.75 x 200 + 1 x 25 = 175.
        v = (1 - p * band.inverse) * s1 + p * band.w2;
      } else {
        // Nothing limits the weight to 1. With A = 4 and p = 8 it is 2, so s1 = 200 and a second
        // pixel of 40 give -200 + 80 = -120, which Set then stores by the rules of the class.
        const long double w = p * band.inverse;
        v = (1 - w) * s1 + w * Line::Get(lines.source2, x);
      }
    }
    Line::Set(out, x, v);
  }
}

// Turns the run-time source class into a template argument. A null result is reported by
// InitializeBlend as an Implementation error.
template <BlendVariant kVariant, DataClass kAlpha>
LineKernel ForSourceClass(DataClass source) {
  switch (source) {
    case DataClass::Byte:
      return BlendKernel<kVariant, DataClass::Byte, kAlpha>;
    case DataClass::Pair:
      return BlendKernel<kVariant, DataClass::Pair, kAlpha>;
    case DataClass::Quad:
      return BlendKernel<kVariant, DataClass::Quad, kAlpha>;
    case DataClass::Unconstrained:
      return BlendKernel<kVariant, DataClass::Unconstrained, kAlpha>;
    default:
      return nullptr;  // bit data is not blended
  }
}

// Only the variants with an alpha plane come through here. An alpha class outside these three
// yields null, which fails initialization in the same way as an unsupported source class.
template <BlendVariant kVariant>
LineKernel ForAlphaClass(DataClass source, DataClass alpha) {
  switch (alpha) {
    case DataClass::Byte:
      return ForSourceClass<kVariant, DataClass::Byte>(source);
    case DataClass::Pair:
      return ForSourceClass<kVariant, DataClass::Pair>(source);
    case DataClass::Quad:
      return ForSourceClass<kVariant, DataClass::Quad>(source);
    default:
      return nullptr;
  }
}

// The variants without an alpha plane never read kAlpha, so they pass Byte as a filler and ignore
// the alpha argument. That keeps the instantiations to 4 source classes x (1 + 1 + 3 + 3) = 32
// kernels.
LineKernel BlendKernelFor(BlendVariant variant, DataClass source, DataClass alpha) {
  switch (variant) {
    case BlendVariant::Constant:
      return ForSourceClass<BlendVariant::Constant, DataClass::Byte>(source);
    case BlendVariant::Sources:
      return ForSourceClass<BlendVariant::Sources, DataClass::Byte>(source);
    case BlendVariant::AlphaConstant:
      return ForAlphaClass<BlendVariant::AlphaConstant>(source, alpha);
    case BlendVariant::AlphaSources:
      return ForAlphaClass<BlendVariant::AlphaSources>(source, alpha);
  }
  return nullptr;
}

bool PrepBlend(FloDef& flo, PEDef& element) {
  const auto& params = static_cast<const BlendParams&>(*element.privateBlock);
  // With an alpha plane the constant is a divisor, so it must be above zero but may exceed 1.
  // Without one it is itself the weight and must lie in 0 to 1, both ends included. A NaN fails
  // these comparisons and is rejected too.
  const bool inRange =
      params.alphaTag ? params.alphaConstant > 0 : params.alphaConstant >= 0 && params.alphaConstant <= 1;
  if (!inRange) {
    FloErrorValue(flo, element, FloErrorCode::Value, params.alphaBits);
    return false;
  }
  // The checks below read the formats from the inputs, so they are copied from the sources first.
  for (InputRec& input : element.inputs) {
    input.bandCount = input.source->bandCount;
    input.format = input.source->format;
  }
  const InputRec& source1 = element.inputs[0];
  const InputRec* source2 = params.source2Tag ? &element.inputs[1] : nullptr;
  // Unequal band counts fail before the loop, so the loop can index both format arrays by the same
  // b.
  bool fits = !source2 || source2->bandCount == source1.bandCount;
  for (int b = 0; fits && b < source1.bandCount; ++b) {
    const BandFormat& format = source1.format[b];
    const bool selected = params.bandMask & (1u << b);
    // Unselected bands must still be canonic, but their class is not restricted and they are not
    // compared with the second source.
    fits = format.Canonic() && !(selected && format.dataClass == DataClass::Bit);
    if (fits && selected && source2) {
      const BandFormat& other = source2->format[b];
      // One kernel reads both sources through the same line type, so their classes must agree.
      // Levels are compared for constrained data only.
      fits = other.dataClass == format.dataClass &&
             (format.dataClass == DataClass::Unconstrained || other.levels == format.levels);
    }
  }
  if (fits && params.alphaTag) {
    const InputRec& alpha = element.inputs[params.alphaInput];
    for (int b = 0; b < alpha.bandCount; ++b) fits = fits && alpha.format[b].Canonic();
  }
  if (!fits) {
    FloError(flo, element, FloErrorCode::Match);
    return false;
  }
  if (!PrepDomain(flo, element, params.domainTag)) return false;
  // The result takes the shape of the first source, including bands outside the mask.
  // InitializeBlend later selects kernels from this format.
  element.bandCount = source1.bandCount;
  element.format = source1.format;
  return true;
}

// Elements keep a pointer to this object, so it needs static storage.
constexpr DefinitionVector kBlendDefinition{PrepBlend, nullptr};

PEDef* MakeBlend(FloDef& flo, uint16_t tag, const RawElement& raw) {
  const auto type = static_cast<uint16_t>(ElementType::Blend);
  // The exact length is checked before any field is read, so the reads and skips below, which add
  // up to 40 bytes, stay inside the request.
  if (raw.bytes.size() != kBlendBytes) {
    FloErrorAt(flo, tag, type, FloErrorCode::Length);
    return nullptr;
  }
  base::ByteReader in = raw.Reader();
  in.Skip(4);
  const uint16_t source1 = in.U16();
  // The first source is mandatory; the other three tags may be zero.
  if (source1 == 0) {
    FloErrorAt(flo, tag, type, FloErrorCode::Source);
    return nullptr;
  }
  auto* params = new (std::nothrow) BlendParams{};
  if (!params) {
    FloErrorAt(flo, tag, type, FloErrorCode::Alloc);
    return nullptr;
  }
  // Owns the block until it is handed to the element, so the early return after MakePEDef frees
  // it. The raw pointer stays usable for filling in fields.
  std::unique_ptr<ElementPrivate> owned{params};
  params->source2Tag = in.U16();
  params->alphaTag = in.U16();
  in.Skip(2);
  params->domainOffsetX = in.I32();
  params->domainOffsetY = in.I32();
  params->domainTag = in.U16();
  params->bandMask = in.U8();
  in.Skip(1);
  for (long double& constant : params->constant) constant = DecodeXieFloat(in.U32());
  // The constants are still read, to keep the reader in step, and then cleared because the second
  // source takes their place.
  if (params->source2Tag) params->constant = {};
  params->alphaBits = in.U32();
  params->alphaConstant = DecodeXieFloat(params->alphaBits);
  // Inputs are packed without gaps in the order source, second source, alpha, domain. With alpha
  // and domain but no second source, alpha is input 1, domain is input 2 and there are 3 inputs.
  const uint16_t second = params->source2Tag ? 1 : 0;
  if (params->alphaTag) params->alphaInput = static_cast<uint16_t>(1 + second);
  if (params->domainTag) params->domainInput = static_cast<uint16_t>(1 + second + (params->alphaTag ? 1 : 0));
  const int inputs = 1 + second + (params->alphaTag != 0) + (params->domainTag != 0);
  PEDef* element = MakePEDef(flo, tag, raw, inputs);
  if (!element) return nullptr;
  element->inputs[0].sourceTag = source1;
  if (second) element->inputs[1].sourceTag = params->source2Tag;
  if (params->alphaTag) element->inputs[params->alphaInput].sourceTag = params->alphaTag;
  if (params->domainTag) element->inputs[params->domainInput].sourceTag = params->domainTag;
  element->privateBlock = std::move(owned);
  element->flags |= kProcessElement;
  element->definition = &kBlendDefinition;
  return element;
}

bool CreateBlend(FloDef& flo, PEDef& element) {
  if (!MakePETex(flo, element, true, false)) return false;
  auto* state = new (std::nothrow) BlendState{};
  if (!state) {
    FloError(flo, element, FloErrorCode::Alloc);
    return false;
  }
  // The context takes ownership at once; the local pointer is used below only to fill in the
  // layout.
  ContextOf(element).state.reset(state);
  const auto& params = static_cast<const BlendParams&>(*element.privateBlock);
  PixelwiseLayout& layout = state->layout;
  layout.bandMask = params.bandMask;
  layout.domainOffsetX = params.domainOffsetX;
  layout.domainOffsetY = params.domainOffsetY;
  // Absent inputs keep the defaults of the layout.
  if (params.source2Tag) layout.source2Input = 1;
  if (params.alphaTag) layout.alphaInput = params.alphaInput;
  if (params.domainTag) layout.domainInput = params.domainInput;
  return true;
}

BlendVariant VariantOf(const BlendParams& params) {
  return params.alphaTag ? (params.source2Tag ? BlendVariant::AlphaSources : BlendVariant::AlphaConstant)
                         : (params.source2Tag ? BlendVariant::Sources : BlendVariant::Constant);
}

// The weights and kernels of the variant, then the receptors, domain and emitter.
bool InitializeBlend(FloDef& flo, PEDef& element, BlendVariant variant) {
  // Valid because CreateBlend stored a BlendState in this context.
  auto& state = static_cast<BlendState&>(*ContextOf(element).state);
  const auto& params = static_cast<const BlendParams&>(*element.privateBlock);
  const DataClass alphaClass =
      params.alphaTag ? element.inputs[params.alphaInput].format[0].dataClass : DataClass::Byte;
  const long double a = params.alphaConstant;
  for (int b = 0; b < element.bandCount; ++b) {
    if (!(params.bandMask & (1u << b))) continue;
    BlendBand& band = state.band[b];
    band.a = static_cast<float>(a);
    // Subtracted in long double and narrowed afterwards, so the rounding of band.a does not carry
    // over into w1.
    band.w1 = static_cast<float>(1 - a);
    // The constant may be 0 when there is no alpha plane, but then neither kernel variant reads
    // inverse. With an alpha plane PrepBlend has required it to be positive.
    band.inverse = static_cast<float>(1 / a);
    band.w2 = static_cast<float>(params.alphaTag ? band.inverse * params.constant[b] : a * params.constant[b]);
    // The record is the address of the band inside the state, not of a local copy, so it remains
    // valid through activation.
    state.kernel[b] = {BlendKernelFor(variant, element.format[b].dataClass, alphaClass), &band};
    if (!state.kernel[b].kernel) {
      FloError(flo, element, FloErrorCode::Implementation);
      return false;
    }
  }
  // Runs only after each selected band has a kernel, so an unsupported class stops initialization
  // before this step.
  return InitPixelwise(flo, element, state.layout);
}

bool InitializeBlendConstant(FloDef& flo, PEDef& element) {
  return InitializeBlend(flo, element, BlendVariant::Constant);
}
bool InitializeBlendSources(FloDef& flo, PEDef& element) {
  return InitializeBlend(flo, element, BlendVariant::Sources);
}
bool InitializeBlendAlphaConstant(FloDef& flo, PEDef& element) {
  return InitializeBlend(flo, element, BlendVariant::AlphaConstant);
}
bool InitializeBlendAlphaSources(FloDef& flo, PEDef& element) {
  return InitializeBlend(flo, element, BlendVariant::AlphaSources);
}

// Every variant walks its lines and runs in the shared pixel loop; the band's kernel is the variant's.
bool ActivateBlend(FloDef& flo, PEDef& element) {
  auto& state = static_cast<BlendState&>(*ContextOf(element).state);
  ActivatePixelwise(flo, element, state.layout, state.kernel);
  return true;
}
bool ActivateBlendConstant(FloDef& flo, PEDef& element) { return ActivateBlend(flo, element); }
bool ActivateBlendSources(FloDef& flo, PEDef& element) { return ActivateBlend(flo, element); }
bool ActivateBlendAlphaConstant(FloDef& flo, PEDef& element) { return ActivateBlend(flo, element); }
bool ActivateBlendAlphaSources(FloDef& flo, PEDef& element) { return ActivateBlend(flo, element); }

// Leaves the BlendState in place; a later initialization recomputes the weights and kernels of the
// selected bands.
void ResetBlend(FloDef& flo, PEDef& element) { ResetReceptorsAndEmitter(flo, element); }

struct BlendEntries {
  bool (*initialize)(FloDef&, PEDef&);
  bool (*activate)(FloDef&, PEDef&);
};

// By variant: constant, second source, alpha with constant, alpha with second source.
constexpr BlendEntries kBlendEntries[] = {{InitializeBlendConstant, ActivateBlendConstant},
                                          {InitializeBlendSources, ActivateBlendSources},
                                          {InitializeBlendAlphaConstant, ActivateBlendAlphaConstant},
                                          {InitializeBlendAlphaSources, ActivateBlendAlphaSources}};

// The variant is settled here once, from the tags alone, and stays fixed in the element's
// execution entries. The band classes are resolved later, in InitializeBlend.
bool miAnalyzeBlend(FloDef&, PEDef& element) {
  const BlendEntries& entries =
      kBlendEntries[static_cast<size_t>(VariantOf(static_cast<const BlendParams&>(*element.privateBlock)))];
  element.execution = {CreateBlend, entries.initialize, entries.activate, nullptr, ResetBlend, nullptr};
  return true;
}

}  // namespace

// Fills the table slot for the Blend type with the decoder and the analyzer; the remaining
// functions are reached through the definition and execution entries these two set.
void AddBlendElement() { elementTable[static_cast<uint16_t>(ElementType::Blend)] = {MakeBlend, miAnalyzeBlend}; }

}  // namespace xserver::xie
