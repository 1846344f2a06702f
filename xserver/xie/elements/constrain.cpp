// Constrain and Unconstrain: unconstrained or constrained data brought to the levels of the
// element by clipping (HARD-CLIP) or by a straight line between two bounds (CLIP-SCALE), and
// constrained data turned into floats of the same values. One kernel template over the source
// and output classes serves every combination.
#include <cmath>
#include <limits>
#include <new>

#include "xserver/xie/elements/element_support.h"
#include "xserver/xie/elements/element_table.h"
#include "xserver/xie/elements/pixelwise.h"
#include "xserver/xie/protocol/techniques.h"

namespace xserver::xie {
namespace {

constexpr size_t kConstrainFixedBytes = 24;
constexpr size_t kUnconstrainBytes = 8;
constexpr uint16_t kClipScale = 2;
constexpr uint16_t kHardClip = 4;
constexpr uint32_t kMostLevelsOfOneBand = 16777216;
constexpr uint32_t kMostLevelsOfThreeBands = 65536;
// Fraction bits of the line to byte data from byte or pair data, and of every other integer line,
// which is computed in 64 bits so that deep data keeps its slope: 22 bits would leave the slope from
// quad data to bytes short by up to one part in 64, several levels at the top.
constexpr int kByteFraction = 22;
constexpr int kWideFraction = 32;

struct ConstrainParams : ElementPrivate {
  std::array<uint32_t, 3> levels{};
  uint16_t technique = 0;
};

enum class ConstrainKind : uint8_t {
  HardClip,
  Unconstrain,
  FixedLine,     // integer to integer
  FloatLine,     // floats to integer
  BitValues,     // bits to bits or to integers
  Threshold,     // integers or floats to bits
  ConstantBits,  // every pixel one value
};

struct ConstrainBand {
  ConstrainKind kind = ConstrainKind::HardClip;
  bool rising = true;
  bool wide = false;  // the fixed line in 64 bits
  uint32_t max = 0;   // the output's top level
  int64_t lowIn = 0, highIn = 0;
  uint32_t outLow = 0, outHigh = 0;
  int64_t slope = 0;
  uint64_t intercept = 0;
  int fraction = kByteFraction;
  float lowInF = 0, highInF = 0, slopeF = 0, interceptF = 0, thresholdF = 0;
  int64_t threshold = 0;
  uint32_t value0 = 0, value1 = 0;
  bool invertBits = false;  // bits to bits: copied, or copied and inverted
};

struct ConstrainState : ElementState {
  std::array<ConstrainBand, 3> band;
  std::array<PixelwiseBand, 3> kernel;
  PixelwiseLayout layout;
  uint8_t passBands = 0;  // bands whose strips go to the output as they are
};

// HARD-CLIP cannot change a value of a band that keeps its class and gains levels.
bool ClipKeepsEveryValue(const BandFormat& source, const BandFormat& output) {
  const bool levelClass =
      source.dataClass == DataClass::Byte || source.dataClass == DataClass::Pair || source.dataClass == DataClass::Quad;
  return levelClass && source.dataClass == output.dataClass && source.levels - 1 < output.levels - 1;
}

uint32_t Truncated(long double v, uint32_t max) { return static_cast<uint32_t>(SaturatingInteger(v, 0, max)); }

template <DataClass kSource>
long double SourceValue(const uint8_t* line, uint32_t x) {
  if constexpr (kSource == DataClass::Unconstrained)
    return FloatLine::Get(line, x);
  else
    return CanonicalLine<kSource>::Get(line, x);
}

uint32_t FixedLine(const ConstrainBand& band, int64_t x) {
  if (band.rising) {
    if (x >= band.highIn) return band.outHigh;
    if (x <= band.lowIn) return band.outLow;
  } else {
    if (x >= band.lowIn) return band.outLow;
    if (x <= band.highIn) return band.outHigh;
  }
  if (band.wide)  // sums wrap modulo 2^64, the exact value being small
    return static_cast<uint32_t>((static_cast<uint64_t>(band.slope) * static_cast<uint64_t>(x) + band.intercept) >>
                                 band.fraction);
  return (static_cast<uint32_t>(band.slope) * static_cast<uint32_t>(x) + static_cast<uint32_t>(band.intercept)) >>
         band.fraction;
}

uint32_t FloatLineValue(const ConstrainBand& band, float x) {
  if (band.rising) {
    if (x >= band.highInF) return band.outHigh;
    if (x <= band.lowInF) return band.outLow;
  } else {
    if (x >= band.lowInF) return band.outLow;
    if (x <= band.highInF) return band.outHigh;
  }
  return Truncated(band.slopeF * x + band.interceptF, std::numeric_limits<uint32_t>::max());
}

template <DataClass kSource, DataClass kOutput>
void ConstrainKernel(const void* record, uint8_t* out, const SourceLines& lines, uint32_t from, uint32_t to) {
  const auto& band = *static_cast<const ConstrainBand*>(record);
  for (uint32_t x = from; x < to; ++x) {
    const long double s = SourceValue<kSource>(lines.source1, x);
    uint32_t v = 0;
    switch (band.kind) {
      case ConstrainKind::HardClip:
        if constexpr (kOutput == DataClass::Bit)
          v = kSource == DataClass::Unconstrained ? s >= 1.0L : s != 0;
        else
          v = kSource == DataClass::Unconstrained ? Truncated(s, band.max)
                                                  : static_cast<uint32_t>(std::min<long double>(s, band.max));
        break;
      case ConstrainKind::Unconstrain:
        FloatLine::Set(out, x, static_cast<float>(s));
        continue;
      case ConstrainKind::FixedLine:
        v = FixedLine(band, static_cast<int64_t>(s));
        break;
      case ConstrainKind::FloatLine:
        v = FloatLineValue(band, static_cast<float>(s));
        break;
      case ConstrainKind::BitValues:
        if constexpr (kOutput == DataClass::Bit)
          v = (s != 0) != band.invertBits;
        else
          v = s != 0 ? band.value1 : band.value0;
        break;
      case ConstrainKind::Threshold: {
        const bool high =
            kSource == DataClass::Unconstrained
                ? (band.rising ? s > band.thresholdF : s <= band.thresholdF)
                : (band.rising ? static_cast<int64_t>(s) > band.threshold : static_cast<int64_t>(s) <= band.threshold);
        v = high ? band.outHigh : band.outLow;
        break;
      }
      case ConstrainKind::ConstantBits:
        v = band.value0;
        break;
    }
    if constexpr (kOutput != DataClass::Unconstrained) CanonicalLine<kOutput>::Set(out, x, v);
  }
}

template <DataClass kSource>
LineKernel ForOutput(DataClass output) {
  switch (output) {
    case DataClass::Bit:
      return ConstrainKernel<kSource, DataClass::Bit>;
    case DataClass::Byte:
      return ConstrainKernel<kSource, DataClass::Byte>;
    case DataClass::Pair:
      return ConstrainKernel<kSource, DataClass::Pair>;
    case DataClass::Quad:
      return ConstrainKernel<kSource, DataClass::Quad>;
    case DataClass::Unconstrained:
      return ConstrainKernel<kSource, DataClass::Unconstrained>;
    default:
      return nullptr;
  }
}

LineKernel ConstrainKernelFor(DataClass source, DataClass output) {
  switch (source) {
    case DataClass::Bit:
      return ForOutput<DataClass::Bit>(output);
    case DataClass::Byte:
      return ForOutput<DataClass::Byte>(output);
    case DataClass::Pair:
      return ForOutput<DataClass::Pair>(output);
    case DataClass::Quad:
      return ForOutput<DataClass::Quad>(output);
    case DataClass::Unconstrained:
      return ForOutput<DataClass::Unconstrained>(output);
    default:
      return nullptr;
  }
}

int64_t Rounded(double v) {
  return SaturatingInteger(static_cast<long double>(v) + 0.5L, std::numeric_limits<int64_t>::min() / 4,
                           std::numeric_limits<int64_t>::max() / 4);
}

// The ClipScale line of one band, in the form its classes take.
void SetUpClipScale(ConstrainBand& band, const ClipScaleParams& clip, int b, DataClass source, DataClass output) {
  const double low = clip.inputLow[b], high = clip.inputHigh[b];
  band.outLow = clip.outputLow[b];
  band.outHigh = clip.outputHigh[b];
  band.rising = low < high;
  const double rise = static_cast<double>(int64_t{band.outHigh} - int64_t{band.outLow});
  const double slope = rise / (high - low);
  band.slopeF = static_cast<float>(slope);
  band.interceptF = static_cast<float>(band.outLow - slope * low);
  band.lowInF = static_cast<float>(low);
  band.highInF = static_cast<float>(high);
  if (output == DataClass::Bit && source != DataClass::Bit) {
    if ((band.outLow & 0xFF) == (band.outHigh & 0xFF)) {
      band.kind = ConstrainKind::ConstantBits;
      band.value0 = (band.outLow & 0xFF) != 0;
      return;
    }
    band.kind = ConstrainKind::Threshold;
    band.threshold = SaturatingInteger((static_cast<long double>(low) + high) * 0.5L,
                                       std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
    band.thresholdF = static_cast<float>((low + high) * 0.5);
    return;
  }
  if (source == DataClass::Bit) {
    const auto end = [&](double at, double lowSide) {
      const bool beforeLow = band.rising ? lowSide >= at : lowSide <= at;
      const bool pastHigh = band.rising ? high <= at : high >= at;
      if (beforeLow) return band.outLow;
      if (pastHigh) return band.outHigh;
      return Truncated(band.interceptF + band.slopeF * at + 0.5L, std::numeric_limits<uint32_t>::max());
    };
    if (low == 0 && high == 1) {
      band.value0 = band.outLow, band.value1 = band.outHigh;
    } else if (low == 1 && high == 0) {
      band.value0 = band.outHigh, band.value1 = band.outLow;
    } else {
      band.value0 = end(0, low);
      band.value1 = end(1, low);
    }
    band.kind = ConstrainKind::BitValues;
    if (output == DataClass::Bit) {
      if (band.value0 == band.value1) {
        band.kind = ConstrainKind::ConstantBits;
        band.value0 = band.value0 != 0;
      }
      band.invertBits = band.value0 != 0;
    }
    return;
  }
  if (source == DataClass::Unconstrained) {
    band.kind = ConstrainKind::FloatLine;
    return;
  }
  band.kind = ConstrainKind::FixedLine;
  band.lowIn = Rounded(low);
  band.highIn = Rounded(high);
  band.wide = output != DataClass::Byte || source == DataClass::Quad;
  band.fraction = band.wide ? kWideFraction : kByteFraction;
  const long double scale = std::ldexp(1.0L, band.fraction);
  const int64_t lowWhole =
      SaturatingInteger(low, std::numeric_limits<int64_t>::min() / 4, std::numeric_limits<int64_t>::max() / 4);
  const uint64_t half = uint64_t{1} << (band.fraction - 1);
  if (band.wide) {
    band.slope = SaturatingInteger(rise * scale / (high - low), std::numeric_limits<int64_t>::min(),
                                   std::numeric_limits<int64_t>::max());
    band.intercept = (uint64_t{band.outLow} << band.fraction) -
                     static_cast<uint64_t>(band.slope) * static_cast<uint64_t>(lowWhole) + half;
  } else {
    band.slope = SaturatingInteger(rise * scale / (high - low), std::numeric_limits<int32_t>::min(),
                                   std::numeric_limits<int32_t>::max());
    band.intercept = static_cast<uint32_t>((band.outLow << band.fraction) -
                                           static_cast<uint32_t>(band.slope) * static_cast<uint32_t>(lowWhole) +
                                           static_cast<uint32_t>(half));
  }
}

bool PrepConstrain(FloDef& flo, PEDef& element) {
  const auto& params = static_cast<const ConstrainParams&>(*element.privateBlock);
  InputRec& input = element.inputs[0];
  input.bandCount = input.source->bandCount;
  input.format = input.source->format;
  for (int b = 0; b < input.bandCount; ++b) {
    if (!input.format[b].Canonic()) {
      FloError(flo, element, FloErrorCode::Implementation);
      return false;
    }
  }
  const uint32_t most = input.bandCount == 1 ? kMostLevelsOfOneBand : kMostLevelsOfThreeBands;
  element.bandCount = input.bandCount;
  for (int b = 0; b < input.bandCount; ++b) {
    if (params.levels[b] > most) {
      FloErrorValue(flo, element, FloErrorCode::Value, params.levels[b]);
      return false;
    }
    BandFormat& format = element.format[b];
    format = BandFormat{};
    format.band = static_cast<uint8_t>(b);
    format.interleaved = 1;
    format.width = input.format[b].width;
    format.height = input.format[b].height;
    format.levels = params.levels[b];
  }
  if (!CompleteBandFormats(element.format.data(), element.bandCount)) {
    FloError(flo, element, FloErrorCode::Match);
    return false;
  }
  return PrepTechnique(flo, element, {});
}

bool PrepUnconstrain(FloDef& flo, PEDef& element) {
  InputRec& input = element.inputs[0];
  input.bandCount = input.source->bandCount;
  input.format = input.source->format;
  element.bandCount = input.bandCount;
  for (int b = 0; b < input.bandCount; ++b) {
    if (!input.format[b].Canonic()) {
      FloError(flo, element, FloErrorCode::Match);
      return false;
    }
    BandFormat& format = element.format[b];
    format = input.format[b];
    format.dataClass = DataClass::Unconstrained;
    format.depth = 32;
    format.levels = 0;
    format.stride = 32;
    const uint64_t pitch = uint64_t{format.width} * 32;
    if (pitch > std::numeric_limits<uint32_t>::max()) {
      FloError(flo, element, FloErrorCode::Alloc);
      return false;
    }
    format.pitch = static_cast<uint32_t>(pitch);
  }
  return true;
}

constexpr DefinitionVector kConstrainDefinition{PrepConstrain, nullptr};
constexpr DefinitionVector kUnconstrainDefinition{PrepUnconstrain, nullptr};

PEDef* MakeConstrain(FloDef& flo, uint16_t tag, const RawElement& raw) {
  const auto type = static_cast<uint16_t>(ElementType::Constrain);
  if (raw.bytes.size() < kConstrainFixedBytes) {
    FloErrorAt(flo, tag, type, FloErrorCode::Length);
    return nullptr;
  }
  base::ByteReader in = raw.Reader();
  in.Skip(4);
  const uint16_t source = in.U16();
  in.Skip(2);
  if (source == 0) {
    FloErrorAt(flo, tag, type, FloErrorCode::Source);
    return nullptr;
  }
  auto* params = new (std::nothrow) ConstrainParams{};
  if (!params) {
    FloErrorAt(flo, tag, type, FloErrorCode::Alloc);
    return nullptr;
  }
  std::unique_ptr<ElementPrivate> owned{params};
  for (uint32_t& levels : params->levels) levels = in.U32();
  params->technique = in.U16();
  const uint16_t lenParams = in.U16();
  if (kConstrainFixedBytes + uint64_t{lenParams} * 4 > raw.bytes.size()) {
    FloErrorAt(flo, tag, type, FloErrorCode::Length);
    return nullptr;
  }
  PEDef* element = MakePEDef(flo, tag, raw, 1);
  if (!element) return nullptr;
  element->privateBlock = std::move(owned);
  element->flags |= kProcessElement;
  element->definition = &kConstrainDefinition;
  const TechniqueParams technique{raw.bytes.subspan(kConstrainFixedBytes, size_t{lenParams} * 4), raw.order, lenParams,
                                  false, type};
  if (CopyTechnique(flo, *element, static_cast<uint8_t>(TechniqueGroup::Constrain), params->technique, technique))
    element->inputs[0].sourceTag = source;
  return element;
}

PEDef* MakeUnconstrain(FloDef& flo, uint16_t tag, const RawElement& raw) {
  const auto type = static_cast<uint16_t>(ElementType::Unconstrain);
  if (raw.bytes.size() != kUnconstrainBytes) {
    FloErrorAt(flo, tag, type, FloErrorCode::Length);
    return nullptr;
  }
  base::ByteReader in = raw.Reader();
  in.Skip(4);
  const uint16_t source = in.U16();
  if (source == 0) {
    FloErrorAt(flo, tag, type, FloErrorCode::Source);
    return nullptr;
  }
  PEDef* element = MakePEDef(flo, tag, raw, 1);
  if (!element) return nullptr;
  element->flags |= kProcessElement;
  element->definition = &kUnconstrainDefinition;
  element->inputs[0].sourceTag = source;
  return element;
}

bool CreateConstrain(FloDef& flo, PEDef& element) {
  if (!MakePETex(flo, element, false, false)) return false;
  auto* state = new (std::nothrow) ConstrainState{};
  if (!state) {
    FloError(flo, element, FloErrorCode::Alloc);
    return false;
  }
  ContextOf(element).state.reset(state);
  state->layout.bandMask = static_cast<uint8_t>((1u << element.bandCount) - 1);
  state->layout.clearOutput = true;
  return true;
}

// Chooses the kernels afresh at every execution, from the formats and parameters of this one.
bool InitializeConstrain(FloDef& flo, PEDef& element) {
  auto& state = static_cast<ConstrainState&>(*ContextOf(element).state);
  const bool unconstrain = element.type == static_cast<uint16_t>(ElementType::Unconstrain);
  const auto* clip = element.technique && element.technique->number == kClipScale
                         ? static_cast<const ClipScaleParams*>(element.techniqueBlock.get())
                         : nullptr;
  state.passBands = 0;
  for (int b = 0; b < element.bandCount; ++b) {
    if (!unconstrain && !clip && ClipKeepsEveryValue(element.inputs[0].format[b], element.format[b]))
      state.passBands |= static_cast<uint8_t>(1u << b);
    const DataClass source = element.inputs[0].format[b].dataClass;
    const DataClass output = element.format[b].dataClass;
    ConstrainBand& band = state.band[b];
    band = ConstrainBand{};
    band.max = element.format[b].levels - 1;
    if (unconstrain)
      band.kind = ConstrainKind::Unconstrain;
    else if (clip)
      SetUpClipScale(band, *clip, b, source, output);
    state.kernel[b] = {ConstrainKernelFor(source, output), &band};
    if (!state.kernel[b].kernel || (unconstrain && source == DataClass::Unconstrained)) {
      FloError(flo, element, FloErrorCode::Implementation);
      return false;
    }
  }
  return InitPixelwise(flo, element, state.layout);
}

bool ActivateConstrain(FloDef& flo, PEDef& element) {
  auto& state = static_cast<ConstrainState&>(*ContextOf(element).state);
  PETex& context = ContextOf(element);
  for (int b = 0; b < element.bandCount; ++b)
    if ((state.passBands & (1u << b)) && !PassStrips(flo, context, context.receptors[0].band[b], context.emitter[b]))
      return false;
  PixelwiseLayout kernels = state.layout;
  kernels.bandMask &= static_cast<uint8_t>(~state.passBands);
  return ActivatePixelwise(flo, element, kernels, state.kernel);
}

bool miAnalyzeConstrain(FloDef& flo, PEDef& element) {
  const bool unconstrain = element.type == static_cast<uint16_t>(ElementType::Unconstrain);
  if (!unconstrain &&
      (!element.technique || (element.technique->number != kClipScale && element.technique->number != kHardClip))) {
    FloError(flo, element, FloErrorCode::Implementation);
    return false;
  }
  element.execution = {CreateConstrain, InitializeConstrain,      ActivateConstrain,
                       nullptr,         ResetReceptorsAndEmitter, nullptr};
  return true;
}

}  // namespace

void AddConstrainElements() {
  elementTable[static_cast<uint16_t>(ElementType::Constrain)] = {MakeConstrain, miAnalyzeConstrain};
  elementTable[static_cast<uint16_t>(ElementType::Unconstrain)] = {MakeUnconstrain, miAnalyzeConstrain};
}

}  // namespace xserver::xie
