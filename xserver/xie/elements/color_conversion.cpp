// ConvertFromRGB and ConvertToRGB: three-band images between RGB and CIELAB, CIEXYZ, YCbCr or
// YCC. Both are a 3 x 3 matrix with three offsets and an optional non-linear step before or after
// it. Unconstrained data is converted in reals; constrained input is first taken as fractions of
// its range, and constrained output is computed in fixed point, with 20 fraction bits for data of
// at most 256 levels, rounded half up and clamped to the output's levels. Wider data take as many
// fraction bits as their sums leave room for, from 12 up to 32: the matrix entries from 16-bit
// data to bytes are a few thousandths, which 12 bits alone would leave a sixth wrong.
#include <algorithm>
#include <array>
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
#include "xserver/xie/protocol/techniques.h"

namespace xserver::xie {
namespace {

// MakeConversion reads these 12 bytes as 4 skipped, the source tag, 2 skipped, the technique
// number and the parameter length, which counts 4-byte units. A new field here must move the
// constant with it, because the parameters are cut from the raw bytes at this offset.
constexpr size_t kConvertFixedBytes = 12;  // technique parameters follow
constexpr int kBands = 3;

enum class Conversion : uint16_t { CIELab = 2, CIEXYZ = 4, YCbCr = 6, YCC = 8 };
enum class WhiteAdjust : uint16_t { Default = 0, None = 1, CIELabShift = 2 };
enum class Gamut : uint16_t { Default = 0, None = 1, ClipRGB = 2 };

// The YCC colour-difference scales and the offsets that centre them in their range.
constexpr float kYccScale1 = 1.6327f;
constexpr float kYccScale2 = 1.3409f;
constexpr float kYccOffset1 = 0.612f;
constexpr float kYccOffset2 = 0.5373f;
// The green weight is a divisor in both to-RGB matrices, so it is held at 0.01 or more to keep the
// quotients finite.
constexpr float kLowestLuma = 0.01f;
// The YCbCr matrix from RGB divides by 1 minus the red and blue weights. Holding the weights at
// 0.99 or less keeps those divisors near 0.01 or above.
constexpr float kHighestLuma = 0.99f;
// If a component of the white is below this, SetupFromRgb leaves the whole matrix undivided rather
// than divide by almost nothing.
constexpr float kSmallestWhite = 0.0001f;
constexpr double kOneOver116 = 0.008620689655172414;
constexpr double kOneThird = 0.3333333333333333;
constexpr int kByteFraction = 20;
constexpr int kWideFraction = 12;
constexpr int kMostWideFraction = 32;
// The sums of the fixed-point path stay below this, so that 64 bits hold them.
constexpr long double kFixedRoom = 0x1p62L;
constexpr uint32_t kByteLevels = 256;

using Matrix = std::array<float, 9>;

// Entries are stored row by row: the row is the output band and the column the input band. Scaling
// a column therefore rescales an input, and scaling a row rescales an output.
float& At(Matrix& m, int row, int column) { return m[row * kBands + column]; }

enum class Step : uint8_t { None, LabToXyz, XyzToLab, Clip };

// The numeric half of the set-up. The two class flags come first, then the technique's matrix,
// offsets and steps, then the scaling and fixed-point copies made by ChooseConversionPath. The
// line procedures only read it, so it stays the same for the whole image.
struct ConversionState : ElementState {
  Matrix m{};
  std::array<float, 3> offset{};
  // The entries of m and offset multiplied by 2 to the power of fraction. They are valid only for
  // constrained output, and must be made again if m, offset or fraction changes.
  std::array<int64_t, 9> fixed{};
  std::array<int64_t, 3> fixedOffset{};
  std::array<uint32_t, 3> maxOut{};
  Step before = Step::None;  // on the inputs, before the matrix
  Step after = Step::None;   // on the outputs
  bool realInput = false;    // unconstrained input
  bool integerOutput = false;
  int fraction = kByteFraction;
  // When this is false, IntegerProduct forms the same sums in long double, which is slower but
  // does not wrap.
  bool sumsFit = true;  // the fixed-point sums cannot overflow 64 bits
};

bool ToRgb(const PEDef& element) { return element.type == static_cast<uint16_t>(ElementType::ConvertToRGB); }

// The three equal bands that either conversion takes, then its technique.
bool PrepConversion(FloDef& flo, PEDef& element) {
  InputRec& input = element.inputs[0];
  input.bandCount = input.source->bandCount;
  input.format = input.source->format;
  // A band count other than 3 skips the loop, so formats of absent bands are not examined. The
  // size test matters later: activation uses band 0's width for all three lines and the scratch
  // lines are sized from it.
  bool fits = input.bandCount == kBands;
  for (int b = 0; fits && b < kBands; ++b)
    fits = input.format[b].Canonic() && input.format[b].width == input.format[0].width &&
           input.format[b].height == input.format[0].height;
  if (!fits) {
    FloError(flo, element, FloErrorCode::Match);
    return false;
  }
  // The output takes over the input's formats before PrepTechnique runs, so the technique's own
  // preparation already finds three filled bands in the element.
  element.bandCount = kBands;
  element.format = input.format;
  return PrepTechnique(flo, element, {});
}

bool PrepConvertFromRGB(FloDef& flo, PEDef& element) { return PrepConversion(flo, element); }
bool PrepConvertToRGB(FloDef& flo, PEDef& element) { return PrepConversion(flo, element); }

constexpr DefinitionVector kConvertFromRGBDefinition{PrepConvertFromRGB, nullptr};
constexpr DefinitionVector kConvertToRGBDefinition{PrepConvertToRGB, nullptr};

// Shared parser of both directions. The checks are ordered so that nothing is read before its
// length is known: the fixed part, then a source tag that is not 0, then the parameter length.
// Each of these failures records an error under the tag and gives null, since no element exists
// yet to hang it on.
PEDef* MakeConversion(FloDef& flo, uint16_t tag, const RawElement& raw, ElementType type) {
  const auto typeNumber = static_cast<uint16_t>(type);
  if (raw.bytes.size() < kConvertFixedBytes) {
    FloErrorAt(flo, tag, typeNumber, FloErrorCode::Length);
    return nullptr;
  }
  base::ByteReader in = raw.Reader();
  in.Skip(4);
  const uint16_t source = in.U16();
  in.Skip(2);
  const uint16_t technique = in.U16();
  const uint16_t lenParams = in.U16();
  if (source == 0) {
    FloErrorAt(flo, tag, typeNumber, FloErrorCode::Source);
    return nullptr;
  }
  // The sum is taken in 64 bits and extra bytes at the end are accepted. With lenParams 5 the
  // element needs at least 12 + 20 = 32 bytes; this test is what makes the subspan below valid.
  if (kConvertFixedBytes + uint64_t{lenParams} * 4 > raw.bytes.size()) {
    FloErrorAt(flo, tag, typeNumber, FloErrorCode::Length);
    return nullptr;
  }
  PEDef* element = MakePEDef(flo, tag, raw, 1);
  if (!element) return nullptr;
  element->flags |= kProcessElement;
  element->definition = type == ElementType::ConvertToRGB ? &kConvertToRGBDefinition : &kConvertFromRGBDefinition;
  const TechniqueParams params{raw.bytes.subspan(kConvertFixedBytes, size_t{lenParams} * 4), raw.order, lenParams,
                               false, typeNumber};
  const auto group = type == ElementType::ConvertToRGB ? TechniqueGroup::ConvertToRGB : TechniqueGroup::ConvertFromRGB;
  // The element is returned whether or not the technique could be copied; its source tag is filled
  // in only after a successful copy.
  if (CopyTechnique(flo, *element, static_cast<uint8_t>(group), technique, params))
    element->inputs[0].sourceTag = source;
  return element;
}

PEDef* MakeConvertFromRGB(FloDef& flo, uint16_t tag, const RawElement& raw) {
  return MakeConversion(flo, tag, raw, ElementType::ConvertFromRGB);
}
PEDef* MakeConvertToRGB(FloDef& flo, uint16_t tag, const RawElement& raw) {
  return MakeConversion(flo, tag, raw, ElementType::ConvertToRGB);
}

// The set-up of the matrix by technique.

Matrix MatrixOf(const double (&values)[9]) {
  Matrix m{};
  for (int i = 0; i < 9; ++i) m[i] = static_cast<float>(values[i]);
  return m;
}

// No white technique reads as 0, the same number as WhiteAdjust::Default, so the set-up treats
// both cases alike.
uint16_t WhiteNumber(const CieParams& cie) { return cie.white.technique ? cie.white.technique->number : 0; }
bool ClipsGamut(const GamutPart& gamut) {
  return gamut.technique && gamut.technique->number == static_cast<uint16_t>(Gamut::ClipRGB);
}

// Expands along the first row; the arguments are the matrix entries row by row.
double Determinant(double a, double b, double c, double d, double e, double f, double g, double h, double i) {
  return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
}

// Scales column j by w[j], where m w = (1, 1, 1): the white of CIELAB becomes RGB white.
void NormaliseColumnsToWhite(Matrix& m) {
  const auto e = [&](int r, int c) { return static_cast<double>(At(m, r, c)); };
  double det = Determinant(e(0, 0), e(0, 1), e(0, 2), e(1, 0), e(1, 1), e(1, 2), e(2, 0), e(2, 1), e(2, 2));
  // A singular matrix has no solution w. A divisor of 1 avoids dividing by zero and lets the
  // scaling go on with finite numbers.
  if (det == 0) det = 1;
  std::array<double, 3> w{};
  // Cramer's rule: w[j] is the determinant with column j replaced by ones, over the determinant of
  // m. For a diagonal of 2, 4, 5 the determinant is 40 and the first replaced one is 20, so w[0]
  // is 0.5 and the first entry becomes 2 * 0.5 = 1. All of w must be known before the last loop,
  // which overwrites the matrix that e reads.
  for (int j = 0; j < kBands; ++j) {
    std::array<double, 9> replaced{};
    for (int r = 0; r < kBands; ++r)
      for (int c = 0; c < kBands; ++c) replaced[r * 3 + c] = c == j ? 1.0 : e(r, c);
    w[j] = Determinant(replaced[0], replaced[1], replaced[2], replaced[3], replaced[4], replaced[5], replaced[6],
                       replaced[7], replaced[8]) /
           det;
  }
  for (int r = 0; r < kBands; ++r)
    for (int c = 0; c < kBands; ++c) At(m, r, c) = static_cast<float>(e(r, c) * w[c]);
}

// Multiplying column c has the same effect as multiplying input band c before the matrix is
// applied.
void ScaleColumns(Matrix& m, const double (&by)[3]) {
  for (int r = 0; r < kBands; ++r)
    for (int c = 0; c < kBands; ++c) At(m, r, c) = static_cast<float>(At(m, r, c) * by[c]);
}

float Limited(double value, float low, float high) {
  const auto v = static_cast<float>(value);
  return v < low ? low : v > high ? high : v;
}

// Builds the matrix for inputs as the technique defines them, before any scaling by levels. It
// needs realInput to be set already, and the technique number to agree with the type of the
// parameter block, since the number alone picks the cast.
void SetupToRgb(ConversionState& state, const PEDef& element) {
  const auto technique = static_cast<Conversion>(element.technique->number);
  const InputRec& input = element.inputs[0];
  const TechniqueBlock* block = element.techniqueBlock.get();
  state.before = state.after = Step::None;
  state.offset = {};
  switch (technique) {
    case Conversion::CIELab:
    case Conversion::CIEXYZ: {
      const auto& cie = static_cast<const CieParams&>(*block);
      state.m = MatrixOf(cie.matrix);
      const auto white = static_cast<WhiteAdjust>(WhiteNumber(cie));
      // A white point shift scales the columns for either CIE technique. Without it, CIELAB still
      // needs (1, 1, 1) to become RGB white, because that is what LabToXyz makes of L = 100, a = b
      // = 0; CIEXYZ then keeps the client's matrix as given.
      if (white == WhiteAdjust::CIELabShift)
        ScaleColumns(state.m, cie.white.whitePoint);
      else if (technique == Conversion::CIELab && (white == WhiteAdjust::None || white == WhiteAdjust::Default))
        NormaliseColumnsToWhite(state.m);
      if (technique == Conversion::CIELab) state.before = Step::LabToXyz;
      if (ClipsGamut(cie.gamut)) state.after = Step::Clip;
      return;
    }
    case Conversion::YCbCr: {
      const auto& y = static_cast<const YCbCrParams&>(*block);
      const auto lr = static_cast<float>(y.luma[0]), lb = static_cast<float>(y.luma[2]);
      const float g = Limited(y.luma[1], kLowestLuma, kHighestLuma);
      // Red is Y plus a multiple of the third band, blue is Y plus a multiple of the second, and
      // green is what remains of Y after both, divided by its weight. Weights 0.299, 0.587, 0.114
      // give 1.402 for red, 1.772 for blue, and about 1, -0.344 and -0.714 for green.
      state.m = {1, 0, 2 - 2 * lr, (1 - lr - lb) / g, -2 * lb * (1 - lb) / g, -2 * lr * (1 - lr) / g, 1, 2 - 2 * lb, 0};
      for (int b = 0; b < kBands; ++b) state.offset[b] = static_cast<float>(y.bias[b]);
      if (ClipsGamut(y.gamut)) state.after = Step::Clip;
      return;
    }
    case Conversion::YCC: {
      const auto& y = static_cast<const YCCParams&>(*block);
      const auto lr = static_cast<float>(y.luma[0]), lb = static_cast<float>(y.luma[2]);
      // Green is the only divisor in this matrix, so a lower limit is enough.
      const float g = std::max(static_cast<float>(y.luma[1]), kLowestLuma);
      state.m = {1, 0, 1, (1 - lr - lb) / g, -lb / g, -lr / g, 1, 1, 0};
      // Constrained YCC is stored scaled and shifted. The columns undo the scales that
      // SetupFromRgb divides by, and the offsets, in input pixels, mark the zero of the colour
      // differences: with 256 levels, 255 * 0.612 = 156.06 and 255 * 0.5373, about 137.01.
      if (!state.realInput) {
        const auto scale = static_cast<float>(y.scale);
        const double by[3] = {scale, scale * kYccScale1, scale * kYccScale2};
        ScaleColumns(state.m, by);
        state.offset = {0, static_cast<float>(input.format[1].levels - 1) * kYccOffset1,
                        static_cast<float>(input.format[2].levels - 1) * kYccOffset2};
      }
      if (ClipsGamut(y.gamut)) state.after = Step::Clip;
      return;
    }
  }
}

// The counterpart of ScaleColumns on the output side: dividing row r divides output band r.
void DivideRows(Matrix& m, const std::array<double, 3>& by) {
  for (int r = 0; r < kBands; ++r)
    for (int c = 0; c < kBands; ++c) At(m, r, c) = static_cast<float>(At(m, r, c) / by[r]);
}

// The reverse set-up. It reads integerOutput, and offsets here are in output pixels, to be added
// after the matrix, whereas SetupToRgb leaves them in input pixels.
void SetupFromRgb(ConversionState& state, const PEDef& element) {
  const auto technique = static_cast<Conversion>(element.technique->number);
  const TechniqueBlock* block = element.techniqueBlock.get();
  state.before = state.after = Step::None;
  state.offset = {};
  switch (technique) {
    case Conversion::CIELab:
    case Conversion::CIEXYZ: {
      const auto& cie = static_cast<const CieParams&>(*block);
      state.m = MatrixOf(cie.matrix);
      const auto white = static_cast<WhiteAdjust>(WhiteNumber(cie));
      std::array<double, 3> w{};
      bool normalise = false;
      if (white == WhiteAdjust::CIELabShift) {
        w = {cie.white.whitePoint[0], cie.white.whitePoint[1], cie.white.whitePoint[2]};
        normalise = true;
      } else if (technique == Conversion::CIELab && (white == WhiteAdjust::None || white == WhiteAdjust::Default)) {
        // A row's sum is what RGB white (1, 1, 1) gives in that band. Dividing each row by its sum
        // sends white to (1, 1, 1), which XyzToLab turns into L = 116 - 16 = 100 and a = b = 0.
        for (int r = 0; r < kBands; ++r) w[r] = double{At(state.m, r, 0)} + At(state.m, r, 1) + At(state.m, r, 2);
        normalise = true;
      }
      if (normalise && w[0] >= kSmallestWhite && w[1] >= kSmallestWhite && w[2] >= kSmallestWhite)
        DivideRows(state.m, w);
      if (technique == Conversion::CIELab) state.after = Step::XyzToLab;
      return;
    }
    case Conversion::YCbCr: {
      const auto& y = static_cast<const YCbCrParams&>(*block);
      const float lr = Limited(y.luma[0], kLowestLuma, kHighestLuma);
      const float lg = Limited(y.luma[1], kLowestLuma, kHighestLuma);
      const float lb = Limited(y.luma[2], kLowestLuma, kHighestLuma);
      // The rows are luma, then blue and red differences scaled so that full blue or full red
      // gives 0.5. With weights 0.299, 0.587, 0.114 the second row is about -0.169, -0.331, 0.5;
      // it sums to 0, so greys carry no colour difference.
      state.m = {lr,
                 lg,
                 lb,
                 -0.5f * lr / (1 - lb),
                 -0.5f * lg / (1 - lb),
                 0.5f,
                 0.5f,
                 -0.5f * lg / (1 - lr),
                 -0.5f * lb / (1 - lr)};
      for (int b = 0; b < kBands; ++b) state.offset[b] = static_cast<float>(y.bias[b]);
      return;
    }
    case Conversion::YCC: {
      const auto& y = static_cast<const YCCParams&>(*block);
      const auto lr = static_cast<float>(y.luma[0]), lb = static_cast<float>(y.luma[2]);
      const float lg = std::max(static_cast<float>(y.luma[1]), kLowestLuma);
      // The rows are luma, blue minus luma and red minus luma, without the halving scale of YCbCr.
      // The scales and offsets below are applied only when the result has to fit a band's levels.
      state.m = {lr, lg, lb, -lr, -lg, 1 - lb, 1 - lr, -lg, -lb};
      if (state.integerOutput) {
        const auto scale = static_cast<float>(y.scale);
        DivideRows(state.m, {scale, scale * kYccScale1, scale * kYccScale2});
        state.offset = {0, static_cast<float>(element.format[1].levels - 1) * kYccOffset1,
                        static_cast<float>(element.format[2].levels - 1) * kYccOffset2};
      }
      return;
    }
  }
}

// Multiplies by 2 to the power of fraction, so 0.5 with 20 bits is 524288. The result is held
// within plus or minus 2^62, so that an enormous parameter cannot leave the range of int64_t.
int64_t Fixed(float value, int fraction) {
  const auto room = static_cast<int64_t>(kFixedRoom);
  return SaturatingInteger(std::ldexp(static_cast<long double>(value), fraction), -room, room);
}

// The largest value that a band of the class can hold.
long double LargestValue(DataClass dataClass) {
  // The bound follows the storage class and not the level count, so it also covers a pixel value
  // above its band's levels.
  switch (dataClass) {
    case DataClass::Bit:
      return 1;
    case DataClass::Byte:
      return std::numeric_limits<uint8_t>::max();
    case DataClass::Pair:
      return std::numeric_limits<uint16_t>::max();
    default:
      return std::numeric_limits<uint32_t>::max();
  }
}

// The largest magnitude that a sum of the fixed-point path can reach, before the fraction bits.
long double LargestSum(const ConversionState& state, const InputRec& input) {
  long double largest = 0;
  for (int r = 0; r < kBands; ++r) {
    // The 1 covers the rounding half that IntegerProduct adds. Since magnitudes are summed, the
    // bound holds for the partial sums too, whatever the signs of the entries.
    long double sum = std::fabs(static_cast<long double>(state.offset[r])) + 1;
    for (int c = 0; c < kBands; ++c)
      sum += std::fabs(static_cast<long double>(state.m[r * kBands + c])) * LargestValue(input.format[c].dataClass);
    largest = std::max(largest, sum);
  }
  return largest;
}

// Constrained inputs become fractions of their range; constrained outputs are computed in fixed point.
void ChooseConversionPath(ConversionState& state, const PEDef& element) {
  // Real data is converted with the technique's matrix as it stands; the scaling below is for
  // inputs that have levels.
  if (state.realInput) return;
  const InputRec& input = element.inputs[0];
  uint32_t lmin = std::numeric_limits<uint32_t>::max(), lmax = 0;
  for (int b = 0; b < kBands; ++b) {
    lmin = std::min(lmin, input.format[b].levels);
    lmax = std::max(lmax, input.format[b].levels);
    if (state.integerOutput) {
      lmin = std::min(lmin, element.format[b].levels);
      lmax = std::max(lmax, element.format[b].levels);
    }
  }
  // Dividing column c by levels - 1 lets the products take raw pixels: 255 of 256 levels then
  // counts as 1.0. It must come before the real-output return, since MatrixProduct depends on it
  // as well.
  for (int r = 0; r < kBands; ++r)
    for (int c = 0; c < kBands; ++c)
      At(state.m, r, c) = static_cast<float>(At(state.m, r, c) / (static_cast<double>(input.format[c].levels) - 1));
  if (!state.integerOutput) return;
  state.after = Step::None;  // the gamut is the output's levels
  // Multiplying by the top level turns a result of 1.0 into the highest pixel value. From 256
  // levels to 256 levels this cancels the division above, and the entries are the technique's own
  // again, up to rounding.
  for (int r = 0; r < kBands; ++r) {
    state.maxOut[r] = element.format[r].levels - 1;
    for (int c = 0; c < kBands; ++c) At(state.m, r, c) = static_cast<float>(At(state.m, r, c) * state.maxOut[r]);
  }
  const auto technique = static_cast<Conversion>(element.technique->number);
  if (ToRgb(element) && (technique == Conversion::YCbCr || technique == Conversion::YCC)) {
    // The bias is in input pixels: subtracted before the matrix.
    const std::array<float, 3> bias = state.offset;
    // This follows the scaling because the products must be in output levels. For 256 levels, a
    // bias of (0, 128, 128) and a red row of 1, 0, 1.402, the offset is -179.456, so red is Y +
    // 1.402 * (Cr - 128).
    for (int r = 0; r < kBands; ++r)
      state.offset[r] = -(At(state.m, r, 0) * bias[0] + At(state.m, r, 1) * bias[1] + At(state.m, r, 2) * bias[2]);
  }
  const long double largest = LargestSum(state, input);
  // Bit bands are kept out because their pixels are not whole bytes. ChooseProcedures applies the
  // same test to pick the byte or the 16-bit product, so the two should change together.
  if (lmin > 2 && lmax <= kByteLevels) {
    state.fraction = kByteFraction;
  } else {
    // Starting at 12, a bit is added while the largest sum would still stay below 2^62. A largest
    // sum of 2^40 stops at 21 bits, since a 22nd would reach 2^62 exactly; a sum of 2^16 goes on
    // to the limit of 32.
    state.fraction = kWideFraction;
    while (state.fraction < kMostWideFraction && std::ldexp(largest, state.fraction + 1) < kFixedRoom) ++state.fraction;
  }
  // Tested with the final fraction, because neither the fixed 20 bits of the byte case nor the
  // starting 12 bits were checked against the room.
  state.sumsFit = std::ldexp(largest, state.fraction) < kFixedRoom;
  for (int i = 0; i < 9; ++i) state.fixed[i] = Fixed(state.m[i], state.fraction);
  for (int r = 0; r < kBands; ++r) state.fixedOffset[r] = Fixed(state.offset[r], state.fraction);
}

float CubeRoot(float x) {
  // Zero is answered at once: each Newton step would only take a third off d, so the relative test
  // below would never stop the loop early.
  if (x == 0) return 0;
  const double a = std::fabs(static_cast<double>(x));
  // The starting guess depends on the magnitude, and the sign is put back at the end. For x = 8
  // the guess is 1 + 0.125 * 8 = 2, the first step is (2 - 8 / 4) / 3 = 0, and the loop stops with
  // 2.
  double d = a < 1 ? (a + 1) * 0.5 : a < 1000 ? 1 + 0.125 * a : 10 + 0.0125 * a;
  for (int i = 0; i < 100; ++i) {  // Newton's steps converge in far fewer
    const double step = (d - a / (d * d)) * kOneThird;
    d -= step;
    // Goes on while the step is at least a millionth of d. The negated form also leaves the loop
    // when a NaN makes the comparison false.
    if (!(1e-6 * d <= std::fabs(step))) break;
  }
  return static_cast<float>(x < 0 ? -d : d);
}

void LabToXyz(std::array<double, 3>& v) {
  const auto fy = static_cast<float>((v[0] + 16) * kOneOver116);
  const auto fx = static_cast<float>(fy + v[1] / 500);
  const auto fz = static_cast<float>(fy - v[2] / 200);
  v = {static_cast<float>(fx * fx * fx), static_cast<float>(fy * fy * fy), static_cast<float>(fz * fz * fz)};
}

void XyzToLab(std::array<double, 3>& v) {
  const float fx = CubeRoot(static_cast<float>(v[0]));
  const float fy = CubeRoot(static_cast<float>(v[1]));
  const float fz = CubeRoot(static_cast<float>(v[2]));
  v = {116.0 * fy - 16, 500.0 * (double{fx} - fy), 200.0 * (double{fy} - fz)};
}

void Clip(std::array<double, 3>& v) {
  // Written as "not above 0" so that a NaN becomes 0 along with the negatives.
  for (double& value : v) value = !(value > 0) ? 0 : value > 1 ? 1 : value;
}

void Apply(Step step, std::array<double, 3>& v) {
  switch (step) {
    case Step::None:
      return;
    case Step::LabToXyz:
      return LabToXyz(v);
    case Step::XyzToLab:
      return XyzToLab(v);
    case Step::Clip:
      return Clip(v);
  }
}

struct ConversionContext;

// The conversion context's procedures: `transform` makes the three output lines from the three
// input lines; `post` runs on the output lines after it; the converters widen a band's line into
// its scratch line of 16-bit values, or narrow it back.
using Transform = void (*)(const std::array<uint8_t*, 3>& outputs, const std::array<const uint8_t*, 3>& inputs,
                           const ConversionContext& context, uint32_t width);
using Post = void (*)(const std::array<uint8_t*, 3>& outputs, uint32_t width);
using Converter = void (*)(const uint8_t* from, uint8_t* to, uint32_t width);

// Adds to the numbers the procedures that ChooseProcedures picks from them. The element's context
// owns it through its state pointer, so it lives across activations.
struct ConversionContext : ConversionState {
  Transform transform = nullptr;
  Post post = nullptr;
  std::array<Converter, 3> inConvert{}, outConvert{};
  // One line serves both the input and the output converter of a band, and stays empty for a band
  // that has neither.
  std::array<std::vector<uint8_t>, 3> scratch;  // width 16-bit values a band, for its converters
};

template <class T>
T Value(const uint8_t* line, uint32_t x) {
  // Copying the bytes reads the pixel without assuming alignment and without aliasing the byte
  // buffer as another type.
  T value;
  std::memcpy(&value, line + size_t{x} * sizeof(T), sizeof(T));
  return value;
}
template <class T>
void SetValue(uint8_t* line, uint32_t x, T value) {
  std::memcpy(line + size_t{x} * sizeof(T), &value, sizeof(T));
}

// The matrix product in extended precision, stored as single precision, from inputs of type T;
// with real inputs, the step before the matrix (CIELAB to XYZ) first.
template <class T, bool kBefore>
void MatrixProduct(const std::array<uint8_t*, 3>& outputs, const std::array<const uint8_t*, 3>& inputs,
                   const ConversionContext& context, uint32_t width) {
  for (uint32_t x = 0; x < width; ++x) {
    std::array<double, 3> v{double(Value<T>(inputs[0], x)), double(Value<T>(inputs[1], x)),
                            double(Value<T>(inputs[2], x))};
    if constexpr (kBefore) Apply(context.before, v);
    for (int r = 0; r < kBands; ++r) {
      // The products are summed in long double and rounded once, on storing, so single-precision
      // errors do not build up across the three terms.
      const long double sum = static_cast<long double>(context.m[r * 3]) * v[0] +
                              static_cast<long double>(context.m[r * 3 + 1]) * v[1] +
                              static_cast<long double>(context.m[r * 3 + 2]) * v[2];
      SetValue<float>(outputs[r], x, static_cast<float>(sum));
    }
  }
}

// The fixed-point product: rounded half up, negative sums 0, at most the output's top level.
template <class T>
void IntegerProduct(const std::array<uint8_t*, 3>& outputs, const std::array<const uint8_t*, 3>& inputs,
                    const ConversionContext& context, uint32_t width) {
  const int64_t half = int64_t{1} << (context.fraction - 1);
  for (uint32_t x = 0; x < width; ++x) {
    // All three inputs of a pixel are read before any output is stored. The scratch lines depend
    // on this order, because a band's result may overwrite the very pixel it was read from.
    const std::array<int64_t, 3> p{Value<T>(inputs[0], x), Value<T>(inputs[1], x), Value<T>(inputs[2], x)};
    for (int r = 0; r < kBands; ++r) {
      const int64_t* f = &context.fixed[r * 3];
      uint32_t out = 0;
      if (!context.sumsFit) {
        // Parameters so large that the sum may pass 64 bits: the same sum in extended precision.
        const long double s = static_cast<long double>(f[0]) * p[0] + static_cast<long double>(f[1]) * p[1] +
                              static_cast<long double>(f[2]) * p[2] + context.fixedOffset[r] + half;
        out = s < 0 ? 0
                    : static_cast<uint32_t>(std::min(static_cast<long double>(context.maxOut[r]),
                                                     std::floor(std::ldexp(s, -context.fraction))));
      } else {
        const int64_t s = f[0] * p[0] + f[1] * p[1] + f[2] * p[2] + context.fixedOffset[r] + half;
        // Negative sums are answered before the shift, so the shift is a plain floor. With 20
        // bits, a result of 1.5 plus the half is 2.0 and gives 2; a result of 256.4 with top level
        // 255 gives 255.
        out = s < 0 ? 0 : static_cast<uint32_t>(std::min<int64_t>(context.maxOut[r], s >> context.fraction));
      }
      SetValue<T>(outputs[r], x, static_cast<T>(out));
    }
  }
}

// The steps after the matrix, on the real output lines.
template <Step kStep>
void PostStep(const std::array<uint8_t*, 3>& outputs, uint32_t width) {
  // Reads and writes the lines as floats in place, so it is valid only after a MatrixProduct.
  for (uint32_t x = 0; x < width; ++x) {
    std::array<double, 3> v{Value<float>(outputs[0], x), Value<float>(outputs[1], x), Value<float>(outputs[2], x)};
    Apply(kStep, v);
    for (int r = 0; r < kBands; ++r) SetValue<float>(outputs[r], x, static_cast<float>(v[r]));
  }
}

void BitsTo16(const uint8_t* from, uint8_t* to, uint32_t width) {
  for (uint32_t x = 0; x < width; ++x)
    SetValue<uint16_t>(to, x, static_cast<uint16_t>(CanonicalLine<DataClass::Bit>::Get(from, x)));
}
void BytesTo16(const uint8_t* from, uint8_t* to, uint32_t width) {
  for (uint32_t x = 0; x < width; ++x) SetValue<uint16_t>(to, x, from[x]);
}
// Nothing is lost in the narrowing: IntegerProduct has already clamped the values to the band's
// top level, at most 255 where this converter is chosen.
void SixteenToBytes(const uint8_t* from, uint8_t* to, uint32_t width) {
  for (uint32_t x = 0; x < width; ++x) to[x] = static_cast<uint8_t>(Value<uint16_t>(from, x));
}
void SixteenToBits(const uint8_t* from, uint8_t* to, uint32_t width) {
  for (uint32_t x = 0; x < width; ++x) CanonicalLine<DataClass::Bit>::Set(to, x, Value<uint16_t>(from, x) != 0);
}

// The procedures of the chosen path: reals throughout; byte or 16-bit inputs to real outputs; or
// fixed point between bytes, or between 16-bit values with the narrower bands converted.
bool ChooseProcedures(FloDef& flo, PEDef& element, ConversionContext& context) {
  const InputRec& input = element.inputs[0];
  uint32_t lmin = std::numeric_limits<uint32_t>::max(), lmax = 0;
  for (int b = 0; b < kBands; ++b) {
    lmin = std::min(lmin, input.format[b].levels);
    lmax = std::max(lmax, input.format[b].levels);
    if (context.integerOutput) {
      lmin = std::min(lmin, element.format[b].levels);
      lmax = std::max(lmax, element.format[b].levels);
    }
  }
  context.inConvert = {};
  context.outConvert = {};
  context.post = nullptr;
  // For constrained output ChooseConversionPath has already set the step to None, so no float step
  // is ever attached to integer lines. That function must therefore run first.
  switch (context.after) {
    case Step::XyzToLab:
      context.post = PostStep<Step::XyzToLab>;
      break;
    case Step::Clip:
      context.post = PostStep<Step::Clip>;
      break;
    default:
      break;
  }
  if (context.realInput) {
    context.transform = context.before == Step::None ? MatrixProduct<float, false> : MatrixProduct<float, true>;
    return true;
  }
  // One band outside the byte range moves all three to 16 bits. With 256-level inputs and
  // 4096-level outputs, the inputs are widened through scratch and the outputs are written
  // directly.
  const bool bytes = lmin > 2 && lmax <= kByteLevels;
  const auto convertIn = [&](int b) {
    // A null converter means that the band's line is passed to the 16-bit product as it is.
    const uint32_t levels = input.format[b].levels;
    context.inConvert[b] = levels <= 2 ? BitsTo16 : levels <= kByteLevels ? BytesTo16 : nullptr;
  };
  if (!context.integerOutput) {
    context.transform = bytes ? MatrixProduct<uint8_t, false> : MatrixProduct<uint16_t, false>;
    if (!bytes)
      for (int b = 0; b < kBands; ++b) convertIn(b);
  } else {
    context.transform = bytes ? IntegerProduct<uint8_t> : IntegerProduct<uint16_t>;
    if (!bytes) {
      for (int b = 0; b < kBands; ++b) {
        convertIn(b);
        const uint32_t levels = element.format[b].levels;
        context.outConvert[b] = levels <= 2 ? SixteenToBits : levels <= kByteLevels ? SixteenToBytes : nullptr;
      }
    }
  }
  for (int b = 0; b < kBands; ++b) {
    context.scratch[b] = {};
    if (!context.inConvert[b] && !context.outConvert[b]) continue;
    try {
      // Two bytes a pixel, with 4 to spare. The output width serves for the input too, since both
      // bands have the same size.
      context.scratch[b].assign(size_t{element.format[b].width} * 2 + 4, 0);
    } catch (const std::bad_alloc&) {
      FloError(flo, element, FloErrorCode::Alloc);
      return false;
    }
  }
  return true;
}

// The matrix and path are set up when the context is made: a photoflo whose formats or parameters
// can have changed is analysed and its contexts made again before it runs. A path that cannot be
// set up records its error, which ends the photoflo before it starts.
bool CreateColorConversion(FloDef& flo, PEDef& element) {
  if (!MakePETex(flo, element, false, true)) return false;
  auto* state = new (std::nothrow) ConversionContext{};
  if (!state) {
    FloError(flo, element, FloErrorCode::Alloc);
    return false;
  }
  // The context takes ownership before the set-up begins, so the early returns below do not leak
  // the state.
  ContextOf(element).state.reset(state);
  ConversionContext& context = *state;
  const InputRec& input = element.inputs[0];
  context.realInput = input.format[0].dataClass == DataClass::Unconstrained;
  context.integerOutput = element.format[0].dataClass != DataClass::Unconstrained;
  if (context.realInput && context.integerOutput) {
    FloError(flo, element, FloErrorCode::Implementation);
    return true;
  }
  // The order is fixed: the set-up reads the two flags, ChooseConversionPath rescales the matrix
  // it made, and ChooseProcedures reads the steps left by that. Scaling the matrix a second time
  // would spoil it, so this sequence runs once for each new state.
  if (ToRgb(element))
    SetupToRgb(context, element);
  else
    SetupFromRgb(context, element);
  ChooseConversionPath(context, element);
  ChooseProcedures(flo, element, context);
  return true;
}

// The final test also stops on an error recorded during creation, since CreateColorConversion
// returns true after such an error.
bool InitializeColorConversion(FloDef& flo, PEDef& element) {
  return InitReceptors(flo, element, 0, 1) && InitEmitter(flo, element, 0, -1) && !flo.Failed();
}

bool ActivateColorConversion(FloDef& flo, PEDef& element) {
  PETex& pet = ContextOf(element);
  auto& context = static_cast<ConversionContext&>(*pet.state);
  ReceptorRec& receptor = pet.receptors[0];
  const uint32_t width = element.format[0].width;
  bool blocked = false;  // a consumer must take output first: run on after it
  // Each turn converts one line of all three bands. Nothing is counted until all six lines are at
  // hand, so a turn that breaks off for a missing line starts again at the same line on the next
  // activation.
  while (!flo.Failed()) {
    std::array<const uint8_t*, 3> sources{};
    std::array<uint8_t*, 3> outputs{};
    bool missing = false;
    for (int b = 0; b < kBands && !missing; ++b) {
      sources[b] = GetSourceLine(flo, pet, receptor.band[b], 1, true);
      missing = !sources[b];
    }
    for (int b = 0; b < kBands && !missing; ++b) {
      outputs[b] = GetOutputLine(flo, pet, pet.emitter[b], true);
      missing = !outputs[b];
      // A refusal without an error means that the output is full for now; a missing source line
      // leaves the flag false.
      blocked = missing && !flo.Failed();
    }
    if (missing) break;
    // The output lines are the element's own, never a source's. A band with converters is read and
    // written through its scratch line, pixel by pixel in place.
    std::array<const uint8_t*, 3> inputs = sources;
    std::array<uint8_t*, 3> results = outputs;
    for (int b = 0; b < kBands; ++b) {
      if (context.inConvert[b]) {
        context.inConvert[b](sources[b], context.scratch[b].data(), width);
        inputs[b] = context.scratch[b].data();
      }
      if (context.outConvert[b]) results[b] = context.scratch[b].data();
    }
    context.transform(results, inputs, context, width);
    // Integer results go from scratch to the real output lines here. The step after the matrix
    // works on the output lines themselves, and does not meet converted bands, as those arise only
    // without a post step or on the input side.
    for (int b = 0; b < kBands; ++b)
      if (context.outConvert[b]) context.outConvert[b](context.scratch[b].data(), outputs[b], width);
    if (context.post) context.post(outputs, width);
    // All six positions advance together, which keeps the bands on the same line.
    for (int b = 0; b < kBands; ++b) {
      ++receptor.band[b].current;
      ++pet.emitter[b].current;
    }
  }
  // Runs however the loop ended, so that consumed source lines are let go; a band's output is
  // flushed here once its last line has been written.
  for (int b = 0; b < kBands; ++b) {
    ReleaseSourceLines(flo, pet, receptor.band[b]);
    BandRec& output = pet.emitter[b];
    if (output.current == output.format->height) FlushOutput(flo, pet, output);
  }
  return blocked;
}

void ResetColorConversion(FloDef& flo, PEDef& element) { ResetReceptorsAndEmitter(flo, element); }

// The two directions share one design; their vectors differ only in the create entry.
bool CreateConvertToRGB(FloDef& flo, PEDef& element) { return CreateColorConversion(flo, element); }
bool CreateConvertFromRGB(FloDef& flo, PEDef& element) { return CreateColorConversion(flo, element); }

// The technique and its block are checked here because the set-up dereferences both without a
// test. The procedures go into the execution record in its fixed order, with null for the two
// entries this element does not use.
bool AnalyzeColorConversion(FloDef& flo, PEDef& element, bool (*create)(FloDef&, PEDef&)) {
  if (!element.technique || !element.techniqueBlock) {
    FloError(flo, element, FloErrorCode::Implementation);
    return false;
  }
  element.execution = {create,  InitializeColorConversion, ActivateColorConversion,
                       nullptr, ResetColorConversion,      nullptr};
  return true;
}

bool miAnalyzeConvertToRGB(FloDef& flo, PEDef& element) {
  return AnalyzeColorConversion(flo, element, CreateConvertToRGB);
}
bool miAnalyzeConvertFromRGB(FloDef& flo, PEDef& element) {
  return AnalyzeColorConversion(flo, element, CreateConvertFromRGB);
}

}  // namespace

// Pairs the parser with the analyser for each direction, indexed by element type number.
void AddColorConversionElements() {
  elementTable[static_cast<uint16_t>(ElementType::ConvertFromRGB)] = {MakeConvertFromRGB, miAnalyzeConvertFromRGB};
  elementTable[static_cast<uint16_t>(ElementType::ConvertToRGB)] = {MakeConvertToRGB, miAnalyzeConvertToRGB};
}

}  // namespace xserver::xie
