/*
 * Transforms 8 x 8 blocks between samples and coefficients in fixed-point integers, first along
 * the rows and then down the columns. Both directions share the two rotations, with Forward adding
 * and subtracting mirrored inputs before them and Inverse doing so with the results after them.
 * The row pass leaves values scaled by 4, and the column pass counts on that, so the two shifts
 * have to change together.
 */
#include "xserver/codecs/jpeg/dct.h"

namespace xserver::codecs::jpeg {
namespace {

// The constants have 13 fraction bits. The first pass keeps two; the second drops them and the transform's factor of 8.
constexpr int kConstantBits = 13;
constexpr int kKeptBits = 2;
constexpr int kFirstPassShift = kConstantBits - kKeptBits;
constexpr int kSecondPassShift = kConstantBits + kKeptBits + 3;

// Each factor is multiplied by 8192 and rounded. The names show three decimals only: 0.299 * 8192
// would give 2449, not 2446.
constexpr int kFix0_299 = 2446;
constexpr int kFix0_390 = 3196;
constexpr int kFix0_541 = 4433;
constexpr int kFix0_765 = 6270;
constexpr int kFix0_900 = 7373;
constexpr int kFix1_176 = 9633;
constexpr int kFix1_501 = 12299;
constexpr int kFix1_848 = 15137;
constexpr int kFix1_962 = 16069;
constexpr int kFix2_053 = 16819;
constexpr int kFix2_563 = 20995;
constexpr int kFix3_073 = 25172;
constexpr int kOne = 1 << kConstantBits;

template <class T>
using Line = std::array<T, kBlockSide>;

template <class T>
constexpr T Descale(T value, int shift) {
  // Adding half of the divisor first rounds to the nearest, halves upwards: with a shift of 1, 5
  // becomes 3 and -5 becomes -2. The shift must be at least 1.
  return (value + (T{1} << (shift - 1))) >> shift;
}

// The rotations of the even and of the odd half are their own transposes, so they serve both directions.
template <class T>
[[gnu::always_inline]] inline std::array<T, 2> RotateEven(T a, T b) {
  // The shared product makes three multiplications do the work of four: the results are a * 1.306
  // + b * 0.541 and a * 0.541 - b * 1.307.
  const T shared = (a + b) * kFix0_541;
  return {shared + a * kFix0_765, shared - b * kFix1_848};
}

template <class T>
[[gnu::always_inline]] inline std::array<T, 4> RotateOdd(T a, T b, T c, T d) {
  // Nine multiplications in place of the sixteen of a full 4 x 4 matrix; each shared product
  // enters two or more results.
  const T shared = (a + b + c + d) * kFix1_176;
  const T ad = (a + d) * -kFix0_900;
  const T bc = (b + c) * -kFix2_563;
  const T bd = (b + d) * -kFix1_962 + shared;
  const T ac = (a + c) * -kFix0_390 + shared;
  return {a * kFix1_501 + ad + ac, b * kFix3_073 + bc + bd, c * kFix2_053 + bc + ac, d * kFix0_299 + ad + bd};
}

// Transforms eight values that lie `step` apart.
template <int kShift, class In>
[[gnu::always_inline]] inline void Forward(const In* in, int32_t* out, size_t step) {
  // Sample 0 is paired with 7, 1 with 6, and so on. The sums yield the even coefficients and the
  // differences the odd ones.
  const auto sum = [&](size_t index) -> int32_t { return in[index * step] + in[(7 - index) * step]; };
  const auto difference = [&](size_t index) -> int32_t { return in[index * step] - in[(7 - index) * step]; };
  const int32_t outer = sum(0) + sum(3);
  const int32_t inner = sum(1) + sum(2);
  const auto even = RotateEven(sum(0) - sum(3), sum(1) - sum(2));
  const auto odd = RotateOdd(difference(0), difference(1), difference(2), difference(3));
  // The outer and inner sums pass through no rotation, so kOne gives them the same 13 fraction
  // bits as the rest before the common shift.
  const Line<int32_t> line{(outer + inner) * kOne, odd[0], even[0], odd[1],
                           (outer - inner) * kOne, odd[2], even[1], odd[3]};
#pragma GCC unroll 8
  for (size_t index = 0; index < kBlockSide; ++index) out[index * step] = Descale(line[index], kShift);
}

// In 64 bits, which no corrupt coefficient can overflow.
template <class In>
[[gnu::always_inline]] inline Line<int64_t> Inverse(const In* in, size_t step) {
  const auto at = [&](size_t index) -> int64_t { return in[index * step]; };
  const int64_t sum = (at(0) + at(4)) * kOne;
  const int64_t difference = (at(0) - at(4)) * kOne;
  const auto rotated = RotateEven(at(2), at(6));
  const std::array even{sum + rotated[0], difference + rotated[1], difference - rotated[1], sum - rotated[0]};
  const auto odd = RotateOdd(at(1), at(3), at(5), at(7));
  // Outputs n and 7 - n use the same two terms, with the odd one added in the first and subtracted
  // in the second.
  return {even[0] + odd[0], even[1] + odd[1], even[2] + odd[2], even[3] + odd[3],
          even[3] - odd[3], even[2] - odd[2], even[1] - odd[1], even[0] - odd[0]};
}

// The range-limit table: 256 zeros, the samples 0..255, and 256 times 255, so that a result up to
// a table's width outside 0..255 finds its sample; values beyond its reach are brought to its ends.
constexpr size_t kRangeWidth = 256;
constexpr auto kRangeLimit = [] {
  std::array<uint8_t, 3 * kRangeWidth> table{};
  for (size_t at = 0; at < kRangeWidth; ++at) {
    table[kRangeWidth + at] = static_cast<uint8_t>(at);
    table[2 * kRangeWidth + at] = UINT8_MAX;
  }
  return table;
}();

uint8_t ToSample(int64_t scaled) {
  // A scaled value of 0 lands kLevelShift entries into the middle part of the table and so gives
  // the sample kLevelShift.
  const int64_t at = Descale(scaled, kSecondPassShift) + kLevelShift + int64_t{kRangeWidth};
  return kRangeLimit[static_cast<size_t>(std::clamp<int64_t>(at, 0, kRangeLimit.size() - 1))];
}

}  // namespace

void ForwardDct(const uint8_t* samples, size_t pitch, Block& coefficients) {
  Block rows;
  for (size_t row = 0; row < kBlockSide; ++row) {
    // Row results are 4 times too large, so the level shift of eight samples, taken off
    // afterwards, is scaled by 4 too.
    Forward<kFirstPassShift>(samples + row * pitch, &rows[row * kBlockSide], 1);
    // The level shift touches only the sum of a row.
    rows[row * kBlockSide] -= kLevelShift * kBlockSide << kKeptBits;
  }
  for (size_t column = 0; column < kBlockSide; ++column)
    Forward<kSecondPassShift>(&rows[column], &coefficients[column], kBlockSide);
}

void InverseDct(const Block& coefficients, uint8_t* samples, size_t pitch) {
  std::array<int64_t, kBlockSize> rows;
  for (size_t start = 0; start < kBlockSize; start += kBlockSide) {
    const int32_t* in = &coefficients[start];
    // A row with only its first coefficient is constant. The shortcut is exact: in[0] * 8192,
    // descaled by 11 bits, is in[0] * 4.
    if ((in[1] | in[2] | in[3] | in[4] | in[5] | in[6] | in[7]) == 0) {
      std::fill_n(&rows[start], kBlockSide, int64_t{in[0]} << kKeptBits);
      continue;
    }
    const Line<int64_t> line = Inverse(in, 1);
#pragma GCC unroll 8
    for (size_t index = 0; index < kBlockSide; ++index) rows[start + index] = Descale(line[index], kFirstPassShift);
  }
  for (size_t column = 0; column < kBlockSide; ++column) {
    // Needs the rows complete, as each column reads one value from every row.
    const Line<int64_t> line = Inverse(&rows[column], kBlockSide);
#pragma GCC unroll 8
    for (size_t row = 0; row < kBlockSide; ++row) samples[row * pitch + column] = ToSample(line[row]);
  }
}

void InverseDctOfDc(int32_t dc, uint8_t* samples, size_t pitch) {
  // Both passes reduce to this product when only the first coefficient is set. For a dc of 80, 80
  // * 4 * 8192 >> 18 is 10, so each sample is 10 + kLevelShift.
  const uint8_t sample = ToSample((int64_t{dc} << kKeptBits) * kOne);
  for (size_t row = 0; row < kBlockSide; ++row) std::fill_n(samples + row * pitch, kBlockSide, sample);
}

}  // namespace xserver::codecs::jpeg
