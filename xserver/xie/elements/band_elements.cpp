// BandSelect, BandCombine and BandExtract: one band taken out of a three-band image, three
// one-band images made into one of three bands, and one band computed as a weighted sum of three.
// Select and Combine hand whole strips from their inputs to their outputs and copy no pixels.
// Extract works in integers on constrained data: power-of-two weights are shifts, other weights
// tables of products with 6 fraction bits, and the sum is stored by one kernel template per
// output class; unconstrained data is summed in single precision.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "xserver/xie/elements/element_support.h"
#include "xserver/xie/elements/element_table.h"
#include "xserver/xie/elements/pixelwise.h"
#include "xserver/xie/flo/execution.h"
#include "xserver/xie/pixels/uncompressed.h"
#include "xserver/xie/protocol/photoflo_definition.h"

namespace xserver::xie {
namespace {

using base::ByteReader;

// Lengths of whole elements, padding included. Extract, for example, has 4 bytes of head, 2 of
// source tag, 2 of padding, 4 of levels, 4 of bias and 3 * 4 of coefficients, which makes 28.
constexpr size_t kBandCombineBytes = 12;
constexpr size_t kBandExtractBytes = 28;
constexpr size_t kBandSelectBytes = 8;
constexpr int kBands = 3;
// In these masks bit b stands for band b, so 0x7 covers the three bands.
constexpr uint8_t kFirstBand = 0x1;
constexpr uint8_t kAllBands = 0x7;
constexpr uint8_t kMostConstrainedDepth = 16;
// Products in the tables carry this many fraction bits.
constexpr int kFraction = 6;
constexpr int64_t kOne = int64_t{1} << kFraction;
// A sum that can reach this far, either way, cannot be held in the kernels' 32-bit sums.
constexpr double kSumBound = 33554432.0;  // 2^25

// Depends on the constrained classes standing next to each other in DataClass, from Bit to Quad.
bool Constrained(DataClass dataClass) { return dataClass >= DataClass::Bit && dataClass <= DataClass::Quad; }

struct BandSelectParams : ElementPrivate {
  uint8_t bandNumber = 0;
};

// The coefficients are in band order. levels is the number of levels of the output, and counts
// only for constrained data; unconstrained output has the source's format.
struct BandExtractParams : ElementPrivate {
  std::array<double, 3> coefficient{};
  double bias = 0;
  uint32_t levels = 0;
};

// Definitions.

void TakeSourceFormats(InputRec& input) {
  input.bandCount = input.source->bandCount;
  input.format = input.source->format;
}

// Extract reads one line from each band at a time, so the three must have equal width and height.
// Their levels and depths may differ, and the later steps treat each band by its own.
bool ThreeEqualBands(const InputRec& input) {
  if (input.bandCount != kBands) return false;
  for (int b = 0; b < kBands; ++b) {
    if (!input.format[b].Canonic()) return false;
    if (input.format[b].width != input.format[0].width || input.format[b].height != input.format[0].height)
      return false;
  }
  return true;
}

bool PrepBandSelect(FloDef& flo, PEDef& element) {
  const auto& params = static_cast<const BandSelectParams&>(*element.privateBlock);
  InputRec& input = element.inputs[0];
  TakeSourceFormats(input);
  bool fits = input.bandCount == kBands;
  // The bands need not have the same size, since just one of them goes on to the output.
  for (int b = 0; fits && b < kBands; ++b) fits = input.format[b].Canonic();
  if (!fits) {
    FloError(flo, element, FloErrorCode::Match);
    return false;
  }
  // Tested before the number is used as an index below: 3 or more is a value error.
  if (params.bandNumber >= kBands) {
    FloValueError(flo, element, params.bandNumber);
    return false;
  }
  element.bandCount = 1;
  element.format[0] = input.format[params.bandNumber];
  // The copied format still has the number of the band it came from, but the output has band 0
  // alone.
  element.format[0].band = 0;
  return true;
}

bool PrepBandCombine(FloDef& flo, PEDef& element) {
  bool fits = true;
  // Looks at the source directly, because the input's own format is not filled until the loop
  // runs. The first input decides for all three: they must all be unconstrained or all be
  // constrained.
  const bool unconstrained =
      static_cast<uint8_t>(element.inputs[0].source->format[0].dataClass) > static_cast<uint8_t>(DataClass::Quad);
  for (int i = 0; i < kBands; ++i) {
    InputRec& input = element.inputs[i];
    TakeSourceFormats(input);
    const DataClass dataClass = input.format[0].dataClass;
    // `fits` only ever turns from true to false, so a later good input cannot hide an earlier bad
    // one. The loop still visits the other inputs after a misfit.
    fits = fits && input.bandCount == 1 &&
           (unconstrained ? dataClass == DataClass::Unconstrained : Constrained(dataClass));
    element.format[i] = input.format[0];
    element.format[i].band = static_cast<uint8_t>(i);
    // The depth limit holds for constrained data alone; a 17-bit input does not combine.
    fits = fits && (unconstrained || element.format[i].depth <= kMostConstrainedDepth);
  }
  if (!fits) {
    FloError(flo, element, FloErrorCode::Match);
    return false;
  }
  element.bandCount = kBands;
  return true;
}

bool PrepBandExtract(FloDef& flo, PEDef& element) {
  const auto& params = static_cast<const BandExtractParams&>(*element.privateBlock);
  InputRec& input = element.inputs[0];
  TakeSourceFormats(input);
  if (!ThreeEqualBands(input)) {
    FloError(flo, element, FloErrorCode::Match);
    return false;
  }
  element.bandCount = 1;
  element.format[0] = input.format[0];
  if (Constrained(input.format[0].dataClass)) {
    // The output takes the size of band 0 but the levels of the request, so the rest of the format
    // has to be completed again for the new number of levels.
    element.format[0].levels = params.levels;
    if (!CompleteBandFormats(element.format.data(), 1)) {
      FloError(flo, element, FloErrorCode::Match);
      return false;
    }
  }
  return true;
}

constexpr DefinitionVector kBandSelectDefinition{PrepBandSelect, nullptr};
constexpr DefinitionVector kBandCombineDefinition{PrepBandCombine, nullptr};
constexpr DefinitionVector kBandExtractDefinition{PrepBandExtract, nullptr};

// Reads the common head of the three layouts: gives the first source phototag, or records FloLength.
bool CheckLength(FloDef& flo, uint16_t tag, const RawElement& raw, ElementType type, size_t bytes) {
  // The length must match exactly, because the makers then read at fixed places and do not test
  // for the end of the data.
  if (raw.bytes.size() == bytes) return true;
  FloErrorAt(flo, tag, static_cast<uint16_t>(type), FloErrorCode::Length);
  return false;
}

// A tag of 0 names no source. The first one found is reported and the rest are not looked at, so
// an element gets one error of this kind.
bool RequireSources(FloDef& flo, uint16_t tag, ElementType type, std::initializer_list<uint16_t> sources) {
  for (const uint16_t source : sources) {
    if (source != 0) continue;
    FloErrorAt(flo, tag, static_cast<uint16_t>(type), FloErrorCode::Source);
    return false;
  }
  return true;
}

PEDef* MakeBandSelect(FloDef& flo, uint16_t tag, const RawElement& raw) {
  // Length and source are checked before the element is made, so these early returns leave nothing
  // behind to free.
  if (!CheckLength(flo, tag, raw, ElementType::BandSelect, kBandSelectBytes)) return nullptr;
  ByteReader in = raw.Reader();
  in.Skip(4);
  const uint16_t source = in.U16();
  if (!RequireSources(flo, tag, ElementType::BandSelect, {source})) return nullptr;
  BandSelectParams* params = nullptr;
  PEDef* element =
      MakeElementWith(flo, tag, raw, static_cast<uint16_t>(ElementType::BandSelect), 1, kProcessElement, params);
  if (!element) return nullptr;
  // The reader still stands just after the source tag, so this is the seventh byte of the element.
  // params may be used only after the null check on the element.
  params->bandNumber = in.U8();
  element->definition = &kBandSelectDefinition;
  element->inputs[0].sourceTag = source;
  return element;
}

PEDef* MakeBandCombine(FloDef& flo, uint16_t tag, const RawElement& raw) {
  if (!CheckLength(flo, tag, raw, ElementType::BandCombine, kBandCombineBytes)) return nullptr;
  ByteReader in = raw.Reader();
  in.Skip(4);
  // A braced list is evaluated from left to right, so the three reads take the tags in band order.
  // As arguments of an ordinary call their order would not be fixed.
  const std::array<uint16_t, 3> sources{in.U16(), in.U16(), in.U16()};
  if (!RequireSources(flo, tag, ElementType::BandCombine, {sources[0], sources[1], sources[2]})) return nullptr;
  // Combine has no parameters besides its sources, so it is made without a private block and sets
  // the process flag itself.
  PEDef* element = MakePEDef(flo, tag, raw, kBands);
  if (!element) return nullptr;
  element->flags |= kProcessElement;
  element->definition = &kBandCombineDefinition;
  for (int i = 0; i < kBands; ++i) element->inputs[i].sourceTag = sources[i];
  return element;
}

PEDef* MakeBandExtract(FloDef& flo, uint16_t tag, const RawElement& raw) {
  if (!CheckLength(flo, tag, raw, ElementType::BandExtract, kBandExtractBytes)) return nullptr;
  ByteReader in = raw.Reader();
  in.Skip(4);
  const uint16_t source = in.U16();
  in.Skip(2);
  if (!RequireSources(flo, tag, ElementType::BandExtract, {source})) return nullptr;
  BandExtractParams* params = nullptr;
  PEDef* element =
      MakeElementWith(flo, tag, raw, static_cast<uint16_t>(ElementType::BandExtract), 1, kProcessElement, params);
  if (!element) return nullptr;
  // The reads follow the layout and must keep this order: levels at byte 8, bias at 12, and the
  // coefficients from 16.
  params->levels = in.U32();
  params->bias = static_cast<double>(DecodeXieFloat(in.U32()));
  for (double& coefficient : params->coefficient) coefficient = static_cast<double>(DecodeXieFloat(in.U32()));
  element->definition = &kBandExtractDefinition;
  element->inputs[0].sourceTag = source;
  return element;
}

bool InitializeBandSelect(FloDef& flo, PEDef& element) {
  const auto& params = static_cast<const BandSelectParams&>(*element.privateBlock);
  PETex& context = ContextOf(element);
  // Band 0 reaches the output through the framework's bypass, without the element.
  if (params.bandNumber == 0) return InitReceptor(flo, element, context.receptors[0], 0, 1, 0, kFirstBand);
  // The last two arguments are the mask of bands that the element reads and the mask of those that
  // bypass it. Band 2, for example, gives 0x4 and 0, and the emitter is needed because the element
  // passes the strips on itself.
  return InitReceptor(flo, element, context.receptors[0], 0, 1, static_cast<uint8_t>(1u << params.bandNumber), 0) &&
         InitEmitter(flo, element, 0, -1);
}

bool ActivateBandSelect(FloDef& flo, PEDef& element) {
  const auto& params = static_cast<const BandSelectParams&>(*element.privateBlock);
  PETex& context = ContextOf(element);
  PassStrips(flo, context, context.receptors[0].band[params.bandNumber], context.emitter[0]);
  return false;
}

bool InitializeBandCombine(FloDef& flo, PEDef& element) {
  return InitReceptors(flo, element, 0, 1) && InitEmitter(flo, element, 0, -1);
}

// Band 0 of input i becomes band i of the output. The inputs are served in turn, and the first one
// for which PassStrips gives false ends the round.
bool ActivateBandCombine(FloDef& flo, PEDef& element) {
  PETex& context = ContextOf(element);
  for (int i = 0; i < kBands; ++i)
    if (!PassStrips(flo, context, context.receptors[i].band[0], context.emitter[i])) break;
  return false;
}

// Select and Combine keep nothing between activations except what the context holds, so there is
// no state to make here.
bool CreateBandElement(FloDef& flo, PEDef& element) { return MakePETex(flo, element, false, false); }

// BandExtract.

enum class Contribution : uint8_t { Silent, Shift, Table };

// How one source band enters the sum. Silent adds nothing, Shift uses `shift` alone, and Table
// uses `table` with `mask`, where the table has mask + 1 entries.
struct ExtractBand {
  Contribution kind = Contribution::Silent;
  uint32_t shift = 0;
  uint32_t mask = 0;
  std::vector<int32_t> table;
};

// Constrained data takes one of two ways: `direct` makes the output line in one pass, or the `add`
// functions collect into `sums` and `store` writes them out. Unconstrained data uses just the
// float members. InitializeBandExtract sets all this anew from the formats of the execution.
struct BandExtractState : ElementState {
  std::array<ExtractBand, 3> band;
  std::vector<int64_t> sums;
  int64_t bias = 0;
  int64_t max = 0;
  bool clamp = false;
  bool scaled = true;  // sums carry the fraction bits: not every weight is a plain shift
  float floatBias = 0;
  std::array<float, 3> floatCoefficient{};
  uint8_t active = 0;  // source bands read
  void (*add[3])(const ExtractBand&, const uint8_t*, std::vector<int64_t>&) = {};
  void (*store)(const BandExtractState&, uint8_t*) = nullptr;
  // An output line straight from the three source lines, without the sums.
  void (*direct)(const BandExtractState&, const std::array<const uint8_t*, 3>&, uint8_t*, uint32_t width) = nullptr;
  std::array<uint32_t, 3> laneMask{};  // the four-pixel kernel: each band's value bits in every byte
  bool unconstrained = false;
};

template <DataClass kSource>
void AddBand(const ExtractBand& band, const uint8_t* line, std::vector<int64_t>& sums) {
  // The width is the size of the sums, so these must have been sized for the output line
  // beforehand.
  const auto width = static_cast<uint32_t>(sums.size());
  if (band.kind == Contribution::Shift) {
    // The value is widened before the shift, so that a 16-bit value with a large shift does not
    // lose its top bits.
    for (uint32_t x = 0; x < width; ++x) sums[x] += int64_t{CanonicalLine<kSource>::Get(line, x)} << band.shift;
    return;
  }
  for (uint32_t x = 0; x < width; ++x) sums[x] += band.table[CanonicalLine<kSource>::Get(line, x) & band.mask];
}

template <DataClass kOutput>
void StoreSums(const BandExtractState& state, uint8_t* out) {
  const auto width = static_cast<uint32_t>(state.sums.size());
  for (uint32_t x = 0; x < width; ++x) {
    const int64_t sum = state.sums[x];
    if constexpr (kOutput == DataClass::Bit) {
      // Any sum above 0 sets the bit, so with 6 fraction bits even 1/64 counts as 1.
      CanonicalLine<kOutput>::Set(out, x, sum > 0);
    } else {
      int64_t v = 0;
      // With fraction bits and 256 levels, a sum of -1 becomes 0, 6400 becomes 100, and 16384,
      // which is 256 * 64, is the first held at 255. Without clamping the range computed from the
      // weights already lies within the levels, so the shift alone is enough.
      if (!state.scaled)
        v = state.clamp ? std::clamp<int64_t>(sum, 0, state.max) : sum;
      else if (!state.clamp)
        v = sum >> kFraction;
      else
        v = sum < 0 ? 0 : sum < (state.max + 1) * kOne ? sum >> kFraction : state.max;
      CanonicalLine<kOutput>::Set(out, x, static_cast<uint32_t>(v));
    }
  }
}

// Chosen for each band by itself, since the sums accept bands of different classes: a bit band and
// a byte band can add to the same line.
auto AdderFor(DataClass dataClass) -> void (*)(const ExtractBand&, const uint8_t*, std::vector<int64_t>&) {
  switch (dataClass) {
    case DataClass::Bit:
      return AddBand<DataClass::Bit>;
    case DataClass::Byte:
      return AddBand<DataClass::Byte>;
    case DataClass::Pair:
      return AddBand<DataClass::Pair>;
    default:
      return nullptr;  // three-band data has no deeper bands
  }
}

// Has the bit output that the direct kernels lack, so every constrained class can be stored this
// way.
auto StoreFor(DataClass dataClass) -> void (*)(const BandExtractState&, uint8_t*) {
  switch (dataClass) {
    case DataClass::Bit:
      return StoreSums<DataClass::Bit>;
    case DataClass::Byte:
      return StoreSums<DataClass::Byte>;
    case DataClass::Pair:
      return StoreSums<DataClass::Pair>;
    case DataClass::Quad:
      return StoreSums<DataClass::Quad>;
    default:
      return nullptr;
  }
}

// The direct kernels: per pixel the bias and each band's shifted value (shift only), or each band's
// table entry with 6 fraction bits, clamped where the sum can leave the levels.
template <DataClass kSource, DataClass kOutput, bool kShiftOnly>
void DirectLine(const BandExtractState& state, const std::array<const uint8_t*, 3>& lines, uint8_t* out,
                uint32_t width) {
  const std::array<ExtractBand, 3>& b = state.band;
  for (uint32_t x = 0; x < width; ++x) {
    // The bias was prepared in the same unit as the bands' contributions: whole levels for shifts,
    // 1/64 of a level for tables. Mixing the two would be wrong by a factor of 64.
    int64_t v = state.bias;
    for (int i = 0; i < kBands; ++i) {
      const uint32_t s = CanonicalLine<kSource>::Get(lines[i], x);
      if constexpr (kShiftOnly)
        v += int64_t{s} << b[i].shift;
      else
        v += b[i].table[s & b[i].mask];
    }
    if constexpr (kShiftOnly) {
      if (state.clamp) v = std::clamp<int64_t>(v, 0, state.max);
    } else if (!state.clamp) {
      v >>= kFraction;
    } else {
      // A negative sum is caught before the shift, which would round it down to -1 or less. The
      // upper test compares with levels * 64, so a sum of 255 and 63/64 still gives 255 by the
      // shift.
      v = v < 0 ? 0 : v < (state.max + 1) * kOne ? v >> kFraction : state.max;
    }
    CanonicalLine<kOutput>::Set(out, x, static_cast<uint32_t>(v));
  }
}

// Bytes to bytes by shifts alone where no sum leaves its byte: four pixels a 32-bit word.
void DirectBytesFourAtATime(const BandExtractState& state, const std::array<const uint8_t*, 3>& lines, uint8_t* out,
                            uint32_t width) {
  // Copies the bias into each of the four bytes: 5 becomes 0x05050505. It must be from 0 to 255,
  // which the conditions for choosing this kernel ensure.
  const auto bias = static_cast<uint32_t>(state.bias) * 0x01010101u;
  // Whole words are read and written to the end, so the lines need room for the width rounded up
  // to a multiple of 4: 5 pixels touch 8 bytes.
  for (uint32_t x = 0; x < width; x += 4) {
    uint32_t v = bias;
    for (int i = 0; i < kBands; ++i) {
      uint32_t word;
      // Copying instead of casting the pointer makes no demand on the alignment of the lines.
      std::memcpy(&word, lines[i] + x, 4);
      // The mask drops the bits above each band's depth, so that the shift cannot push them into
      // the neighbouring pixel.
      v += (word & state.laneMask[i]) << state.band[i].shift;
    }
    std::memcpy(out + x, &v, 4);
  }
}

using DirectKernel = void (*)(const BandExtractState&, const std::array<const uint8_t*, 3>&, uint8_t*, uint32_t);

// Null for bit output and for unconstrained data. This does not depend on kShiftOnly, so the
// caller can ask whether a direct kernel exists before it knows which form it will use.
template <DataClass kSource, bool kShiftOnly>
DirectKernel DirectForOutput(DataClass output) {
  switch (output) {
    case DataClass::Byte:
      return DirectLine<kSource, DataClass::Byte, kShiftOnly>;
    case DataClass::Pair:
      return DirectLine<kSource, DataClass::Pair, kShiftOnly>;
    case DataClass::Quad:
      return DirectLine<kSource, DataClass::Quad, kShiftOnly>;
    default:
      return nullptr;
  }
}

// Byte and pair sources to byte, pair and quad outputs; none for bit data.
DirectKernel DirectFor(DataClass source, DataClass output, bool shiftOnly) {
  if (source == DataClass::Byte)
    return shiftOnly ? DirectForOutput<DataClass::Byte, true>(output) : DirectForOutput<DataClass::Byte, false>(output);
  if (source == DataClass::Pair)
    return shiftOnly ? DirectForOutput<DataClass::Pair, true>(output) : DirectForOutput<DataClass::Pair, false>(output);
  return nullptr;
}

bool PowerOfTwoWeight(double c, uint32_t& log2) {
  if (!(c >= 1) || c > double{1u << 30} || c != std::floor(c)) return false;
  const auto whole = static_cast<uint32_t>(c);
  if ((whole & (whole - 1)) != 0) return false;
  log2 = static_cast<uint32_t>(std::countr_zero(whole));
  return true;
}

// Makes an empty state only; the tables and kernels depend on the formats and are chosen in the
// initialize step.
bool CreateBandExtract(FloDef& flo, PEDef& element) {
  if (!MakePETex(flo, element, false, true)) return false;
  auto* state = new (std::nothrow) BandExtractState{};
  if (!state) {
    FloError(flo, element, FloErrorCode::Alloc);
    return false;
  }
  ContextOf(element).state.reset(state);
  return true;
}

// Chooses shifts, tables and kernels from this execution's formats. The two integer forms give
// the results of the sums as specified: exact with shifts only, else truncated to 1/64 per band.
bool InitializeConstrainedExtract(FloDef& flo, PEDef& element, BandExtractState& state) {
  const auto& params = static_cast<const BandExtractParams&>(*element.privateBlock);
  const InputRec& input = element.inputs[0];
  const BandFormat& output = element.format[0];
  // The lowest and highest sum that the levels allow. Positive weights raise hi and negative ones
  // lower lo: with bias 10, 256 levels and weights 1, -1 and 0, the range is -245 to 265.
  double lo = params.bias, hi = params.bias;
  std::array<bool, 3> shiftBand{}, silentBand{};
  std::array<uint32_t, 3> log2{};
  for (int b = 0; b < kBands; ++b) {
    const double levels = input.format[b].levels;
    const double c = params.coefficient[b];
    if (c >= 0)
      hi += (levels - 1) * c;
    else
      lo += (levels - 1) * c;
    // The shift is considered only for bands of three levels or more; a two-level band goes
    // through a table.
    shiftBand[b] = input.format[b].levels >= 3 && PowerOfTwoWeight(c, log2[b]);
    // A band with a single level holds just 0, so it adds nothing whatever its weight is.
    silentBand[b] = input.format[b].levels < 2 || c == 0;
  }
  // The error carries the offending sum as 32 bits, so it is first brought into the range of
  // int32_t; a negative one goes out as its bit pattern.
  const auto bound = [](double v) {
    return static_cast<uint32_t>(
        SaturatingInteger(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
  };
  // With 6 fraction bits, 2^25 becomes 2^31, the first value past the largest int32_t. The tests
  // come before any table is built.
  if (hi >= kSumBound) {
    FloValueError(flo, element, bound(hi));
    return false;
  }
  if (lo <= -kSumBound) {
    FloValueError(flo, element, bound(lo));
    return false;
  }
  const DataClass sourceClass = input.format[0].dataClass;
  // The direct kernels read all three bands with a single source class, so a mixture has to go
  // through the sums.
  bool sameClass = true;
  for (int b = 1; b < kBands; ++b) sameClass = sameClass && input.format[b].dataClass == sourceClass;
  const bool direct = sameClass && DirectFor(sourceClass, output.dataClass, false);
  state.clamp = !(lo >= 0) || !(hi < output.levels);  // a weight that is not a number clamps too
  state.max = int64_t{output.levels} - 1;
  // Fraction bits can be left out only when a direct kernel exists and all three bands are shifts;
  // the sums always carry them.
  state.scaled = !(direct && shiftBand[0] && shiftBand[1] && shiftBand[2]);
  // Put in the same unit as the contributions: a bias of 2.5 becomes 160 when the sums are scaled.
  state.bias = SaturatingInteger(static_cast<long double>(params.bias) * (state.scaled ? kOne : 1),
                                 std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
  state.store = direct ? nullptr : StoreFor(output.dataClass);
  state.direct = direct ? DirectFor(sourceClass, output.dataClass, !state.scaled) : nullptr;
  state.active = direct ? kAllBands : 0;
  for (int b = 0; b < kBands; ++b) {
    ExtractBand& band = state.band[b];
    // Clears what an earlier initialization may have left, so that a band that is silent this time
    // does not keep an old table or adder.
    band = ExtractBand{};
    state.add[b] = nullptr;
    if (direct && !state.scaled) {  // every band a shift
      band.kind = Contribution::Shift;
      band.shift = log2[b];
      continue;
    }
    // The direct table kernel reads a table for every band, the accumulation only the bands that add.
    if (!direct && silentBand[b]) continue;
    if (!direct && shiftBand[b]) {
      band.kind = Contribution::Shift;
      // Raised by the fraction bits to match the table entries of the other bands: for weight 4
      // the shift is 2 + 6, so value 3 adds 768, which is 12 * 64.
      band.shift = log2[b] + kFraction;
    } else {
      band.kind = Contribution::Table;
      // The table covers each value that the depth can express, not just the levels. With 200
      // levels in 8 bits there are 256 entries, and those from 200 on stay 0.
      const uint32_t entries = uint32_t{1} << input.format[b].depth;
      band.mask = entries - 1;
      try {
        band.table.assign(entries, 0);
      } catch (const std::bad_alloc&) {
        FloError(flo, element, FloErrorCode::Alloc);
        return false;
      }
      // Each entry is the value times its weight in 1/64: value 3 with weight 0.5 gives 96, which
      // is 1.5.
      for (uint32_t v = 0; v < entries && v < input.format[b].levels; ++v)
        band.table[v] = static_cast<int32_t>(
            SaturatingInteger(static_cast<long double>(v) * kOne * params.coefficient[b],
                              std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    }
    if (direct) continue;
    state.add[b] = AdderFor(input.format[b].dataClass);
    if (!state.add[b]) {
      FloError(flo, element, FloErrorCode::Implementation);
      return false;
    }
    // Only bands marked here are read from the source, so silent ones cost no lines.
    state.active |= static_cast<uint8_t>(1u << b);
  }
  // Shifts alone from bytes to bytes, unclamped, go four pixels at a time where no byte's sum,
  // even of values above their levels, can reach the next byte.
  if (state.direct && !state.scaled && !state.clamp && sourceClass == DataClass::Byte &&
      output.dataClass == DataClass::Byte && state.bias >= 0) {
    // The largest sum a byte could reach, counted with all value bits set. Depths 3, 3 and 2 with
    // weights 32, 4 and 1 and no bias give 224 + 28 + 3 = 255, which still fits.
    uint64_t most = static_cast<uint64_t>(state.bias);
    for (int b = 0; b < kBands; ++b) {
      const uint32_t valueBits = (1u << input.format[b].depth) - 1;
      state.laneMask[b] = valueBits * 0x01010101u;
      most += uint64_t{valueBits} << state.band[b].shift;
    }
    // From 256 on, a carry would change the next pixel in the word, so such data stays with the
    // kernel that works pixel by pixel.
    if (most < 256) state.direct = DirectBytesFourAtATime;
  }
  if (!state.direct && !state.store) {
    FloError(flo, element, FloErrorCode::Implementation);
    return false;
  }
  return true;
}

bool InitializeBandExtract(FloDef& flo, PEDef& element) {
  const auto& params = static_cast<const BandExtractParams&>(*element.privateBlock);
  PETex& context = ContextOf(element);
  auto& state = static_cast<BandExtractState&>(*context.state);
  state.unconstrained = element.inputs[0].format[0].dataClass == DataClass::Unconstrained;
  if (state.unconstrained) {
    // The float loop uses all three bands without asking about their weights, so each must be
    // read, even one with weight 0.
    state.active = kAllBands;
    state.floatBias = static_cast<float>(params.bias);
    for (int b = 0; b < kBands; ++b) state.floatCoefficient[b] = static_cast<float>(params.coefficient[b]);
  } else if (!InitializeConstrainedExtract(flo, element, state)) {
    return false;
  }
  try {
    // Sized from this execution's output width, which AddBand and StoreSums take as the length of
    // the line.
    state.sums.assign(element.format[0].width, 0);
  } catch (const std::bad_alloc&) {
    FloError(flo, element, FloErrorCode::Alloc);
    return false;
  }
  // With no band adding anything, band 0 still paces the output, which holds lines of the bias.
  const uint8_t read = state.active ? state.active : kFirstBand;
  return InitReceptor(flo, element, context.receptors[0], 0, 1, read, 0) && InitEmitter(flo, element, 0, -1);
}

// Makes one output line per round from one line of each band that is read, until a source line or
// an output line is missing or the photoflo has failed.
bool ActivateBandExtract(FloDef& flo, PEDef& element) {
  PETex& context = ContextOf(element);
  auto& state = static_cast<BandExtractState&>(*context.state);
  // Has to be the same mask as in the initialize step, because only those bands were set up in the
  // receptor.
  const uint8_t read = state.active ? state.active : kFirstBand;
  BandRec& output = context.emitter[0];
  ReceptorRec& receptor = context.receptors[0];
  const uint32_t width = output.format->width;
  while (!flo.Failed()) {
    std::array<const uint8_t*, 3> lines{};
    bool missing = false;
    for (int b = 0; b < kBands; ++b) {
      if (!(read & (1u << b))) continue;
      // A missing line ends the loop before any counter has moved, so a later activation takes up
      // at the same line.
      lines[b] = GetSourceLine(flo, context, receptor.band[b], 1, true);
      missing = missing || !lines[b];
    }
    if (missing) break;
    uint8_t* out = GetOutputLine(flo, context, output, true);
    if (!out) {
      break;
    }
    if (state.unconstrained) {
      for (uint32_t x = 0; x < width; ++x) {
        float v = state.floatBias;
        for (int b = 0; b < kBands; ++b) v += state.floatCoefficient[b] * FloatLine::Get(lines[b], x);
        FloatLine::Set(out, x, v);
      }
    } else if (state.direct) {
      state.direct(state, lines, out, width);
    } else {
      // Starting from the bias means that a line to which no band adds holds the bias alone.
      std::fill(state.sums.begin(), state.sums.end(), state.bias);
      for (int b = 0; b < kBands; ++b)
        if (state.add[b]) state.add[b](state.band[b], lines[b], state.sums);
      state.store(state, out);
    }
    // Source and output advance together, and only after the line has been written, so the bands
    // stay in step.
    for (int b = 0; b < kBands; ++b)
      if (read & (1u << b)) ++receptor.band[b].current;
    ++output.current;
  }
  // Runs however the loop ended, so that lines already used are given back even when the output is
  // not finished.
  for (int b = 0; b < kBands; ++b)
    if (read & (1u << b)) ReleaseSourceLines(flo, context, receptor.band[b]);
  // True once the last line is written; an activation that stops earlier leaves the output as it
  // is for the next one.
  if (output.current == output.format->height) FlushOutput(flo, context, output);
  return true;
}

void ResetBandExtract(FloDef& flo, PEDef& element) {
  auto& state = static_cast<BandExtractState&>(*ContextOf(element).state);
  // Drops the tables, as they belong to the formats of this execution; InitializeBandExtract
  // builds them again. The state object itself stays with the context.
  for (ExtractBand& band : state.band) band = ExtractBand{};
  state.sums = {};
  ResetReceptorsAndEmitter(flo, element);
}

bool miAnalyzeBandSelect(FloDef&, PEDef& element) {
  element.execution = {CreateBandElement, InitializeBandSelect,     ActivateBandSelect,
                       nullptr,           ResetReceptorsAndEmitter, nullptr};
  return true;
}

bool miAnalyzeBandCombine(FloDef&, PEDef& element) {
  element.execution = {CreateBandElement, InitializeBandCombine,    ActivateBandCombine,
                       nullptr,           ResetReceptorsAndEmitter, nullptr};
  return true;
}

bool miAnalyzeBandExtract(FloDef&, PEDef& element) {
  // Extract has its own create and reset steps because it keeps a state, unlike the other two
  // elements.
  element.execution = {CreateBandExtract, InitializeBandExtract, ActivateBandExtract,
                       nullptr,           ResetBandExtract,      nullptr};
  return true;
}

}  // namespace

// Enters the three elements under their type numbers, so that a request finds its maker and the
// function that fills in its execution steps.
void AddBandElements() {
  elementTable[static_cast<uint16_t>(ElementType::BandCombine)] = {MakeBandCombine, miAnalyzeBandCombine};
  elementTable[static_cast<uint16_t>(ElementType::BandExtract)] = {MakeBandExtract, miAnalyzeBandExtract};
  elementTable[static_cast<uint16_t>(ElementType::BandSelect)] = {MakeBandSelect, miAnalyzeBandSelect};
}

}  // namespace xserver::xie
