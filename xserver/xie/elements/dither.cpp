// Dither: the selected bands of a constrained image reduced to fewer levels, by error diffusion
// (Floyd-Steinberg weights) or by ordered thresholds from a table. The line kernels are templates
// over the source and output data classes.
#include <array>
#include <cstring>
#include <new>
#include <span>
#include <type_traits>
#include <vector>

#include "xserver/xie/elements/element_support.h"
#include "xserver/xie/elements/element_table.h"
#include "xserver/xie/flo/execution.h"
#include "xserver/xie/pixels/uncompressed.h"
#include "xserver/xie/protocol/photoflo_definition.h"
#include "xserver/xie/protocol/techniques.h"

namespace xserver::xie {
namespace {

// Turns a Dither request into an element and runs it line by line over the bands that the request
// selects. The maker checks the request's length and stores levels and band mask, prepare derives
// the output formats from them, and analysis installs the execution vector of the chosen
// technique. Create then allocates the state, and initialize picks a line kernel for each selected
// band and builds its error lines or thresholds. Activation feeds lines to the kernels through one
// shared loop. Bands whose levels don't change are left out of the processed mask and pass
// through.
constexpr size_t kDitherBytes = 24;  // fixed fields; technique parameters follow
constexpr int kSourceInput = 0;
// One bit for each of the three bands that the level, kernel and band arrays have room for.
constexpr uint8_t kAllBands = 0x7;

// The values are the technique numbers of the request: analysis compares them with the element's
// technique number, and create casts that number back to this type.
enum class DitherTechnique : uint16_t { ErrorDiffusion = 2, Ordered = 4 };

struct DitherParams : ElementPrivate {
  // Wanted output levels by band, as the request gave them; the entry of an unselected band is not
  // looked at.
  std::array<uint32_t, 3> levels{};
  // Bit b selects band b. Bits at or above the band count have no effect, since the loops stop at
  // that count.
  uint8_t bandMask = 0;
};

// Copies the source's formats to input and output, replaces the levels of the selected bands, then
// has the output formats completed and the technique prepared. An error leaves by returning false
// after it is recorded on the photoflo.
bool PrepDither(FloDef& flo, PEDef& element) {
  const auto& params = static_cast<const DitherParams&>(*element.privateBlock);
  InputRec& source = element.inputs[kSourceInput];
  source.bandCount = source.source->bandCount;
  source.format = source.source->format;
  element.bandCount = source.bandCount;
  for (int b = 0; b < element.bandCount; ++b) {
    element.format[b] = source.format[b];
    if (!(params.bandMask & (1u << b))) continue;
    const DataClass dataClass = source.format[b].dataClass;
    // Bit sources are refused here, and KernelFor has no case for them either. The second test
    // relies on the enum order, in which the constrained classes come before Unconstrained.
    if (dataClass == DataClass::Bit ||
        static_cast<uint8_t>(dataClass) >= static_cast<uint8_t>(DataClass::Unconstrained)) {
      FloError(flo, element, FloErrorCode::Match);
      return false;
    }
    // Equal levels are accepted and make the band pass through later; only an increase is an
    // error, and the error carries the refused value.
    if (params.levels[b] > source.format[b].levels) {
      FloValueError(flo, element, params.levels[b]);
      return false;
    }
    // Must come before CompleteBandFormats, which works on the element's formats with the reduced
    // levels in place.
    element.format[b].levels = params.levels[b];
  }
  if (!CompleteBandFormats(element.format.data(), element.bandCount)) {
    FloError(flo, element, FloErrorCode::Match);
    return false;
  }
  return PrepTechnique(flo, element, PrepContext{});
}

constexpr DefinitionVector kDitherDefinition{PrepDither, nullptr};

// Reads the fixed fields, checks that the technique parameters fit, and only then creates the
// element. Length and source errors are reported by tag, as there is no element yet to report them
// on.
PEDef* MakeDither(FloDef& flo, uint16_t tag, const RawElement& raw) {
  const auto type = static_cast<uint16_t>(ElementType::Dither);
  if (raw.bytes.size() < kDitherBytes) {
    FloErrorAt(flo, tag, type, FloErrorCode::Length);
    return nullptr;
  }
  // The reads below add up to the 24 fixed bytes: 4 skipped, 2 for the source, 1 for the mask, 1
  // skipped, 12 for the levels, 2 for the technique and 2 for its parameter length.
  base::ByteReader in = raw.Reader();
  in.Skip(4);
  const uint16_t source = in.U16();
  const uint8_t bandMask = in.U8();
  in.Skip(1);
  std::array<uint32_t, 3> levels{};
  for (uint32_t& value : levels) value = in.U32();
  const uint16_t technique = in.U16();
  const uint16_t lenParams = in.U16();
  // The parameter length counts units of 4 bytes, so a length of 1 needs at least 28 bytes. Bytes
  // beyond that are accepted and not read.
  if (kDitherBytes + uint64_t{lenParams} * 4 > raw.bytes.size()) {
    FloErrorAt(flo, tag, type, FloErrorCode::Length);
    return nullptr;
  }
  if (source == 0) {
    FloErrorAt(flo, tag, type, FloErrorCode::Source);
    return nullptr;
  }
  DitherParams* params = nullptr;
  PEDef* element = MakeElementWith(flo, tag, raw, type, 1, kProcessElement, params);
  if (!element) return nullptr;
  params->levels = levels;
  params->bandMask = bandMask;
  element->definition = &kDitherDefinition;
  // The subspan stays inside the request because the length was checked above.
  const TechniqueParams parameters{raw.bytes.subspan(kDitherBytes, size_t{lenParams} * 4), raw.order, lenParams,
                                   technique == 0, type};
  // The element is returned even when the technique is refused, but then its source tag is not set
  // here.
  if (CopyTechnique(flo, *element, static_cast<uint8_t>(TechniqueGroup::Dither), technique, parameters))
    element->inputs[kSourceInput].sourceTag = source;
  return element;
}

// Error diffusion of one band: the errors of the line above and of this line, with a zero
// border on either side.
struct DiffusionBand {
  // Both lines hold width + 2 entries, and the error of pixel x is at index x + 1. Entries 0 and
  // width + 1 are never written after setup, so the edge pixels need no special case.
  std::vector<float> previous, current;
  // The ratio is the number of source steps in one output step: 256 levels to 16 gives 255 / 15 =
  // 17.
  float ratio = 0, inverseRatio = 0, halfRatio = 0;
  uint32_t width = 0;
};

// Adds to each pixel 7/16 of the error on its left and 1/16, 5/16 and 3/16 of those above left,
// above and above right, then takes the nearest output level. With ratio 17, a pixel of 100 and no
// earlier errors, 108.5 / 17 gives level 6, and the error kept is 100 - 102 = -2.
template <DataClass kSource, DataClass kOutput>
void DiffuseLine(const uint8_t* in, uint8_t* out, DiffusionBand& band) {
  const std::vector<float>& p = band.previous;
  std::vector<float>& c = band.current;
  // Entry 0 is the zero border, so the first pixel takes no error from its left.
  long double e = c[0];
  for (uint32_t x = 0; x < band.width; ++x) {
    e = CanonicalLine<kSource>::Get(in, x) + 0.4375L * e + 0.0625L * p[x] + 0.3125L * p[x + 1] + 0.1875L * p[x + 2];
    // Errors can pull a dark pixel below zero. The lower bound of 0 matters because converting a
    // negative floating-point value to an unsigned integer is undefined.
    const auto q = static_cast<uint32_t>(SaturatingInteger((e + band.halfRatio) * band.inverseRatio, 0, UINT32_MAX));
    e -= static_cast<long double>(band.ratio) * q;
    c[x + 1] = static_cast<float>(e);
    CanonicalLine<kOutput>::Set(out, x, kOutput == DataClass::Bit ? q != 0 : q);
  }
}

// Ordered dither of one band. Byte sources keep 22 fraction bits in 32-bit arithmetic; deeper
// sources take 31 fraction bits in 64 bits, where fewer would leave a factor of 0 for wide ranges.
struct OrderedBand {
  // Each threshold is a fraction of one output step, scaled by 2 to the power of the shift.
  std::vector<uint64_t> matrix;  // rows x columns thresholds
  // Rows and columns must be powers of two, since OrderedLine wraps its indexes with masks.
  uint32_t rows = 0, columns = 0, shift = 0, width = 0;
  // Output steps per source step, in the same fixed point as the thresholds.
  uint64_t multiplier = 0;
};

// Scales the pixel to output steps in fixed point, adds the threshold of its position and drops
// the fraction. From 256 levels to 2 the factor is 16448, so a pixel of 128 gives 2105344. The
// order 1 thresholds 1048576 and 3145728 bring that to 3153920 and 5251072, and the shift by 22
// gives 0 and 1: mid grey becomes a checkerboard.
template <DataClass kSource, DataClass kOutput>
void OrderedLine(const uint8_t* in, uint8_t* out, const OrderedBand& band, uint32_t y) {
  // Byte sources compute in 32 bits, as the thresholds were made for.
  using Wide = std::conditional_t<kSource == DataClass::Byte, uint32_t, uint64_t>;
  const uint32_t r = y & (band.rows - 1);
  const uint64_t* row = band.matrix.data() + size_t{r} * band.columns;
  uint32_t c = band.columns > band.rows && (y & band.rows) ? band.rows : 0;
  const auto multiplier = static_cast<Wide>(band.multiplier);
  for (uint32_t x = 0; x < band.width; ++x, c = (c + 1) & (band.columns - 1)) {
    const Wide sum = static_cast<Wide>(multiplier * static_cast<Wide>(CanonicalLine<kSource>::Get(in, x)) +
                                       static_cast<Wide>(row[c]));
    const auto q = static_cast<uint32_t>(sum >> band.shift);
    CanonicalLine<kOutput>::Set(out, x, kOutput == DataClass::Bit ? q != 0 : q);
  }
}

// The threshold tables, by threshold order; any order outside 1..7 takes the last one.
struct ThresholdTable {
  // Entries run from 0 to steps - 1, row by row, and their number is rows times columns.
  uint32_t rows, columns, steps;
  std::span<const uint8_t> entries;
};

constexpr uint8_t kOrder1[] = {1, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0, 1, 0, 1};
constexpr uint8_t kOrder2[] = {1, 2, 1, 2, 3, 0, 3, 0, 1, 2, 1, 2, 3, 0, 3, 0};
constexpr uint8_t kOrder3[] = {1, 6, 0, 7, 5, 3, 4, 2, 0, 7, 1, 6, 4, 2, 5, 3};
constexpr uint8_t kOrder4[] = {1, 15, 2, 12, 9, 5, 10, 6, 3, 13, 0, 14, 11, 7, 8, 4};
constexpr uint8_t kOrder5[] = {1, 28, 6, 26, 0, 29, 7, 27, 17, 9,  22, 14, 16, 8,  23, 15,
                               5, 25, 3, 30, 4, 24, 2, 31, 21, 13, 19, 11, 20, 12, 18, 10};
constexpr uint8_t kOrder6[] = {1,  59, 15, 55, 2,  56, 12, 52, 33, 17, 47, 31, 34, 18, 44, 28, 9,  49, 5,  63, 10, 50,
                               6,  60, 41, 25, 37, 21, 42, 26, 38, 22, 3,  57, 13, 53, 0,  58, 14, 54, 35, 19, 45, 29,
                               32, 16, 46, 30, 11, 51, 7,  61, 8,  48, 4,  62, 43, 27, 39, 23, 40, 24, 36, 20};
constexpr uint8_t kOrder7[] = {
    1,  116, 28, 108, 6,  114, 26, 106, 0,  117, 29, 109, 7,  115, 27, 107, 65, 33,  92, 60,  70, 38,  90, 58,  64, 32,
    93, 61,  71, 39,  91, 59,  17, 97,  9,  124, 22, 102, 14, 122, 16, 96,  8,  125, 23, 103, 15, 123, 81, 49,  73, 41,
    86, 54,  78, 46,  80, 48,  72, 40,  87, 55,  79, 47,  5,  113, 25, 105, 3,  118, 30, 110, 4,  112, 24, 104, 2,  119,
    31, 111, 69, 37,  89, 57,  67, 35,  94, 62,  68, 36,  88, 56,  66, 34,  95, 63,  21, 101, 13, 121, 19, 99,  11, 126,
    20, 100, 12, 120, 18, 98,  10, 127, 85, 53,  77, 45,  83, 51,  75, 43,  84, 52,  76, 44,  82, 50,  74, 42};
// Held as it has always been, with 49 twice in the third column and 127 twice in the last.
constexpr uint8_t kOrder16[] = {
    1,   235, 49,  219, 15,  231, 55,  215, 2,   232, 56,  216, 12,  228, 52,  212, 129, 65,  187, 123, 143, 79,
    183, 119, 130, 66,  184, 120, 140, 76,  180, 116, 33,  193, 17,  251, 47,  207, 31,  247, 34,  194, 18,  248,
    44,  204, 28,  244, 161, 97,  145, 81,  175, 111, 159, 95,  162, 98,  146, 82,  172, 108, 156, 92,  9,   225,
    49,  209, 5,   239, 63,  223, 10,  226, 50,  210, 6,   236, 60,  220, 137, 73,  177, 113, 133, 69,  191, 127,
    138, 74,  178, 114, 134, 70,  188, 124, 41,  201, 25,  241, 37,  197, 21,  255, 42,  202, 26,  242, 38,  198,
    22,  252, 169, 105, 153, 89,  165, 101, 149, 85,  170, 106, 154, 90,  166, 102, 150, 86,  3,   233, 57,  217,
    13,  229, 53,  213, 0,   234, 58,  218, 14,  230, 54,  214, 131, 67,  185, 121, 141, 77,  181, 117, 128, 64,
    186, 122, 142, 78,  182, 118, 35,  195, 19,  249, 45,  205, 29,  245, 32,  192, 16,  250, 46,  206, 30,  246,
    163, 99,  147, 83,  173, 109, 157, 93,  160, 96,  144, 80,  174, 110, 158, 94,  11,  227, 51,  211, 7,   237,
    61,  221, 8,   224, 48,  208, 4,   238, 62,  222, 139, 75,  179, 115, 135, 71,  189, 127, 136, 72,  176, 112,
    132, 68,  190, 126, 43,  203, 27,  243, 39,  199, 23,  253, 40,  200, 24,  240, 36,  196, 20,  254, 171, 107,
    155, 91,  167, 103, 151, 87,  168, 104, 152, 88,  164, 100, 148, 84};

// Order n sits at index n - 1, and the fallback must stay last, because TableOfOrder finds both by
// position.
constexpr ThresholdTable kThresholdTables[] = {
    {4, 4, 2, kOrder1},  {4, 4, 4, kOrder2},  {4, 4, 8, kOrder3},    {4, 4, 16, kOrder4},
    {4, 8, 32, kOrder5}, {8, 8, 64, kOrder6}, {8, 16, 128, kOrder7}, {16, 16, 256, kOrder16},
};

const ThresholdTable& TableOfOrder(uint8_t order) {
  // Order 3 takes index 2, while 0, 8 and higher orders take index 7, the 16 x 16 table.
  return order >= 1 && order <= 7 ? kThresholdTables[order - 1] : kThresholdTables[std::size(kThresholdTables) - 1];
}

using DiffusionKernel = void (*)(const uint8_t*, uint8_t*, DiffusionBand&);
using OrderedKernel = void (*)(const uint8_t*, uint8_t*, const OrderedBand&, uint32_t);

// The kernels of a technique, by source and output class; the output is never wider than the source.
template <template <DataClass, DataClass> class Pick>
using KernelOf = std::remove_cv_t<decltype(Pick<DataClass::Byte, DataClass::Byte>::kKernel)>;

// Turns the two run-time classes into a kernel compiled for that pair, or null for a pair that is
// not supported. InitializeDither reports the null as an Implementation error.
template <template <DataClass, DataClass> class Pick>
KernelOf<Pick> KernelFor(DataClass source, DataClass output) {
  const auto forSource = [&]<DataClass kSource>() -> KernelOf<Pick> {
    switch (output) {
      case DataClass::Bit:
        return Pick<kSource, DataClass::Bit>::kKernel;
      case DataClass::Byte:
        return Pick<kSource, DataClass::Byte>::kKernel;
      case DataClass::Pair:
        // A Byte source has no deeper output, so the pair yields null.
        return kSource == DataClass::Byte ? nullptr : Pick<kSource, DataClass::Pair>::kKernel;
      case DataClass::Quad:
        return kSource == DataClass::Quad ? Pick<kSource, DataClass::Quad>::kKernel : nullptr;
      default:
        return nullptr;
    }
  };
  switch (source) {
    case DataClass::Byte:
      return forSource.template operator()<DataClass::Byte>();
    case DataClass::Pair:
      return forSource.template operator()<DataClass::Pair>();
    case DataClass::Quad:
      return forSource.template operator()<DataClass::Quad>();
    default:
      return nullptr;
  }
}

// Wraps the function template in a class template, because only a class or alias template can be
// passed as KernelFor's Pick.
template <DataClass kSource, DataClass kOutput>
struct PickDiffusion {
  static constexpr DiffusionKernel kKernel = DiffuseLine<kSource, kOutput>;
};
template <DataClass kSource, DataClass kOutput>
struct PickOrdered {
  static constexpr OrderedKernel kKernel = OrderedLine<kSource, kOutput>;
};

// Made once by CreateDither and owned by the element's context. Kernels and band records are
// filled again by each initialize, and only the arrays of the current technique are used.
struct DitherState : ElementState {
  DitherTechnique technique = DitherTechnique::ErrorDiffusion;
  std::array<DiffusionKernel, 3> diffusionKernel{};
  std::array<OrderedKernel, 3> orderedKernel{};
  std::array<DiffusionBand, 3> diffusion;
  std::array<OrderedBand, 3> ordered;
  uint8_t processed = 0;  // bands that are dithered; the others pass through
};

// Dereferences the state without a check, so it may be called only once CreateDither has
// succeeded.
DitherState& StateOf(PEDef& element) { return static_cast<DitherState&>(*ContextOf(element).state); }

bool CreateDither(FloDef& flo, PEDef& element) {
  if (!MakePETex(flo, element, false, false)) return false;
  auto* state = new (std::nothrow) DitherState{};
  if (!state) {
    FloError(flo, element, FloErrorCode::Alloc);
    return false;
  }
  // The cast yields a named technique because analysis installs this function only for the two
  // numbers of the enum.
  state->technique = static_cast<DitherTechnique>(element.technique->number);
  ContextOf(element).state.reset(state);
  return true;
}

// Sets up one selected band; false when it passes through unchanged.
bool InitializeDiffusionBand(DiffusionBand& band, const BandFormat& in, const BandFormat& out) {
  band.width = out.width;
  band.ratio = static_cast<float>((static_cast<double>(in.levels) - 1) / (static_cast<double>(out.levels) - 1));
  band.inverseRatio = 1 / band.ratio;
  // Half a step added before the division turns the later truncation into rounding to the nearest
  // level.
  band.halfRatio = band.ratio * 0.5f;
  // The band needs no error lines when it passes through, so none are allocated.
  if (band.ratio == 1.0f) return false;
  // Assigning zeros also clears what an earlier image left, so its errors can't leak into the
  // first line.
  band.previous.assign(size_t{band.width} + 2, 0);
  band.current.assign(size_t{band.width} + 2, 0);
  return true;
}

// Builds the factor and the scaled thresholds of one band; false, with no thresholds made, when
// the levels stay the same.
bool InitializeOrderedBand(OrderedBand& band, const BandFormat& in, const BandFormat& out, uint8_t order) {
  constexpr uint32_t kByteShift = 22, kWideShift = 31;
  band.width = out.width;
  // From 16777216 levels to 2, 22 fraction bits would give a factor of 4194304 / 16777215,
  // truncated to 0, while 31 bits give 128.
  band.shift = in.dataClass == DataClass::Byte ? kByteShift : kWideShift;
  // This is 1.0 in the band's fixed point, the size of one output step.
  const uint64_t e = uint64_t{1} << band.shift;
  band.multiplier = static_cast<uint64_t>((static_cast<long double>(out.levels) - 1) * static_cast<long double>(e) /
                                          (static_cast<long double>(in.levels) - 1));
  if (band.multiplier == e) return false;
  const ThresholdTable& table = TableOfOrder(order);
  band.rows = table.rows;
  band.columns = table.columns;
  band.matrix.resize(table.entries.size());
  for (size_t i = 0; i < table.entries.size(); ++i) {
    // The threshold is (t + 1/2) / steps of an output step: with 16 steps and 22 bits, t = 1 gives
    // 393216. It stays above 0 and below a full step. The half also helps the brightest pixel: 255
    // * 16448 is 4194240, just short of a step, and the smallest threshold carries it over.
    const uint64_t t = table.entries[i];
    // Byte thresholds are made in 32-bit arithmetic.
    band.matrix[i] = in.dataClass == DataClass::Byte ? static_cast<uint32_t>(t * e + e / 2) / table.steps
                                                     : (t * e + e / 2) / table.steps;
  }
  return true;
}

// Serves both techniques, choosing by the one stored in the state. Each selected band gets its
// kernel and its records, and the receptor is then told which bands are processed and which bypass
// the kernels.
bool InitializeDither(FloDef& flo, PEDef& element) {
  DitherState& state = StateOf(element);
  const auto& params = static_cast<const DitherParams&>(*element.privateBlock);
  const InputRec& source = element.inputs[kSourceInput];
  // Used when the ordered technique comes without a parameter block: the 4 x 4 table with 16
  // steps.
  uint8_t order = 4;
  if (state.technique == DitherTechnique::Ordered && element.techniqueBlock)
    order = static_cast<const OrderedDitherParams&>(*element.techniqueBlock).thresholdOrder;
  // Bits of an earlier run must not survive, or a band without fresh records would be dithered.
  state.processed = 0;
  for (int b = 0; b < source.bandCount; ++b) {
    if (!(params.bandMask & (1u << b))) continue;
    const BandFormat& in = source.format[b];
    const BandFormat& out = element.format[b];
    bool dithered = false;
    if (state.technique == DitherTechnique::Ordered) {
      // The kernel is looked up before the levels are compared, so an unsupported pair of classes
      // fails even for a band that would pass through.
      state.orderedKernel[b] = KernelFor<PickOrdered>(in.dataClass, out.dataClass);
      if (!state.orderedKernel[b]) {
        FloError(flo, element, FloErrorCode::Implementation);
        return false;
      }
      dithered = InitializeOrderedBand(state.ordered[b], in, out, order);
    } else {
      state.diffusionKernel[b] = KernelFor<PickDiffusion>(in.dataClass, out.dataClass);
      if (!state.diffusionKernel[b]) {
        FloError(flo, element, FloErrorCode::Implementation);
        return false;
      }
      dithered = InitializeDiffusionBand(state.diffusion[b], in, out);
    }
    if (dithered) state.processed |= static_cast<uint8_t>(1u << b);
  }
  // Three bands give mask 7; if bands 0 and 2 are processed, mask 5, the bypass mask is 2. The two
  // masks never overlap.
  const uint8_t bands = static_cast<uint8_t>((1u << source.bandCount) - 1);
  return InitReceptor(flo, element, ContextOf(element).receptors[kSourceInput], 0, 1, state.processed,
                      bands & ~state.processed & kAllBands) &&
         InitEmitter(flo, element, 0, -1);
}

// The line loop of every dithered band; `line` writes one output line from one source line.
template <class Line>
bool DitherLines(FloDef& flo, PEDef& element, Line line) {
  PETex& context = ContextOf(element);
  DitherState& state = StateOf(element);
  for (int b = 0; b < element.bandCount; ++b) {
    BandRec& source = context.receptors[kSourceInput].band[b];
    BandRec& output = context.emitter[b];
    // Skips bands that pass through and bands whose bit is no longer set in the emitter mask.
    if (!(state.processed & (1u << b)) || !(context.emitterMask & output.Bit())) continue;
    while (true) {
      const uint8_t* in = GetSourceLine(flo, context, source, 1, true);
      if (!in) break;
      uint8_t* out = GetOutputLine(flo, context, output, true);
      // The source line has not been counted yet, so the next activation fetches it again, and no
      // errors have been changed for it.
      if (!out) {
        break;
      }
      // The kernel gets the output line number before it is advanced; ordered dither picks its
      // threshold row by it.
      line(b, in, out, output.current);
      ++source.current;
      ++output.current;
    }
    ReleaseSourceLines(flo, context, source);
    // Only a finished band is flushed here; an unfinished one goes on at its current line at the
    // next activation.
    if (output.current == output.format->height) FlushOutput(flo, context, output);
  }
  return true;
}

// Depends on each line being run once and in order, since its errors feed the next. After the swap
// the older line is overwritten from entry 1 on, and both zero borders stay intact.
bool ActivateErrorDiffusion(FloDef& flo, PEDef& element) {
  DitherState& state = StateOf(element);
  return DitherLines(flo, element, [&](int b, const uint8_t* in, uint8_t* out, uint32_t) {
    DiffusionBand& band = state.diffusion[b];
    state.diffusionKernel[b](in, out, band);
    band.previous.swap(band.current);  // this line's errors feed the next
  });
}

// Carries nothing from line to line; the line number alone decides the thresholds.
bool ActivateOrderedDither(FloDef& flo, PEDef& element) {
  DitherState& state = StateOf(element);
  return DitherLines(flo, element, [&](int b, const uint8_t* in, uint8_t* out, uint32_t y) {
    state.orderedKernel[b](in, out, state.ordered[b], y);
  });
}

bool InitializeErrorDiffusion(FloDef& flo, PEDef& element) { return InitializeDither(flo, element); }
bool InitializeOrderedDither(FloDef& flo, PEDef& element) { return InitializeDither(flo, element); }

// The band records are cleared and freed at the end of every execution.
void ResetDither(FloDef& flo, PEDef& element) {
  // A reset may find no state, and StateOf would then dereference null.
  if (ContextOf(element).state) {
    DitherState& state = StateOf(element);
    // Assigning empty arrays frees the vectors but keeps the state object and its technique, which
    // is set only at creation.
    state.diffusion = {};
    state.ordered = {};
    state.processed = 0;
  }
  ResetReceptorsAndEmitter(flo, element);
}
void ResetErrorDiffusion(FloDef& flo, PEDef& element) { ResetDither(flo, element); }
void ResetOrderedDither(FloDef& flo, PEDef& element) { ResetDither(flo, element); }

// Chooses the execution vector by technique number. A missing technique counts as 0, matches
// neither and ends in an Implementation error.
bool miAnalyzeDither(FloDef& flo, PEDef& element) {
  const uint16_t number = element.technique ? element.technique->number : 0;
  if (number == static_cast<uint16_t>(DitherTechnique::ErrorDiffusion)) {
    element.execution = {CreateDither, InitializeErrorDiffusion, ActivateErrorDiffusion,
                         nullptr,      ResetErrorDiffusion,      nullptr};
    return true;
  }
  if (number == static_cast<uint16_t>(DitherTechnique::Ordered)) {
    element.execution = {CreateDither, InitializeOrderedDither, ActivateOrderedDither,
                         nullptr,      ResetOrderedDither,      nullptr};
    return true;
  }
  FloError(flo, element, FloErrorCode::Implementation);
  return false;
}

}  // namespace

// The table is indexed by element type, so this entry must use the same type that MakeDither gives
// its elements.
void AddDitherElement() { elementTable[static_cast<uint16_t>(ElementType::Dither)] = {MakeDither, miAnalyzeDither}; }

}  // namespace xserver::xie
