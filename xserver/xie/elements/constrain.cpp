// Constrain and Unconstrain: unconstrained or constrained data brought to the levels of the
// element by clipping (HARD-CLIP) or by a straight line between two bounds (CLIP-SCALE), and
// constrained data turned into floats of the same values. One kernel template over the source
// and output classes serves every combination.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "xserver/xie/elements/element_support.h"
#include "xserver/xie/elements/element_table.h"
#include "xserver/xie/elements/pixelwise.h"
#include "xserver/xie/flo/bit_runs.h"
#include "xserver/xie/protocol/techniques.h"

namespace xserver::xie {
namespace {

// Converts image bands between bits, 8-, 16- and 32-bit levels and floats, one line at a time. The
// Make functions decode a request into an element definition, the Prep functions settle the output
// formats, and the miAnalyze functions install the execution steps. At each execution the
// Initialize step picks a kernel per band from the output and source classes and keeps it, with
// its constants, in a ConstrainBand; the Activate step then runs it over the lines that are
// available. Create has to allocate that state before the other steps use it. Both elements share
// the state and the Activate loop, but a null kernel means pass-through for Constrain and an error
// for Unconstrain.
constexpr size_t kConstrainFixedBytes = 24;
constexpr size_t kUnconstrainBytes = 8;
constexpr uint16_t kClipScale = 2;
constexpr uint16_t kHardClip = 4;
constexpr uint32_t kMostLevelsOfOneBand = 16777216;
constexpr uint32_t kMostLevelsOfThreeBands = 65536;
// Fraction bits of the integer line: 22 for byte output and 14 for pair output, in 32 bits, where
// the truncated slope stays within a level over the whole source range (byte output from byte or pair
// data, pair output from byte data). Every other line is computed in 64 bits with 32 fraction bits so
// that deep data keep their slope: 22 bits would leave the slope from quad data to bytes short by up
// to one part in 64, 14 bits from pair data to pairs several levels short at the top, and 6 bits for
// quad output short by up to a quarter.
constexpr int kByteFraction = 22;
constexpr int kPairFraction = 14;
constexpr int kWideFraction = 32;

// Decoded from the request by MakeConstrain and owned by the element as its private block. There
// is one levels entry per possible band; with a single-band source only levels[0] is used.
struct ConstrainParams : ElementPrivate {
  std::array<uint32_t, 3> levels{};
  uint16_t technique = 0;
};

// The form of a band's conversion. Only ConstantBits is read back, by ChooseClipScale; the other
// kinds just record what was set up, since the kernel pointer decides what runs.
enum class ConstrainKind : uint8_t {
  HardClip,
  Unconstrain,
  FixedLine,     // integer to integer
  FloatLine,     // floats to integer
  BitValues,     // bits to bits or to integers
  Threshold,     // integers or floats to bits
  ConstantBits,  // every pixel one value
};

// Everything a kernel needs besides the two lines. Which fields mean something depends on the
// kernel: the integer line reads lowIn, highIn, slope, intercept, fraction and wide, the float
// line reads the fields ending in F, and the bit sources read value0 and value1. Initialize resets
// the record at each execution, so nothing is carried over from the last one.
struct ConstrainBand {
  ConstrainKind kind = ConstrainKind::HardClip;
  bool rising = true;
  bool wide = false;  // the fixed line in 64 bits
  uint32_t max = 0;   // the output's top level
  // Signed and 64 bits wide, because the input bounds are real numbers that may be negative or lie
  // beyond the range of 32-bit pixels.
  int64_t lowIn = 0, highIn = 0;
  uint32_t outLow = 0, outHigh = 0;
  int64_t slope = 0;
  // Unsigned, so that a line whose constant term is negative is held modulo 2^64, or modulo 2^32
  // for the narrow form, and comes right again when slope * x is added.
  uint64_t intercept = 0;
  int fraction = kByteFraction;
  float lowInF = 0, highInF = 0, slopeF = 0, interceptF = 0, thresholdF = 0;
  int64_t threshold = 0;
  // What a 0 bit and a 1 bit become. For ConstantBits value0 alone is used, as 0 or 1, to choose
  // between a cleared and a set line.
  uint32_t value0 = 0, value1 = 0;
  bool invertBits = false;  // bits to bits: copied, or copied and inverted
  void (*kernel)(const uint8_t* source, uint8_t* out, const ConstrainBand& band, uint32_t width) = nullptr;
};

struct ConstrainState : ElementState {
  std::array<ConstrainBand, 3> band;
};

// A band's kernel writes `width` output pixels from `width` source pixels; none means that the
// band's source strips reach the output unchanged.
using ConstrainKernel = void (*)(const uint8_t* source, uint8_t* out, const ConstrainBand& band, uint32_t width);

// A band's top level, levels - 1 in the width of its class: a levels value of 0 gives all ones.
uint32_t TopLevel(const BandFormat& format) {
  // The subtraction wraps and the mask cuts it to the class: for a Byte band 256 levels give 255,
  // and 0 levels give 0xFFFFFFFF & 0xFF, also 255.
  const uint32_t top = format.levels - 1;
  switch (format.dataClass) {
    case DataClass::Byte:
      return top & UINT8_MAX;
    case DataClass::Pair:
      return top & UINT16_MAX;
    default:
      return top;
  }
}

// HARD-CLIP cannot change a value of a band that keeps its class and gains levels.
bool ClipKeepsEveryValue(const BandFormat& source, const BandFormat& output) {
  const bool levelClass =
      source.dataClass == DataClass::Byte || source.dataClass == DataClass::Pair || source.dataClass == DataClass::Quad;
  // The comparison is strict, so a band with equal levels on both sides still goes through the
  // clipping kernel. A Byte source of 100 levels and an output of 200 has top levels 99 and 199,
  // and its strips can be passed on.
  return levelClass && source.dataClass == output.dataClass && TopLevel(source) < TopLevel(output);
}

// Computed real values become levels here. The limits have to be applied before the cast, because
// converting a negative or too large floating value straight to an unsigned integer is undefined
// in C++.
uint32_t Truncated(long double v, uint32_t max) { return static_cast<uint32_t>(SaturatingInteger(v, 0, max)); }

template <DataClass kSource>
auto SourceValue(const uint8_t* line, uint32_t x) {
  // The return type follows the branch taken, float for unconstrained data and an integer
  // otherwise, so callers that treat the two differently must also branch at compile time.
  if constexpr (kSource == DataClass::Unconstrained)
    return FloatLine::Get(line, x);
  else
    return CanonicalLine<kSource>::Get(line, x);
}

// Both ends are settled by comparison, so the multiplication below sees only values strictly
// between the bounds and the end levels come out exact despite the truncated slope. When rising is
// false, lowIn is the larger input, which is why the comparisons swap. If both bounds round to the
// same integer, the first test decides: a pixel of that value gives outHigh on a rising line and
// outLow on a falling one.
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
  // Unsigned arithmetic lets a negative slope work by wrapping modulo 2^32. Take inputs 0 to 10
  // onto outputs 0 to 255 with 22 fraction bits: the slope is 106954752 and the intercept 2097152,
  // which is one half. For x = 5 the sum is 536870912, and shifted right by 22 it is 128, so 127.5
  // is rounded up.
  return (static_cast<uint32_t>(band.slope) * static_cast<uint32_t>(x) + static_cast<uint32_t>(band.intercept)) >>
         band.fraction;
}

// The float counterpart of FixedLine, with the same order of tests. The limit given to Truncated
// is the whole 32-bit range and not the band's top level; it is the two bound tests that keep the
// line between outLow and outHigh.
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

// Bit output, built 32 pixels to a word (pixel x at bit 31 - (x mod 32) of the big-endian word
// x / 32); the bits after the last pixel are 0.
template <class Bit>
void BuildBits(uint8_t* out, uint32_t width, Bit bit) {
  // The product is taken in 64 bits so that it cannot wrap for a width near 2^32, which would keep
  // the loop from ending. Whole words are written: a width of 40 takes two words, the second
  // holding 8 pixels in its top bits, so the output line must have room for 8 bytes.
  for (uint32_t w = 0; uint64_t{w} * 32 < width; ++w) {
    const uint32_t base = w * 32, count = std::min<uint32_t>(32, width - base);
    uint32_t word = 0;
    for (uint32_t k = 0; k < count; ++k) word |= uint32_t{bit(base + k)} << (31 - k);
    uint8_t* at = out + size_t{w} * 4;
    // Storing byte by byte, highest first, gives the same layout on hosts of either byte order.
    for (int k = 0; k < 4; ++k) at[k] = static_cast<uint8_t>(word >> (24 - 8 * k));
  }
}

// Writes value(x) into every pixel of an integer output line.
template <DataClass kOutput, class Value>
void BuildValues(uint8_t* out, uint32_t width, Value value) {
  for (uint32_t x = 0; x < width; ++x) CanonicalLine<kOutput>::Set(out, x, value(x));
}

void ClearLine(const uint8_t*, uint8_t* out, const ConstrainBand&, uint32_t width) { ClearBitRun(out, width, 0); }
void SetLine(const uint8_t*, uint8_t* out, const ConstrainBand&, uint32_t width) { SetBitRun(out, width, 0); }
void CopyBits(const uint8_t* in, uint8_t* out, const ConstrainBand&, uint32_t width) { CopyBitRun(out, in, width, 0); }
void CopyInvertedBits(const uint8_t* in, uint8_t* out, const ConstrainBand&, uint32_t width) {
  CopyBitRun(out, in, width, 0);
  InvertBitRun(out, width, 0);
}
// Every integer pixel 0.
template <DataClass kOutput>
void ZeroValues(const uint8_t*, uint8_t* out, const ConstrainBand&, uint32_t width) {
  BuildValues<kOutput>(out, width, [](uint32_t) { return 0u; });
}

// HARD-CLIP.
template <DataClass kSource>
void ClipToBits(const uint8_t* in, uint8_t* out, const ConstrainBand&, uint32_t width) {
  // A bit band has top level 1, so clipping turns every integer from 1 upwards into 1. Floats are
  // compared with 1.0 because a fraction such as 0.7 truncates to 0.
  BuildBits(out, width, [&](uint32_t x) {
    if constexpr (kSource == DataClass::Unconstrained)
      return SourceValue<kSource>(in, x) >= 1.0f;
    else
      return SourceValue<kSource>(in, x) != 0;
  });
}
template <DataClass kOutput>
void ClipFloats(const uint8_t* in, uint8_t* out, const ConstrainBand& band, uint32_t width) {
  const auto max = static_cast<float>(band.max);
  BuildValues<kOutput>(out, width, [&](uint32_t x) {
    const float v = FloatLine::Get(in, x);
    // Values above the top level are settled before any conversion; the rest are truncated, and
    // the lower limit in Truncated brings negative values to 0.
    if (v > max) return band.max;
    return Truncated(v, band.max);
  });
}
template <DataClass kOutput>
void BitsToLevels(const uint8_t* in, uint8_t* out, const ConstrainBand& band, uint32_t width) {
  // Byte output expands whole runs of bits through ExpandBits, which takes byte values; the wider
  // classes look up each pixel's bit.
  if constexpr (kOutput == DataClass::Byte)
    ExpandBits(in, out, width, static_cast<uint8_t>(band.value0), static_cast<uint8_t>(band.value1));
  else
    BuildValues<kOutput>(
        out, width, [&](uint32_t x) { return CanonicalLine<DataClass::Bit>::Get(in, x) ? band.value1 : band.value0; });
}
template <DataClass kSource, DataClass kOutput>
void ClipLevels(const uint8_t* in, uint8_t* out, const ConstrainBand& band, uint32_t width) {
  // std::min needs both arguments to be of one type, so this relies on SourceValue giving uint32_t
  // for the integer classes.
  BuildValues<kOutput>(out, width, [&](uint32_t x) { return std::min(SourceValue<kSource>(in, x), band.max); });
}
template <DataClass kSource, DataClass kOutput>
void WidenLevels(const uint8_t* in, uint8_t* out, const ConstrainBand&, uint32_t width) {
  // Chosen only where the source class is narrower than the output class, so each value fits the
  // output pixel and no limit is applied.
  BuildValues<kOutput>(out, width, [&](uint32_t x) { return SourceValue<kSource>(in, x); });
}

// CLIP-SCALE.
template <DataClass kSource>
void ThresholdBits(const uint8_t* in, uint8_t* out, const ConstrainBand& band, uint32_t width) {
  BuildBits(out, width, [&](uint32_t x) {
    // A value exactly on the threshold takes the output of the smaller input bound, whichever way
    // the line runs. With low 2 and high 6 the threshold is 4, and 4 gives outLow; with low 6 and
    // high 2 it is still 4, and 4 gives outHigh.
    const auto s = SourceValue<kSource>(in, x);
    bool high;
    if constexpr (kSource == DataClass::Unconstrained)
      high = band.rising ? s > band.thresholdF : s <= band.thresholdF;
    else
      high = band.rising ? int64_t{s} > band.threshold : int64_t{s} <= band.threshold;
    return (high ? band.outHigh : band.outLow) != 0;
  });
}
template <DataClass kOutput>
void FloatLineKernel(const uint8_t* in, uint8_t* out, const ConstrainBand& band, uint32_t width) {
  BuildValues<kOutput>(out, width, [&](uint32_t x) { return FloatLineValue(band, FloatLine::Get(in, x)); });
}
template <DataClass kSource, DataClass kOutput>
void FixedLineKernel(const uint8_t* in, uint8_t* out, const ConstrainBand& band, uint32_t width) {
  BuildValues<kOutput>(out, width, [&](uint32_t x) { return FixedLine(band, int64_t{SourceValue<kSource>(in, x)}); });
}

// Unconstrain: every value as a float.
template <DataClass kSource>
void ToFloats(const uint8_t* in, uint8_t* out, const ConstrainBand&, uint32_t width) {
  // A float holds every integer up to 2^24 exactly, so bit, byte and pair values are preserved,
  // while larger quad values may be rounded to a neighbouring float.
  for (uint32_t x = 0; x < width; ++x) FloatLine::Set(out, x, static_cast<float>(SourceValue<kSource>(in, x)));
}

int64_t Rounded(double v) {
  // The limits lie far outside the range of 32-bit pixels, so a bound that has been limited, such
  // as 1e30, still compares with every pixel as the real one would.
  return SaturatingInteger(static_cast<long double>(v) + 0.5L, std::numeric_limits<int64_t>::min() / 4,
                           std::numeric_limits<int64_t>::max() / 4);
}

// The ClipScale line of one band, in the form its classes take.
void SetUpClipScale(ConstrainBand& band, const ClipScaleParams& clip, int b, DataClass source, DataClass output) {
  // Sets the line's constants and then goes by class: threshold, bit values, float line or integer
  // line. Low and high must differ, because the slope divides by their difference. Low may be the
  // larger input, and outLow the larger output, independently of each other.
  const double low = clip.inputLow[b], high = clip.inputHigh[b];
  band.outLow = clip.outputLow[b];
  band.outHigh = clip.outputHigh[b];
  band.rising = low < high;
  // Subtracted as signed 64-bit numbers, since the output levels are unsigned: outLow 255 and
  // outHigh 0 must give -255 and not a huge positive rise.
  const double rise = static_cast<double>(int64_t{band.outHigh} - int64_t{band.outLow});
  const double slope = rise / (high - low);
  band.slopeF = static_cast<float>(slope);
  band.interceptF = static_cast<float>(band.outLow - slope * low);
  band.lowInF = static_cast<float>(low);
  band.highInF = static_cast<float>(high);
  if (output == DataClass::Bit && source != DataClass::Bit) {
    // When both ends give the same output bit, no pixel value can change the result, so a constant
    // line replaces the threshold test.
    if ((band.outLow & 0xFF) == (band.outHigh & 0xFF)) {
      band.kind = ConstrainKind::ConstantBits;
      band.value0 = (band.outLow & 0xFF) != 0;
      return;
    }
    band.kind = ConstrainKind::Threshold;
    // The midpoint of the input bounds, kept both as an integer and as a float so that each source
    // class is compared in its own type.
    band.threshold = SaturatingInteger((static_cast<long double>(low) + high) * 0.5L,
                                       std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
    band.thresholdF = static_cast<float>((low + high) * 0.5);
    return;
  }
  if (source == DataClass::Bit) {
    // Works out the output level for a pixel value of 0 or 1 once, in place of a line evaluation
    // per pixel. With inputs 0 to 2 and outputs 0 to 100, a 0 bit sits on the low bound and gives
    // 0, while a 1 bit gives 50 + 0.5, truncated to 50.
    const auto end = [&](double at, double lowSide) {
      const bool beforeLow = band.rising ? lowSide >= at : lowSide <= at;
      const bool pastHigh = band.rising ? high <= at : high >= at;
      if (beforeLow) return band.outLow;
      if (pastHigh) return band.outHigh;
      return Truncated(band.interceptF + band.slopeF * at + 0.5L, std::numeric_limits<uint32_t>::max());
    };
    // When the bounds are exactly the two bit values, each bit takes an output level directly. The
    // general computation would give the same levels for these bounds.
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
      // Equal values make every output pixel the same. Otherwise the bits are copied, inverted if
      // a 0 bit becomes non-zero. The inversion flag is also set for a constant line of ones, so
      // ChooseClipScale has to look at the kind first.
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
  // Narrow arithmetic is kept to the class pairs whose pixel values, slope and sum fit in 32 bits;
  // all others, among them every quad source and every quad output, take the wide form.
  const bool narrowByte = output == DataClass::Byte && source != DataClass::Quad;
  const bool narrowPair = output == DataClass::Pair && source == DataClass::Byte;
  band.wide = !narrowByte && !narrowPair;
  band.fraction = narrowByte ? kByteFraction : narrowPair ? kPairFraction : kWideFraction;
  const long double scale = std::ldexp(1.0L, band.fraction);
  const int64_t lowWhole =
      SaturatingInteger(low, std::numeric_limits<int64_t>::min() / 4, std::numeric_limits<int64_t>::max() / 4);
  // Half a level at the chosen fraction. Added into the intercept, it makes the right shift in
  // FixedLine round to the nearest level instead of always down.
  const uint64_t half = uint64_t{1} << (band.fraction - 1);
  if (band.wide) {
    band.slope = SaturatingInteger(rise * scale / (high - low), std::numeric_limits<int64_t>::min(),
                                   std::numeric_limits<int64_t>::max());
    band.intercept = (uint64_t{band.outLow} << band.fraction) -
                     static_cast<uint64_t>(band.slope) * static_cast<uint64_t>(lowWhole) + half;
  } else {
    // A steep line can exceed 32 bits: 0 to 255 over inputs 0 to 0.1 would need a slope of
    // 10695475200. Both of those bounds round to 0, so no pixel lies strictly between them and the
    // limited slope is not used.
    band.slope = SaturatingInteger(rise * scale / (high - low), std::numeric_limits<int32_t>::min(),
                                   std::numeric_limits<int32_t>::max());
    // Solves the line for its constant term at the low bound: outLow * 2^fraction - slope * low,
    // plus one half. Each operand is made 32 bits wide and unsigned, so that it wraps in the same
    // way as the sum in FixedLine.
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
    // The kernels read lines through the canonical accessors, so a source band in another layout
    // cannot be handled and is refused here.
    if (!input.format[b].Canonic()) {
      FloError(flo, element, FloErrorCode::Implementation);
      return false;
    }
  }
  // The limit depends on the number of bands: 100000 levels are accepted for a single band but
  // refused for each band of a three-band image, and the error carries the offending value.
  const uint32_t most = input.bandCount == 1 ? kMostLevelsOfOneBand : kMostLevelsOfThreeBands;
  element.bandCount = input.bandCount;
  for (int b = 0; b < input.bandCount; ++b) {
    if (params.levels[b] > most) {
      FloErrorValue(flo, element, FloErrorCode::Value, params.levels[b]);
      return false;
    }
    BandFormat& format = element.format[b];
    // Cleared first, so that fields left over from an earlier preparation cannot reach
    // CompleteBandFormats. Only the size comes from the source; the data class has to follow from
    // the requested levels.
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
    // Band number and size are taken over from the source, and only the fields that describe the
    // pixel are replaced: one 32-bit float each, with no level count.
    format = input.format[b];
    format.dataClass = DataClass::Unconstrained;
    format.depth = 32;
    format.levels = 0;
    format.stride = 32;
    // The pitch counts bits and is computed in 64 bits so that an overflow can be seen. A width of
    // 134217727 still fits, while 134217728 gives 2^32 and is refused.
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
  // The fixed part is read in order: 4 bytes skipped, the source tag, 2 bytes skipped, three
  // 32-bit levels, the technique number and the parameter length, 24 bytes in all. The size check
  // above has to come first.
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
  // Takes ownership at once, so the early returns below free the parameters; the raw pointer stays
  // valid for use after the block has moved into the element.
  std::unique_ptr<ElementPrivate> owned{params};
  for (uint32_t& levels : params->levels) levels = in.U32();
  params->technique = in.U16();
  const uint16_t lenParams = in.U16();
  // The length counts 4-byte words and is widened before multiplying. The check must precede the
  // subspan call, which requires its range to lie within the request.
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
  // The element is returned even if its technique cannot be copied; its source tag is then left
  // unset.
  if (CopyTechnique(flo, *element, static_cast<uint8_t>(TechniqueGroup::Constrain), params->technique, technique))
    element->inputs[0].sourceTag = source;
  return element;
}

PEDef* MakeUnconstrain(FloDef& flo, uint16_t tag, const RawElement& raw) {
  const auto type = static_cast<uint16_t>(ElementType::Unconstrain);
  // The size must match exactly, because this request has no variable part; the last 2 bytes are
  // not read.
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
  // The context must exist before the state is allocated, since the state is stored in it and
  // owned by it from then on.
  if (!MakePETex(flo, element, false, false)) return false;
  auto* state = new (std::nothrow) ConstrainState{};
  if (!state) {
    FloError(flo, element, FloErrorCode::Alloc);
    return false;
  }
  ContextOf(element).state.reset(state);
  return true;
}

// The classes of the kernel tables: 0 unconstrained, 1 bit, 2 byte, 3 pair, 4 quad.
constexpr std::array<DataClass, 5> kClassOfIndex{DataClass::Unconstrained, DataClass::Bit, DataClass::Byte,
                                                 DataClass::Pair, DataClass::Quad};

int IndexOfClass(DataClass dataClass) {
  for (int i = 0; i < 5; ++i)
    if (kClassOfIndex[i] == dataClass) return i;
  return -1;
}

// Chooses a band's kernel and fills its record; a null kernel passes the band's strips on.
using KernelChooser = ConstrainKernel (*)(const BandFormat& source, const BandFormat& output, ConstrainBand& band,
                                          const ClipScaleParams* clip, int b);

// Constrain's output is never unconstrained; that row of the tables does nothing.
void DoNothing(const uint8_t*, uint8_t*, const ConstrainBand&, uint32_t) {}

// Picks the HARD-CLIP kernel for one pair of classes. The pair is fixed at compile time, so each
// instance holds only the branches valid for it, while the level counts are tested at run time.
// Null is returned only when source and output share a class and no value can change.
template <int kOut, int kSrc>
ConstrainKernel ChooseHardClip(const BandFormat& source, const BandFormat& output, ConstrainBand& band,
                               const ClipScaleParams*, int) {
  constexpr DataClass kOutput = kClassOfIndex[kOut], kSource = kClassOfIndex[kSrc];
  band.max = TopLevel(output);
  if constexpr (kOutput == DataClass::Unconstrained) {
    return DoNothing;
  } else if constexpr (kOutput == DataClass::Bit) {
    // With one level, 0 is the only legal value, so the line is cleared without regard to what the
    // source bits hold.
    if (output.levels <= 1 || (kSource == DataClass::Bit && source.levels <= 1)) return ClearLine;
    if constexpr (kSource == DataClass::Bit)
      return CopyBits;
    else
      return ClipToBits<kSource>;
  } else if constexpr (kSource == DataClass::Unconstrained) {
    return ClipFloats<kOutput>;
  } else if constexpr (kSource == DataClass::Bit) {
    if (output.levels <= 1) return ZeroValues<kOutput>;
    // Clipping does not scale: a 1 bit becomes level 1 and not the top level of the output.
    band.value0 = 0;
    band.value1 = 1;
    return BitsToLevels<kOutput>;
  } else if constexpr (kSrc == kOut) {
    return ClipKeepsEveryValue(source, output) ? nullptr : ClipLevels<kSource, kOutput>;
  } else if constexpr (kSrc < kOut) {
    return WidenLevels<kSource, kOutput>;
  } else {
    return ClipLevels<kSource, kOutput>;
  }
}

template <int kOut, int kSrc>
ConstrainKernel ChooseClipScale(const BandFormat& source, const BandFormat& output, ConstrainBand& band,
                                const ClipScaleParams* clip, int b) {
  constexpr DataClass kOutput = kClassOfIndex[kOut], kSource = kClassOfIndex[kSrc];
  if constexpr (kOutput == DataClass::Unconstrained) {
    return DoNothing;
  } else {
    band.max = TopLevel(output);
    // Must run before the tests below, which read the kind, value0 and invertBits that it sets.
    // The clip pointer is dereferenced here, so this chooser may be called only with CLIP-SCALE
    // parameters.
    SetUpClipScale(band, *clip, b, kSource, kOutput);
    if constexpr (kOutput == DataClass::Bit) {
      // Floats have no levels; a constrained source of one level is all zeros.
      if (output.levels <= 1 || (kSource != DataClass::Unconstrained && source.levels <= 1)) return ClearLine;
      if (band.kind == ConstrainKind::ConstantBits) return band.value0 ? SetLine : ClearLine;
      if constexpr (kSource == DataClass::Bit)
        return band.invertBits ? CopyInvertedBits : CopyBits;
      else
        return ThresholdBits<kSource>;
    } else if constexpr (kSource == DataClass::Bit) {
      return BitsToLevels<kOutput>;
    } else if constexpr (kSource == DataClass::Unconstrained) {
      return FloatLineKernel<kOutput>;
    } else {
      return FixedLineKernel<kSource, kOutput>;
    }
  }
}

// Expands the 25 cells in order, so cell 8 has output index 8 / 5 = 1 and source index 8 % 5 = 3,
// bit output from pair data. InitializeConstrain computes the same index, and the two formulas
// must change together.
template <template <int, int> class Chooser, size_t... kCells>
constexpr std::array<KernelChooser, 25> ChooserTable(std::index_sequence<kCells...>) {
  return {Chooser<kCells / 5, kCells % 5>::kChoose...};
}
// A function template cannot be passed as a template template argument, so each chooser is wrapped
// in a class template that exposes its address.
template <int kOut, int kSrc>
struct HardClipCell {
  static constexpr KernelChooser kChoose = ChooseHardClip<kOut, kSrc>;
};
template <int kOut, int kSrc>
struct ClipScaleCell {
  static constexpr KernelChooser kChoose = ChooseClipScale<kOut, kSrc>;
};

// One table of choosers per technique, by output class index × 5 + source class index.
constexpr auto kHardClipChoosers = ChooserTable<HardClipCell>(std::make_index_sequence<25>{});
constexpr auto kClipScaleChoosers = ChooserTable<ClipScaleCell>(std::make_index_sequence<25>{});

// Unconstrain's kernels by class index; floats are not unconstrained again.
constexpr std::array<ConstrainKernel, 5> kToFloats{nullptr, ToFloats<DataClass::Bit>, ToFloats<DataClass::Byte>,
                                                   ToFloats<DataClass::Pair>, ToFloats<DataClass::Quad>};

// A bit band of one level has only the value 0, whatever its bits hold.
void ZeroFloats(const uint8_t*, uint8_t* out, const ConstrainBand&, uint32_t width) {
  for (uint32_t x = 0; x < width; ++x) FloatLine::Set(out, x, 0.0f);
}

ConstrainKernel UnconstrainKernelFor(const BandFormat& source) {
  if (source.dataClass == DataClass::Bit && source.levels <= 1) return ZeroFloats;
  const int index = IndexOfClass(source.dataClass);
  return index < 0 ? nullptr : kToFloats[static_cast<size_t>(index)];
}

// Chooses the kernels afresh at every execution, from the formats and parameters of this one.
bool InitializeConstrain(FloDef& flo, PEDef& element) {
  auto& state = static_cast<ConstrainState&>(*ContextOf(element).state);
  // Non-null only for CLIP-SCALE, which makes this pointer also the switch between the two chooser
  // tables. miAnalyzeConstrain admits just two techniques, so null stands for HARD-CLIP.
  const auto* clip = element.technique && element.technique->number == kClipScale
                         ? static_cast<const ClipScaleParams*>(element.techniqueBlock.get())
                         : nullptr;
  // A failure here does not stop the kernels from being chosen; it is reported by the return value
  // at the end.
  const bool ready = InitReceptors(flo, element, 0, 1) && InitEmitter(flo, element, 0, -1);
  for (int b = 0; b < element.bandCount; ++b) {
    const BandFormat& source = element.inputs[0].format[b];
    const BandFormat& output = element.format[b];
    ConstrainBand& band = state.band[b];
    band = ConstrainBand{};
    const int in = IndexOfClass(source.dataClass), out = IndexOfClass(output.dataClass);
    if (in < 0 || out < 0) {
      FloError(flo, element, FloErrorCode::Implementation);
      return false;
    }
    const auto& choosers = clip ? kClipScaleChoosers : kHardClipChoosers;
    band.kernel = choosers[static_cast<size_t>(out * 5 + in)](source, output, band, clip, b);
  }
  return ready;
}

bool ActivateConstrain(FloDef& flo, PEDef& element) {
  auto& state = static_cast<ConstrainState&>(*ContextOf(element).state);
  PETex& context = ContextOf(element);
  // Each band advances on its own and keeps its position in the current counters, so a later
  // activation resumes at the line where this one stopped.
  for (int b = 0; b < element.bandCount && !flo.Failed(); ++b) {
    BandRec& source = context.receptors[0].band[b];
    BandRec& output = context.emitter[b];
    // A band whose bit is missing from the emitter mask is skipped before any of its source lines
    // are fetched.
    if (!(context.emitterMask & output.Bit())) continue;
    const ConstrainBand& band = state.band[b];
    if (!band.kernel) {
      if (!PassStrips(flo, context, source, output)) return false;
      continue;
    }
    const uint32_t width = source.format->width;
    while (!flo.Failed()) {
      // A null source or output line ends the work on this band but is not treated as an error
      // here. Both lines are obtained before either counter moves, so source and output stay in
      // step and no source line is skipped when output is unavailable.
      const uint8_t* in = GetSourceLine(flo, context, source, 1, true);
      if (!in) break;
      uint8_t* out = GetOutputLine(flo, context, output, true);
      if (!out) {
        break;
      }
      // The line's padding is 0, whatever the strip held before.
      std::memset(out, 0, output.pitch);
      band.kernel(in, out, band, width);
      ++source.current;
      ++output.current;
    }
    // Consumed source lines are released after the loop, on every way out of it. The output is
    // flushed here only once the band's last line has been written.
    ReleaseSourceLines(flo, context, source);
    if (output.current == output.format->height) FlushOutput(flo, context, output);
  }
  return true;
}

void ResetConstrain(FloDef& flo, PEDef& element) { ResetReceptorsAndEmitter(flo, element); }

bool miAnalyzeConstrain(FloDef& flo, PEDef& element) {
  // The chooser tables cover only these two techniques. Any other number would fall into the
  // HARD-CLIP table at initialization, so it is refused before the execution steps are installed.
  if (!element.technique || (element.technique->number != kClipScale && element.technique->number != kHardClip)) {
    FloError(flo, element, FloErrorCode::Implementation);
    return false;
  }
  element.execution = {CreateConstrain, InitializeConstrain, ActivateConstrain, nullptr, ResetConstrain, nullptr};
  return true;
}

// Unconstrain: the same execution state, a kernel a band that makes every value a float.
bool CreateUnconstrain(FloDef& flo, PEDef& element) { return CreateConstrain(flo, element); }

// The receptors and emitter are readied, and the kernels chosen by the source classes whatever that
// gave.
bool InitializeUnconstrain(FloDef& flo, PEDef& element) {
  auto& state = static_cast<ConstrainState&>(*ContextOf(element).state);
  const bool ready = InitReceptors(flo, element, 0, 1) && InitEmitter(flo, element, 0, -1);
  for (int b = 0; b < element.bandCount; ++b) {
    ConstrainBand& band = state.band[b];
    band = ConstrainBand{};
    band.kind = ConstrainKind::Unconstrain;
    band.kernel = UnconstrainKernelFor(element.inputs[0].format[b]);
    if (!band.kernel) {
      FloError(flo, element, FloErrorCode::Implementation);
      return false;
    }
  }
  return ready;
}

// The shared loop reads only the kernels and formats, so it serves floats as well; its
// pass-through branch is not meant for this element, whose Initialize step rejects a null kernel.
bool ActivateUnconstrain(FloDef& flo, PEDef& element) { return ActivateConstrain(flo, element); }
void ResetUnconstrain(FloDef& flo, PEDef& element) { ResetReceptorsAndEmitter(flo, element); }

bool miAnalyzeUnconstrain(FloDef&, PEDef& element) {
  element.execution = {CreateUnconstrain, InitializeUnconstrain, ActivateUnconstrain,
                       nullptr,           ResetUnconstrain,      nullptr};
  return true;
}

}  // namespace

// The only function here with external linkage. It has to run before requests of these two types
// are looked up in the element table, as everything else is reached through the entries it stores.
void AddConstrainElements() {
  elementTable[static_cast<uint16_t>(ElementType::Constrain)] = {MakeConstrain, miAnalyzeConstrain};
  elementTable[static_cast<uint16_t>(ElementType::Unconstrain)] = {MakeUnconstrain, miAnalyzeUnconstrain};
}

}  // namespace xserver::xie
