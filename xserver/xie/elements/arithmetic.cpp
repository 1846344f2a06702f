// Arithmetic and Math: a source combined with a second source or a constant per band, or put
// through a function, on the bands of the band mask and inside the domain. Constrained data
// with a constant or a function goes through a table built once per execution context; the
// other kernels are templates over the data classes.
#include <cmath>
#include <new>

#include "xserver/xie/elements/element_support.h"
#include "xserver/xie/elements/element_table.h"
#include "xserver/xie/elements/pixelwise.h"
#include "xserver/xie/protocol/photoflo_definition.h"

namespace xserver::xie {
namespace {

constexpr int kSource1Input = 0;

// The numbers are those of params.op, which is cast straight to this type, so the order must stay:
// Add is 1 and Gamma is 9. PrepArithmetic refuses other values.
enum class ArithmeticOp : uint8_t { Add = 1, Sub, SubRev, Mul, Div, DivRev, Min, Max, Gamma };
enum class MathOp : uint8_t { Exp = 1, Ln, Log2, Log10, Square, Sqrt };

constexpr long double kExpLimit = 86.7228394L;  // above it, exp gives the largest float
constexpr float kLargestFloat = 3.4028235e38f;
// Turns a natural logarithm into one of base 2: for 8, 2.0794 times 1.4427 is 3.
constexpr long double kLog2OfE = 1.4426950408889634L;
constexpr long double kLog10OfE = 0.4342944819032518L;

// What a band's kernel gets as its record. The table kernels read lut and lutSize, the float
// kernels with a constant read floatConstant, and the square and two-source level kernels read
// levels. intConstant serves just while the table is being filled.
struct ArithmeticBand {
  std::vector<uint32_t> lut;
  uint32_t levels = 0;
  uint32_t lutSize = 0;
  uint32_t intConstant = 0;
  float floatConstant = 0;
};

// Each selected kernel's record points into `band` of the same object, so a state must not be
// copied or moved once BuildKernels has run.
struct ArithmeticState : ElementState {
  std::array<ArithmeticBand, 3> band;
  std::array<PixelwiseBand, 3> kernel;
  PixelwiseLayout layout;
};

// Gives the untyped record its type back. It holds for the kernels here because BuildKernels
// points each record at an ArithmeticBand.
const ArithmeticBand& Band(const void* record) { return *static_cast<const ArithmeticBand*>(record); }

template <DataClass kClass>
void TableKernel(const void* record, uint8_t* out, const SourceLines& lines, uint32_t from, uint32_t to) {
  const uint8_t* in = lines.source1;
  const ArithmeticBand& band = Band(record);
  // lutSize is a power of two, so the mask keeps a lookup inside the table whatever the source
  // holds. With 200 levels the table has 256 entries, and a stray value of 220 reads a 0 entry.
  const uint32_t mask = band.lutSize - 1;
  for (uint32_t x = from; x < to; ++x)
    CanonicalLine<kClass>::Set(out, x, band.lut[CanonicalLine<kClass>::Get(in, x) & mask]);
}

// Applies an operator to the source value s and the constant f. It does not guard Div against a
// zero constant; BuildKernels has replaced that by 1 before a kernel runs.
long double ApplyMonadic(ArithmeticOp op, long double s, long double f) {
  switch (op) {
    case ArithmeticOp::Add:
      return s + f;
    case ArithmeticOp::Sub:
      return s - f;
    case ArithmeticOp::SubRev:
      return f - s;
    case ArithmeticOp::Mul:
      return s * f;
    case ArithmeticOp::Div:
      return s / f;
    case ArithmeticOp::DivRev:
      // A zero source gives the constant itself, the same as dividing by 1, so that no infinity
      // comes out.
      return s != 0 ? f / s : f;
    case ArithmeticOp::Min:
      // The comparison decides what a source that is not a number does: here it is false and the
      // source passes through, while in Max it is false too and the constant is taken.
      return f <= s ? f : s;
    case ArithmeticOp::Max:
      return s > f ? s : f;
    case ArithmeticOp::Gamma:
      return std::pow(s, f);
  }
  return s;
}

// Inputs outside a function's domain give 0 instead of an infinity or a value that is not a
// number: Ln of 0, Log2 of -3 and Sqrt of -4 are all 0. The comparisons are also false for a
// source that is not a number, so the logarithms and Sqrt turn that into 0 as well.
long double ApplyMath(MathOp op, long double s) {
  switch (op) {
    case MathOp::Exp:
      return s > kExpLimit ? kLargestFloat : std::exp(s);
    case MathOp::Ln:
      return s > 0 ? std::log(s) : 0;
    case MathOp::Log2:
      return s > 0 ? std::log(s) * kLog2OfE : 0;
    case MathOp::Log10:
      return s > 0 ? std::log(s) * kLog10OfE : 0;
    case MathOp::Square:
      return s * s;
    case MathOp::Sqrt:
      return s >= 0 ? std::sqrt(s) : 0;
  }
  return s;
}

template <ArithmeticOp kOp>
void FloatMonadic(const void* record, uint8_t* out, const SourceLines& lines, uint32_t from, uint32_t to) {
  const uint8_t* in = lines.source1;
  // The constant is widened once before the loop; each result is narrowed to float once, after the
  // whole operation.
  const long double f = Band(record).floatConstant;
  for (uint32_t x = from; x < to; ++x)
    FloatLine::Set(out, x, static_cast<float>(ApplyMonadic(kOp, FloatLine::Get(in, x), f)));
}

template <MathOp kOp>
void FloatMath(const void*, uint8_t* out, const SourceLines& lines, uint32_t from, uint32_t to) {
  const uint8_t* in = lines.source1;
  for (uint32_t x = from; x < to; ++x)
    FloatLine::Set(out, x, static_cast<float>(ApplyMath(kOp, FloatLine::Get(in, x))));
}

// Computes each square directly, so a band with many levels needs no table. BuildKernels uses it
// for pair and quad data, while byte data takes the table path.
template <DataClass kClass>
void SquareKernel(const void* record, uint8_t* out, const SourceLines& lines, uint32_t from, uint32_t to) {
  const uint8_t* in = lines.source1;
  const uint32_t levels = Band(record).levels;
  for (uint32_t x = from; x < to; ++x) {
    // Floating point holds the product where 32 bits would not: 70000 squared is 4,900,000,000,
    // past the largest uint32_t.
    const long double s = CanonicalLine<kClass>::Get(in, x);
    CanonicalLine<kClass>::Set(out, x, RoundIntoLevels(s * s, levels));
  }
}

// Called with int64_t for levels and long double for floats, so a difference may be negative here;
// LevelDyadic brings it back to 0 afterwards.
template <class T>
T Dyadic(ArithmeticOp op, T s1, T s2) {
  switch (op) {
    case ArithmeticOp::Add:
      return s1 + s2;
    case ArithmeticOp::Sub:
      return s1 - s2;
    case ArithmeticOp::SubRev:
      return s2 - s1;
    case ArithmeticOp::Min:
      return s1 >= s2 ? s2 : s1;
    // Every operator not named above lands here, so Mul or Gamma would act as Max. The two
    // selecting functions below keep that from happening by giving no kernel for them.
    default:  // max
      return s1 > s2 ? s1 : s2;
  }
}

template <ArithmeticOp kOp>
void FloatDyadic(const void*, uint8_t* out, const SourceLines& lines, uint32_t from, uint32_t to) {
  const uint8_t* in1 = lines.source1;
  const uint8_t* in2 = lines.source2;
  for (uint32_t x = from; x < to; ++x) {
    const long double s1 = FloatLine::Get(in1, x), s2 = FloatLine::Get(in2, x);
    FloatLine::Set(out, x, static_cast<float>(Dyadic(kOp, s1, s2)));
  }
}

template <DataClass kClass, ArithmeticOp kOp>
void LevelDyadic(const void* record, uint8_t* out, const SourceLines& lines, uint32_t from, uint32_t to) {
  const uint8_t* in1 = lines.source1;
  const uint8_t* in2 = lines.source2;
  // The highest level of the band, taken from source 1; PrepArithmeticSources has made sure that
  // source 2 has the same number of levels.
  const uint64_t top = Band(record).levels - 1;
  for (uint32_t x = from; x < to; ++x) {
    // Signed 64-bit values hold any difference of two 32-bit levels: 3 - 5 is -2 and ends as 0
    // rather than wrapping to a huge level.
    const int64_t s1 = CanonicalLine<kClass>::Get(in1, x), s2 = CanonicalLine<kClass>::Get(in2, x);
    int64_t v = Dyadic(kOp, s1, s2);
    // Differences stop at 0 and sums at the top level; the others keep a source's value, which
    // may lie above the levels (after Logical).
    if (v < 0) v = 0;
    // With 256 levels, 200 + 100 is 300 and is stored as 255. The cast to unsigned is sound
    // because v is at least 0 by now.
    if (kOp == ArithmeticOp::Add) v = static_cast<int64_t>(std::min<uint64_t>(static_cast<uint64_t>(v), top));
    CanonicalLine<kClass>::Set(out, x, static_cast<uint32_t>(v));
  }
}

// Turns the operator into a template argument, so that it is chosen once per band and not again at
// each pixel.
template <DataClass kClass>
LineKernel LevelDyadicFor(ArithmeticOp op) {
  switch (op) {
    case ArithmeticOp::Add:
      return LevelDyadic<kClass, ArithmeticOp::Add>;
    case ArithmeticOp::Sub:
      return LevelDyadic<kClass, ArithmeticOp::Sub>;
    case ArithmeticOp::SubRev:
      return LevelDyadic<kClass, ArithmeticOp::SubRev>;
    case ArithmeticOp::Min:
      return LevelDyadic<kClass, ArithmeticOp::Min>;
    case ArithmeticOp::Max:
      return LevelDyadic<kClass, ArithmeticOp::Max>;
    default:
      return nullptr;  // no dyadic mul, div, div-rev or gamma
  }
}

// The counterpart for unconstrained data. A null result makes BuildKernels record an
// Implementation error, though PrepArithmetic already refuses these operators with two sources.
LineKernel FloatDyadicFor(ArithmeticOp op) {
  switch (op) {
    case ArithmeticOp::Add:
      return FloatDyadic<ArithmeticOp::Add>;
    case ArithmeticOp::Sub:
      return FloatDyadic<ArithmeticOp::Sub>;
    case ArithmeticOp::SubRev:
      return FloatDyadic<ArithmeticOp::SubRev>;
    case ArithmeticOp::Min:
      return FloatDyadic<ArithmeticOp::Min>;
    case ArithmeticOp::Max:
      return FloatDyadic<ArithmeticOp::Max>;
    default:
      return nullptr;
  }
}

// All nine operators have a kernel with a constant, so null comes back only for a number outside
// the enumeration.
LineKernel FloatMonadicFor(ArithmeticOp op) {
  switch (op) {
    case ArithmeticOp::Add:
      return FloatMonadic<ArithmeticOp::Add>;
    case ArithmeticOp::Sub:
      return FloatMonadic<ArithmeticOp::Sub>;
    case ArithmeticOp::SubRev:
      return FloatMonadic<ArithmeticOp::SubRev>;
    case ArithmeticOp::Mul:
      return FloatMonadic<ArithmeticOp::Mul>;
    case ArithmeticOp::Div:
      return FloatMonadic<ArithmeticOp::Div>;
    case ArithmeticOp::DivRev:
      return FloatMonadic<ArithmeticOp::DivRev>;
    case ArithmeticOp::Min:
      return FloatMonadic<ArithmeticOp::Min>;
    case ArithmeticOp::Max:
      return FloatMonadic<ArithmeticOp::Max>;
    case ArithmeticOp::Gamma:
      return FloatMonadic<ArithmeticOp::Gamma>;
  }
  return nullptr;
}

LineKernel FloatMathFor(MathOp op) {
  switch (op) {
    case MathOp::Exp:
      return FloatMath<MathOp::Exp>;
    case MathOp::Ln:
      return FloatMath<MathOp::Ln>;
    case MathOp::Log2:
      return FloatMath<MathOp::Log2>;
    case MathOp::Log10:
      return FloatMath<MathOp::Log10>;
    case MathOp::Square:
      return FloatMath<MathOp::Square>;
    case MathOp::Sqrt:
      return FloatMath<MathOp::Sqrt>;
  }
  return nullptr;
}

// Picks the instance for a data class known only at run time. Function templates cannot be
// template arguments, so each kernel family is wrapped in a class template with a static Get;
// `args` goes on to Get, which takes the operator for PickDyadic and nothing for the others.
template <template <DataClass> class Pick, class... Args>
LineKernel ForLevelClass(DataClass dataClass, Args... args) {
  switch (dataClass) {
    case DataClass::Byte:
      return Pick<DataClass::Byte>::Get(args...);
    case DataClass::Pair:
      return Pick<DataClass::Pair>::Get(args...);
    case DataClass::Quad:
      return Pick<DataClass::Quad>::Get(args...);
    default:
      return nullptr;  // bit data has no kernel
  }
}

template <DataClass kClass>
struct PickTable {
  static LineKernel Get() { return TableKernel<kClass>; }
};
template <DataClass kClass>
struct PickSquare {
  static LineKernel Get() { return SquareKernel<kClass>; }
};
template <DataClass kClass>
struct PickDyadic {
  static LineKernel Get(ArithmeticOp op) { return LevelDyadicFor<kClass>(op); }
};

// The smallest power of two that holds the levels, and at least 2, as TableKernel's mask requires:
// 1 gives 2, 200 gives 256, and 256 stays 256.
uint32_t TableSize(uint32_t levels) {
  uint32_t size = 2;
  while (size < levels) size <<= 1;
  return size;
}

uint32_t ArithmeticEntry(ArithmeticOp op, uint32_t i, const ArithmeticBand& band) {
  const uint32_t c = band.intConstant, levels = band.levels;
  const long double f = band.floatConstant;
  switch (op) {
    case ArithmeticOp::Add:
      // Added in 64 bits so that a large constant cannot wrap: with 256 levels, 250 + 10 becomes
      // 255.
      return static_cast<uint32_t>(std::min<uint64_t>(uint64_t{i} + c, levels - 1));
    case ArithmeticOp::Sub:
      // The comparison comes before the unsigned subtraction, which would wrap for i = 3 and c =
      // 5; the entry is 0 instead.
      return i > c ? i - c : 0;
    case ArithmeticOp::SubRev:
      return i < c ? c - i : 0;
    case ArithmeticOp::Mul:
      return RoundIntoLevels(f * i, levels);
    case ArithmeticOp::Div:
      return RoundIntoLevels(i / f, levels);
    case ArithmeticOp::DivRev:
      // Entry 0 is the constant itself, matching ApplyMonadic for a zero source.
      return RoundIntoLevels(i != 0 ? f / i : f, levels);
    case ArithmeticOp::Min:
      return i < c ? i : c;
    case ArithmeticOp::Max:
      return i > c ? i : c;
    case ArithmeticOp::Gamma: {
      // The level is scaled to 0..1, raised to the power and scaled back. With 256 levels and an
      // exponent of 2, level 128 gives 255 * (128 / 255)^2, about 64.25, and is stored as 64.
      const long double top = static_cast<float>(levels - 1);
      return RoundIntoLevels(top * std::pow(i / top, f), levels);
    }
  }
  return i;
}

// Fills the band's table, entries from the levels on being 0; false when there is no memory.
template <class Entry>
bool FillTable(ArithmeticBand& band, Entry entry) {
  band.lutSize = TableSize(band.levels);
  std::vector<uint32_t> table;
  try {
    table.assign(band.lutSize, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (uint32_t i = 0; i < band.levels; ++i) table[i] = entry(i);
  // The table is filled aside and moved in when complete, so a failed allocation leaves the band's
  // earlier lut in place.
  band.lut = std::move(table);
  return true;
}

// Gives every band of the band mask a kernel and a record, and the table if its kernel reads one.
// Bands outside the mask keep an empty kernel entry. On false an error has been recorded and some
// bands may be without a kernel, so the state is not to be run.
bool BuildKernels(FloDef& flo, PEDef& element, ArithmeticState& state) {
  const auto& params = static_cast<const ArithmeticParams&>(*element.privateBlock);
  // A source tag of 0 means that the element has no second source and works with its constants.
  const bool dyadic = params.source2Tag != 0;
  for (int b = 0; b < element.bandCount; ++b) {
    if (!(params.bandMask & (1u << b))) continue;
    const BandFormat& format = element.inputs[kSource1Input].format[b];
    ArithmeticBand& band = state.band[b];
    state.kernel[b].record = &band;
    const bool unconstrained = format.dataClass == DataClass::Unconstrained;
    const bool levelClass = format.dataClass == DataClass::Byte || format.dataClass == DataClass::Pair ||
                            format.dataClass == DataClass::Quad;
    if (!levelClass && !unconstrained) {
      FloError(flo, element, FloErrorCode::Implementation);
      return false;
    }
    // Must be set before FillTable, which takes both the table's size and the number of entries to
    // compute from it.
    band.levels = format.levels;
    LineKernel kernel = nullptr;
    if (params.math) {
      // Math shares the parameter block with Arithmetic, so the same op number means another
      // operator here: 1 is Exp, not Add.
      const auto op = static_cast<MathOp>(params.op);
      if (unconstrained) {
        kernel = FloatMathFor(op);
      } else if (op == MathOp::Square && format.dataClass != DataClass::Byte) {
        kernel = ForLevelClass<PickSquare>(format.dataClass);
      } else {
        // Each level is put through the function as a number of its own, not as a fraction of the
        // top level: Sqrt of level 200 is 14.14 and is stored as 14.
        if (!FillTable(band, [&](uint32_t i) { return RoundIntoLevels(ApplyMath(op, i), band.levels); })) {
          FloError(flo, element, FloErrorCode::Alloc);
          return false;
        }
        kernel = ForLevelClass<PickTable>(format.dataClass);
      }
    } else {
      const auto op = static_cast<ArithmeticOp>(params.op);
      if (!dyadic) {
        // Set for constrained data as well, since the Mul, Div, DivRev and Gamma entries of the
        // table use it. The test for 0 follows the conversion, so it also catches a constant that
        // is too small for a float.
        band.floatConstant = static_cast<float>(params.constant[b]);
        if (op == ArithmeticOp::Div && band.floatConstant == 0) band.floatConstant = 1;  // as by 1
      }
      if (dyadic) {
        kernel = unconstrained ? FloatDyadicFor(op) : ForLevelClass<PickDyadic>(format.dataClass, op);
      } else if (unconstrained) {
        kernel = FloatMonadicFor(op);
      } else {
        // The lambda below reads this through the reference to the band, so it has to be set
        // before the table is filled.
        band.intConstant = ConstantLevel(params.constant[b], band.levels);
        if (!FillTable(band, [&](uint32_t i) { return ArithmeticEntry(op, i, band); })) {
          FloError(flo, element, FloErrorCode::Alloc);
          return false;
        }
        kernel = ForLevelClass<PickTable>(format.dataClass);
      }
    }
    if (!kernel) {
      FloError(flo, element, FloErrorCode::Implementation);
      return false;
    }
    state.kernel[b].kernel = kernel;
  }
  return true;
}

// Arithmetic's and Math's kernels and tables are built once, when the context is made.
bool CreateArithmeticContext(FloDef& flo, PEDef& element) {
  if (!MakePETex(flo, element, true, false)) return false;
  auto* state = new (std::nothrow) ArithmeticState{};
  if (!state) {
    FloError(flo, element, FloErrorCode::Alloc);
    return false;
  }
  // The context owns the state from here on, so the failure paths of BuildKernels have nothing to
  // free. MakePETex must have succeeded first, as it provides the context.
  ContextOf(element).state.reset(state);
  const auto& params = static_cast<const ArithmeticParams&>(*element.privateBlock);
  state->layout = ArithmeticLayout(element, params);
  return BuildKernels(flo, element, *state);
}

bool CreateArithmetic(FloDef& flo, PEDef& element) { return CreateArithmeticContext(flo, element); }
bool CreateMath(FloDef& flo, PEDef& element) { return CreateArithmeticContext(flo, element); }

// One run loop serves Math and both forms of Arithmetic; the kernel of each band is its operator's.
bool ActivateArithmeticLines(FloDef& flo, PEDef& element) {
  auto& state = static_cast<ArithmeticState&>(*ContextOf(element).state);
  ActivatePixelwise(flo, element, state.layout, state.kernel);
  return true;
}
bool ActivateArithmeticMonadic(FloDef& flo, PEDef& element) { return ActivateArithmeticLines(flo, element); }
bool ActivateArithmeticDyadic(FloDef& flo, PEDef& element) { return ActivateArithmeticLines(flo, element); }

bool InitializeArithmetic(FloDef& flo, PEDef& element) {
  auto& state = static_cast<ArithmeticState&>(*ContextOf(element).state);
  // A negative source2Input means that there is no second source. miAnalyzeArithmetic leaves the
  // activate slot null, so this has to run before the first activation.
  element.execution.activate = state.layout.source2Input >= 0 ? ActivateArithmeticDyadic : ActivateArithmeticMonadic;
  return InitPixelwise(flo, element, state.layout);
}

bool InitializeMath(FloDef& flo, PEDef& element) {
  auto& state = static_cast<ArithmeticState&>(*ContextOf(element).state);
  return InitPixelwise(flo, element, state.layout);
}

// The tables and kernels stay in the state: they are made in the create step, and the initialize
// step would not build them again.
void ResetArithmetic(FloDef& flo, PEDef& element) { ResetReceptorsAndEmitter(flo, element); }

// The sources and domain of Arithmetic and Math; false after recording an error.
bool PrepArithmeticSources(FloDef& flo, PEDef& element) {
  const auto& params = static_cast<const ArithmeticParams&>(*element.privateBlock);
  InputRec& source1 = element.inputs[kSource1Input];
  // The formats are copied from the sources first, because the checks below and later BuildKernels
  // read them from the input record.
  source1.bandCount = source1.source->bandCount;
  source1.format = source1.source->format;
  InputRec* source2 = params.source2Tag ? &element.inputs[1] : nullptr;
  if (source2) {
    source2->bandCount = source2->source->bandCount;
    source2->format = source2->source->format;
  }
  // Starts with the band counts, so that the loop never looks at a band that source 2 does not
  // have.
  bool fits = !source2 || source2->bandCount == source1.bandCount;
  for (int b = 0; fits && b < source1.bandCount; ++b) {
    const BandFormat& format = source1.format[b];
    const bool selected = params.bandMask & (1u << b);
    // Every band must be canonic, also one outside the mask, but single-bit data is refused just
    // for the selected bands.
    fits = format.Canonic() && !(selected && format.dataClass == DataClass::Bit);
    if (fits && selected && source2) {
      // Both sources are read by one kernel with one record, so class and levels have to agree;
      // unconstrained bands are compared by class alone.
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
  element.bandCount = source1.bandCount;
  // The output keeps the format of source 1, which is why the kernels hold their results to that
  // source's levels.
  element.format = source1.format;
  return true;
}

// The sources are checked before the operator, so an element wrong in both ways reports the source
// or domain error.
bool PrepArithmetic(FloDef& flo, PEDef& element) {
  const auto& params = static_cast<const ArithmeticParams&>(*element.privateBlock);
  if (!PrepArithmeticSources(flo, element)) return false;
  switch (static_cast<ArithmeticOp>(params.op)) {
    case ArithmeticOp::Add:
    case ArithmeticOp::Sub:
    case ArithmeticOp::SubRev:
    case ArithmeticOp::Min:
    case ArithmeticOp::Max:
      return true;
    case ArithmeticOp::Mul:
    case ArithmeticOp::Div:
    case ArithmeticOp::DivRev:
    case ArithmeticOp::Gamma:
      // These four exist only with a constant; a second source is an error even where the formats
      // match.
      if (params.source2Tag) {
        FloError(flo, element, FloErrorCode::Source);
        return false;
      }
      return true;
    default:
      FloOperatorError(flo, element, params.op);
      return false;
  }
}

bool PrepMath(FloDef& flo, PEDef& element) {
  const auto& params = static_cast<const ArithmeticParams&>(*element.privateBlock);
  if (!PrepArithmeticSources(flo, element)) return false;
  // Accepts 1 to 6; 0 and 7 are operator errors. The kernel selection later casts the number
  // without testing it again.
  if (params.op < static_cast<uint8_t>(MathOp::Exp) || params.op > static_cast<uint8_t>(MathOp::Sqrt)) {
    FloOperatorError(flo, element, params.op);
    return false;
  }
  return true;
}

constexpr DefinitionVector kArithmeticDefinition{PrepArithmetic, nullptr};
constexpr DefinitionVector kMathDefinition{PrepMath, nullptr};

PEDef* MakeArithmetic(FloDef& flo, uint16_t tag, const RawElement& raw) {
  // The last argument tells the shared layout reader which element it reads: false for Arithmetic,
  // true for Math.
  PEDef* element = MakeArithmeticLayout(flo, tag, raw, ElementType::Arithmetic, false);
  if (element) element->definition = &kArithmeticDefinition;
  return element;
}

PEDef* MakeMath(FloDef& flo, uint16_t tag, const RawElement& raw) {
  PEDef* element = MakeArithmeticLayout(flo, tag, raw, ElementType::Math, true);
  if (element) element->definition = &kMathDefinition;
  return element;
}

bool miAnalyzeArithmetic(FloDef&, PEDef& element) {
  // The activate slot is null on purpose here: InitializeArithmetic fills it once the layout tells
  // whether there is a second source.
  element.execution = {CreateArithmetic, InitializeArithmetic, nullptr, nullptr, ResetArithmetic, nullptr};
  return true;
}

bool miAnalyzeMath(FloDef&, PEDef& element) {
  // Math has a single source, so its activation is known already and InitializeMath leaves the
  // slot alone.
  element.execution = {CreateMath, InitializeMath, ActivateArithmeticMonadic, nullptr, ResetArithmetic, nullptr};
  return true;
}

}  // namespace

// Enters both elements under their type numbers, each with the function that makes it from a
// request and the one that fills its execution steps.
void AddArithmeticElements() {
  elementTable[static_cast<uint16_t>(ElementType::Arithmetic)] = {MakeArithmetic, miAnalyzeArithmetic};
  elementTable[static_cast<uint16_t>(ElementType::Math)] = {MakeMath, miAnalyzeMath};
}

}  // namespace xserver::xie
