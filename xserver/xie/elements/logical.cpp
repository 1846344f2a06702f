// Logical: the bits of each pixel of source 1 combined with a constant per band or with source 2
// by one of the sixteen bitwise functions, on the bands of the band mask and inside the domain.
// Results cover the whole stored pixel, so they may lie above the band's levels.
#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "xserver/xie/elements/element_support.h"
#include "xserver/xie/elements/element_table.h"
#include "xserver/xie/elements/pixelwise.h"
#include "xserver/xie/flo/bit_runs.h"
#include "xserver/xie/flo/process_domain.h"

namespace xserver::xie {
namespace {

constexpr uint8_t kLastLogicalOp = 15;
constexpr uint8_t kNoop = 5;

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

// The four kernel families, each a row of sixteen by operator. Word kernels combine whole 32-bit
// words, ceil(bitCount / 32) of them; range kernels change bits firstBit ... firstBit + bitCount - 1
// of an output line that already holds source 1, and leave every other bit as it is.
using MonadicWordKernel = void (*)(uint8_t* output, const uint8_t* source1, uint32_t constantWord, uint32_t bitCount);
using DyadicWordKernel = void (*)(uint8_t* output, const uint8_t* source1, const uint8_t* source2, uint32_t bitCount);
using MonadicRangeKernel = void (*)(uint8_t* output, uint32_t constantWord, uint32_t bitCount, uint32_t firstBit);
using DyadicRangeKernel = void (*)(uint8_t* output, const uint8_t* source2, uint32_t bitCount, uint32_t firstBit);
// Restores source 1's bits from `bodyCount` on, `tailCount` of them.
using TailCopy = void (*)(uint8_t* output, const uint8_t* source1, uint32_t tailCount, uint32_t bodyCount);

inline uint32_t LoadWord(const uint8_t* at) {
  uint32_t word;
  std::memcpy(&word, at, 4);
  return word;
}
inline void StoreWord(uint8_t* at, uint32_t word) { std::memcpy(at, &word, 4); }

template <uint8_t kOp>
void MonadicWord(uint8_t* out, const uint8_t* in1, uint32_t constantWord, uint32_t bitCount) {
  const size_t words = (size_t{bitCount} + 31) / 32;
  size_t i = 0;
  for (; i + 4 <= words; i += 4) {
    const uint8_t* from = in1 + i * 4;
    uint8_t* to = out + i * 4;
    const uint32_t s0 = LoadWord(from), s1 = LoadWord(from + 4), s2 = LoadWord(from + 8), s3 = LoadWord(from + 12);
    StoreWord(to, LogicalResult(kOp, constantWord, s0));
    StoreWord(to + 4, LogicalResult(kOp, constantWord, s1));
    StoreWord(to + 8, LogicalResult(kOp, constantWord, s2));
    StoreWord(to + 12, LogicalResult(kOp, constantWord, s3));
  }
  for (; i < words; ++i) StoreWord(out + i * 4, LogicalResult(kOp, constantWord, LoadWord(in1 + i * 4)));
}

template <uint8_t kOp>
void DyadicWord(uint8_t* out, const uint8_t* in1, const uint8_t* in2, uint32_t bitCount) {
  const size_t words = (size_t{bitCount} + 31) / 32;
  size_t i = 0;
  for (; i + 4 <= words; i += 4) {
    const size_t at = i * 4;
    const uint32_t s0 = LoadWord(in1 + at), s1 = LoadWord(in1 + at + 4), s2 = LoadWord(in1 + at + 8),
                   s3 = LoadWord(in1 + at + 12);
    const uint32_t t0 = LoadWord(in2 + at), t1 = LoadWord(in2 + at + 4), t2 = LoadWord(in2 + at + 8),
                   t3 = LoadWord(in2 + at + 12);
    StoreWord(out + at, LogicalResult(kOp, t0, s0));
    StoreWord(out + at + 4, LogicalResult(kOp, t1, s1));
    StoreWord(out + at + 8, LogicalResult(kOp, t2, s2));
    StoreWord(out + at + 12, LogicalResult(kOp, t3, s3));
  }
  for (; i < words; ++i) StoreWord(out + i * 4, LogicalResult(kOp, LoadWord(in2 + i * 4), LoadWord(in1 + i * 4)));
}

// Bits [first, end) of a line, most significant bit first within each byte (the bits of whole
// 32-bit words in their big-endian order): partial bytes at the ends are merged under a mask,
// whole words between them are combined whole. `t(k)` gives the operand byte k, `tw(k)` the
// operand word that starts at byte k.
template <uint8_t kOp, class Byte, class Word>
void CombineRange(uint8_t* out, uint64_t bit, uint64_t end, Byte t, Word tw) {
  const auto partial = [&] {
    const size_t k = bit / 8;
    const uint32_t lo = bit % 8;
    const uint32_t hi = static_cast<uint32_t>(std::min<uint64_t>(8, lo + (end - bit)));
    const auto mask = static_cast<uint8_t>((0xFFu >> lo) & ~(0xFFu >> hi));
    const auto r = static_cast<uint8_t>(LogicalResult(kOp, t(k), out[k]));
    out[k] = static_cast<uint8_t>((out[k] & ~mask) | (r & mask));
    bit += hi - lo;
  };
  while (bit < end && bit % 32 != 0) partial();
  for (; end - bit >= 32; bit += 32) {
    uint8_t* at = out + bit / 8;
    StoreWord(at, LogicalResult(kOp, tw(bit / 8), LoadWord(at)));
  }
  while (bit < end) partial();
}

template <uint8_t kOp>
void MonadicRange(uint8_t* out, uint32_t constantWord, uint32_t bitCount, uint32_t firstBit) {
  if constexpr (kOp == kNoop) return;
  uint8_t pattern[4];
  std::memcpy(pattern, &constantWord, 4);
  CombineRange<kOp>(
      out, firstBit, uint64_t{firstBit} + bitCount, [&](size_t k) { return uint32_t{pattern[k % 4]}; },
      [&](size_t) { return constantWord; });
}

template <uint8_t kOp>
void DyadicRange(uint8_t* out, const uint8_t* in2, uint32_t bitCount, uint32_t firstBit) {
  if constexpr (kOp == kNoop) return;
  CombineRange<kOp>(
      out, firstBit, uint64_t{firstBit} + bitCount, [&](size_t k) { return uint32_t{in2[k]}; },
      [&](size_t k) { return LoadWord(in2 + k); });
}

template <template <uint8_t> class Family, class Kernel, size_t... kOps>
constexpr std::array<Kernel, sizeof...(kOps)> Row(std::index_sequence<kOps...>) {
  return {Family<static_cast<uint8_t>(kOps)>::kKernel...};
}

template <uint8_t kOp>
struct MonadicWords {
  static constexpr MonadicWordKernel kKernel = MonadicWord<kOp>;
};
template <uint8_t kOp>
struct DyadicWords {
  static constexpr DyadicWordKernel kKernel = DyadicWord<kOp>;
};
template <uint8_t kOp>
struct MonadicRanges {
  static constexpr MonadicRangeKernel kKernel = MonadicRange<kOp>;
};
template <uint8_t kOp>
struct DyadicRanges {
  static constexpr DyadicRangeKernel kKernel = DyadicRange<kOp>;
};

constexpr auto kOperators = std::make_index_sequence<kLastLogicalOp + 1>{};
constexpr auto kMonadicWordKernels = Row<MonadicWords, MonadicWordKernel>(kOperators);
constexpr auto kDyadicWordKernels = Row<DyadicWords, DyadicWordKernel>(kOperators);
constexpr auto kMonadicRangeKernels = Row<MonadicRanges, MonadicRangeKernel>(kOperators);
constexpr auto kDyadicRangeKernels = Row<DyadicRanges, DyadicRangeKernel>(kOperators);

void TailCopyBits(uint8_t* out, const uint8_t* in1, uint32_t tailCount, uint32_t bodyCount) {
  CopyBitRun(out, in1, tailCount, bodyCount);
}
void TailCopyBytes(uint8_t* out, const uint8_t* in1, uint32_t tailCount, uint32_t bodyCount) {
  std::memcpy(out + bodyCount / 8, in1 + bodyCount / 8, tailCount / 8);
}

union LogicalKernel {
  MonadicWordKernel monadicWord;
  DyadicWordKernel dyadicWord;
  MonadicRangeKernel monadicRange;
  DyadicRangeKernel dyadicRange;
};

struct LogicalBand {
  LogicalKernel kernel{};
  TailCopy tailCopy = nullptr;  // dyadic without a domain, where source 2 is the narrower
  uint32_t constantWord = 0;    // monadic
  uint32_t tailCount = 0;       // dyadic without a domain: bits
  uint32_t bodyCount = 0;
};

struct LogicalState : ElementState {
  std::array<LogicalBand, 3> band;
};

// The band constant, rounded into the levels, repeated over a word at the band's pixel size.
uint32_t LogicalConstantWord(uint32_t levels, long double constant) {
  if (levels <= 1) return 0;
  const uint32_t v = ConstantLevel(constant, levels);
  if (levels > 65536) return v;
  if (levels > 256) return v * 0x10001u;
  if (levels > 2) return v * 0x01010101u;
  return v == 1 ? ~0u : 0;
}

// Bits of a pixel: 1, 8, 16 or 32 by the levels.
uint32_t PixelBits(uint32_t levels) {
  if (levels <= 2) return 1;
  if (levels <= 256) return 8;
  if (levels <= 65536) return 16;
  return 32;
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
  if (!MakePETex(flo, element, true, false)) return false;
  auto* state = new (std::nothrow) LogicalState{};
  if (!state) {
    FloError(flo, element, FloErrorCode::Alloc);
    return false;
  }
  ContextOf(element).state.reset(state);
  return true;
}

bool ActivateLogicalMonadic(FloDef& flo, PEDef& element);
bool ActivateLogicalDyadic(FloDef& flo, PEDef& element);
bool ActivateLogicalMonadicDomain(FloDef& flo, PEDef& element);
bool ActivateLogicalDyadicDomain(FloDef& flo, PEDef& element);

bool InitializeLogical(FloDef& flo, PEDef& element) {
  PETex& context = ContextOf(element);
  auto& state = static_cast<LogicalState&>(*context.state);
  const auto& params = static_cast<const ArithmeticParams&>(*element.privateBlock);
  const bool dyadic = params.source2Tag != 0, domain = params.domainTag != 0;
  element.execution.activate = domain ? (dyadic ? ActivateLogicalDyadicDomain : ActivateLogicalMonadicDomain)
                                      : (dyadic ? ActivateLogicalDyadic : ActivateLogicalMonadic);
  const uint8_t bands = static_cast<uint8_t>((1u << element.bandCount) - 1);
  const uint8_t mask = params.bandMask & bands;
  for (int b = 0; b < element.bandCount; ++b) {
    LogicalBand& band = state.band[b];
    band = {};
    if (!(mask & (1u << b))) continue;
    const BandFormat& format = element.format[b];
    if (domain && dyadic)
      band.kernel.dyadicRange = kDyadicRangeKernels[params.op];
    else if (domain)
      band.kernel.monadicRange = kMonadicRangeKernels[params.op];
    else if (dyadic)
      band.kernel.dyadicWord = kDyadicWordKernels[params.op];
    else
      band.kernel.monadicWord = kMonadicWordKernels[params.op];
    if (!dyadic) band.constantWord = LogicalConstantWord(format.levels, params.constant[b]);
    if (dyadic && !domain) {
      const uint32_t width2 = element.inputs[1].format[b].width;
      const uint32_t bits = PixelBits(format.levels);
      if (width2 < format.width) {
        band.bodyCount = width2 * bits;
        band.tailCount = format.pitch - band.bodyCount;
        band.tailCopy = format.dataClass == DataClass::Bit ? TailCopyBits : TailCopyBytes;
      } else {
        band.bodyCount = format.pitch;
      }
    }
  }
  // With an empty mask every band is bypassed, and the output is source 1.
  if (!InitReceptor(flo, element, context.receptors[0], 0, 1, mask, bands & ~mask)) return false;
  if (mask && dyadic && !InitReceptor(flo, element, context.receptors[1], 0, 1, mask, 0)) return false;
  if (!InitProcessDomain(flo, element, params.domainTag, params.domainOffsetX, params.domainOffsetY, mask))
    return false;
  return !mask || InitEmitter(flo, element, 0, domain ? 0 : -1);
}

// The lines of one selected band: source 1, source 2 when there is one, and the output.
struct LogicalLines {
  BandRec& source1;
  BandRec* source2;
  BandRec& output;
};

// Runs the band's line loop until a flo error or a missing line; true when an output line was
// refused until a consumer has run. `line` does one line, and is false to stop the band.
template <class Line>
bool LogicalLoop(FloDef& flo, PETex& context, LogicalLines lines, Line line) {
  while (!flo.Failed()) {
    uint8_t* in1 = GetSourceLine(flo, context, lines.source1, 1, true);
    if (!in1) return false;
    uint8_t* in2 = nullptr;
    if (lines.source2 && !(in2 = GetSourceLine(flo, context, *lines.source2, 1, true))) return false;
    uint8_t* out = GetOutputLine(flo, context, lines.output, true);
    if (!out) return !flo.Failed();
    if (!line(out, in1, in2)) return false;
    ++lines.source1.current;
    if (lines.source2) ++lines.source2->current;
    ++lines.output.current;
  }
  return false;
}

// After a band's loop: the output ends with its height; a second source that ended before source 1
// leaves the rest of source 1 to pass straight on.
void EndLogicalBand(FloDef& flo, PETex& context, LogicalLines lines) {
  BandRec& source1 = lines.source1;
  BandRec* source2 = lines.source2;
  BandRec* domainPlane = DomainPlaneBand(context, lines.output);
  const auto ended = [](const BandRec& band) {
    return band.current >= band.format->height || (band.final && band.current >= band.endOfData);
  };
  if (source2 && ended(source1) && source1.final) {
    DisableSource(flo, context, *source2, true);
  } else if (source2 && ended(*source2) && !flo.Failed()) {
    BypassSource(flo, context, source1);
    for (BandRec* band : {source2, domainPlane})
      if (band && (band->receptor->live & band->Bit())) DisableSource(flo, context, *band, true);
  } else {
    ReleaseSourceLines(flo, context, source1);
    if (source2) ReleaseSourceLines(flo, context, *source2);
  }
  if (domainPlane) ReleaseSourceLines(flo, context, *domainPlane);
  if (lines.output.current == lines.output.format->height) FlushOutput(flo, context, lines.output);
}

// Runs `perBand` for each selected band; gives the element's "run again" answer.
template <class PerBand>
bool ForLogicalBands(FloDef& flo, PEDef& element, PerBand perBand) {
  PETex& context = ContextOf(element);
  const auto& params = static_cast<const ArithmeticParams&>(*element.privateBlock);
  const bool dyadic = params.source2Tag != 0;
  bool sourcesEnded = true;
  for (int b = 0; b < element.bandCount; ++b) {
    BandRec& output = context.emitter[b];
    if (!(params.bandMask & output.Bit()) || !(context.emitterMask & output.Bit())) continue;
    const LogicalLines lines{context.receptors[0].band[b], dyadic ? &context.receptors[1].band[b] : nullptr, output};
    perBand(context, lines, static_cast<const LogicalState&>(*context.state).band[b]);
    EndLogicalBand(flo, context, lines);
    if (!(lines.source1.final && lines.source1.strips.empty())) sourcesEnded = false;
  }
  if (sourcesEnded) ReleaseProcessDomain(flo, context);
  return true;
}

bool ActivateLogicalMonadic(FloDef& flo, PEDef& element) {
  return ForLogicalBands(flo, element, [&](PETex& context, LogicalLines lines, const LogicalBand& band) {
    const uint32_t bits = lines.source1.format->pitch;
    return LogicalLoop(flo, context, lines, [&](uint8_t* out, const uint8_t* in1, const uint8_t*) {
      band.kernel.monadicWord(out, in1, band.constantWord, bits);
      return true;
    });
  });
}

bool ActivateLogicalDyadic(FloDef& flo, PEDef& element) {
  return ForLogicalBands(flo, element, [&](PETex& context, LogicalLines lines, const LogicalBand& band) {
    return LogicalLoop(flo, context, lines, [&](uint8_t* out, const uint8_t* in1, const uint8_t* in2) {
      band.kernel.dyadicWord(out, in1, in2, band.bodyCount);
      if (band.tailCopy) band.tailCopy(out, in1, band.tailCount, band.bodyCount);
      return true;
    });
  });
}

// The domain loops: the output line starts as source 1, and the runs inside the domain (left of
// `limit`) are combined.
template <class Range>
bool LogicalDomainLine(FloDef& flo, PETex& context, const LogicalLines& lines, uint8_t* out, const uint8_t* in1,
                       uint32_t limit, Range range) {
  if (!DomainLineStart(flo, context, lines.output, true)) return false;
  if (out != in1) std::memcpy(out, in1, lines.output.pitch);
  const uint32_t bits = PixelBits(lines.output.format->levels);
  uint32_t x = 0;
  while (const int32_t run = DomainNextRun(flo, context, lines.output)) {
    if (run < 0) {
      x += static_cast<uint32_t>(-int64_t{run});
      continue;
    }
    const uint32_t end = std::min(x + static_cast<uint32_t>(run), limit);
    if (end > x) range((end - x) * bits, x * bits);
    if (x + static_cast<uint32_t>(run) >= limit) break;
    x += static_cast<uint32_t>(run);
  }
  return true;
}

bool ActivateLogicalMonadicDomain(FloDef& flo, PEDef& element) {
  return ForLogicalBands(flo, element, [&](PETex& context, LogicalLines lines, const LogicalBand& band) {
    const uint32_t width = lines.output.format->width;
    return LogicalLoop(flo, context, lines, [&](uint8_t* out, const uint8_t* in1, const uint8_t*) {
      return LogicalDomainLine(flo, context, lines, out, in1, width, [&](uint32_t count, uint32_t first) {
        band.kernel.monadicRange(out, band.constantWord, count, first);
      });
    });
  });
}

bool ActivateLogicalDyadicDomain(FloDef& flo, PEDef& element) {
  return ForLogicalBands(flo, element, [&](PETex& context, LogicalLines lines, const LogicalBand& band) {
    const uint32_t width = std::min(lines.output.format->width, lines.source2->format->width);
    return LogicalLoop(flo, context, lines, [&](uint8_t* out, const uint8_t* in1, const uint8_t* in2) {
      return LogicalDomainLine(flo, context, lines, out, in1, width, [&](uint32_t count, uint32_t first) {
        band.kernel.dyadicRange(out, in2, count, first);
      });
    });
  });
}

void ResetLogical(FloDef& flo, PEDef& element) { ResetReceptorsAndEmitter(flo, element); }

bool miAnalyzeLogical(FloDef&, PEDef& element) {
  element.execution = {CreateLogical, InitializeLogical, ActivateLogicalMonadic, nullptr, ResetLogical, nullptr};
  return true;
}

}  // namespace

void AddLogicalElement() {
  elementTable[static_cast<uint16_t>(ElementType::Logical)] = {MakeLogical, miAnalyzeLogical};
}

}  // namespace xserver::xie
