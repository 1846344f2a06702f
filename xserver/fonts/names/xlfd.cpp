/*
 * Splits a font name at its dashes, turns the size, resolution and width fields into numbers, and
 * writes such numbers back into names. ParseFields is the common gate: the functions that rewrite
 * a name run it first and return nothing if it refuses, then replace fields in a copy and join
 * them again. Character ranges take a separate path through ParseCharRanges, so a parsed record
 * merely notes that a list is present until the caller fills in its ranges. Negative numbers are
 * written with "~" throughout, and real numbers are held to three significant digits both when
 * read and when written.
 */
#include "xserver/fonts/names/xlfd.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>

#include "base/text.h"
#include "xserver/fonts/names/font_name.h"

namespace xserver {
namespace {

constexpr int kSignificantDigits = 3;
// Ample for three significant digits with sign and exponent, which is why the results of to_chars
// are not checked.
constexpr size_t kNumberBufferSize = 32;
constexpr char kMinusSign = '~';  // a dash would end the field

// An empty field counts as 0 and "*" as kWildcardValue; "~60" gives -60. Nothing is returned for
// text that is no number.
std::optional<int> ParseNumberField(std::string_view field) {
  if (field == "*") return kWildcardValue;
  if (field.empty()) return 0;
  if (field.front() != kMinusSign) return base::ParseNumber(field);
  const auto magnitude = base::ParseNumber(field.substr(1));
  return magnitude ? std::optional(-*magnitude) : std::nullopt;
}

std::optional<SizeMatrix> ParseMatrix(std::string_view elements) {
  std::string text(elements);
  // Works on a copy, because from_chars knows only "-" as a minus sign. Signs of exponents are
  // converted as well.
  std::ranges::replace(text, kMinusSign, '-');
  const char* next = text.data();
  const char* const end = next + text.size();
  const auto skipBlanks = [&] { next = std::find_if(next, end, [](char c) { return c != ' '; }); };

  SizeMatrix matrix{};
  for (double& element : matrix) {
    skipBlanks();
    // from_chars accepts no leading plus and skips no blanks, so both are stepped over here.
    if (next != end && *next == '+') ++next;
    const auto [after, error] = std::from_chars(next, end, element);
    // from_chars also reads "inf" and "nan", hence the check for finite values. With fewer than
    // four elements it finds no number and reports an error.
    if (error != std::errc{} || !std::isfinite(element)) return std::nullopt;
    element = RoundXlfdValue(element);
    next = after;
  }
  skipBlanks();
  // Anything left over, such as a fifth element, makes the matrix invalid.
  return next == end ? std::optional(matrix) : std::nullopt;
}

// `stepsPerUnit` says how many steps of a plain number make one unit: 1 for pixels, 10 for points,
// so "120" becomes 12 points. Matrix elements are in whole units already and are not divided.
std::optional<FontSize> ParseSizeField(std::string_view field, double stepsPerUnit) {
  if (field.starts_with('[') && field.ends_with(']')) {
    // The two brackets are different characters, so the field has at least two and the length
    // cannot wrap.
    const auto matrix = ParseMatrix(field.substr(1, field.size() - 2));
    if (!matrix) return std::nullopt;
    return FontSize{SizeForm::Matrix, false, *matrix};
  }
  if (field == "*") return FontSize{.wildcard = true};
  const auto size = ParseNumberField(field);
  // A plain size may not be negative, though matrix elements may. Zero and "*" both leave the form
  // at None; the wildcard flag tells them apart.
  if (!size || *size < 0) return std::nullopt;
  return *size == 0 ? FontSize{} : FontSize::Scalar(*size / stepsPerUnit);
}

std::optional<FontScalableRec> ParseFields(const std::vector<std::string_view>& fields) {
  // Element 0 is what precedes the first dash: nothing in a full name, or "*" in a pattern that
  // begins with "*-".
  if (fields.size() != xlfd::kFieldCount || !(fields[0].empty() || fields[0] == "*")) return std::nullopt;
  const auto pixel = ParseSizeField(fields[xlfd::kPixelSize], 1);
  const auto point = ParseSizeField(fields[xlfd::kPointSize], kTenthsPerPoint);
  const auto x = ParseNumberField(fields[xlfd::kResolutionX]);
  const auto y = ParseNumberField(fields[xlfd::kResolutionY]);
  const auto width = ParseNumberField(fields[xlfd::kAverageWidth]);
  if (!pixel || !point || !x || !y || !width) return std::nullopt;

  FontScalableRec values;
  values.pixel = *pixel;
  values.point = *point;
  values.charSubset = fields[xlfd::kEncoding].find('[') != std::string_view::npos;
  // The whole-number sizes follow the vertical element, so "[12.3 0 ~2.5 12]" gives a pixel size
  // of 12. They are 0 for a wildcard as well as for a zero.
  values.pixelSize = RoundToInt(pixel->matrix[3]);
  values.pointSize = RoundToInt(point->matrix[3] * kTenthsPerPoint);
  values.xResolution = *x;
  values.yResolution = *y;
  values.averageWidth = *width;
  return values;
}

// Replaces the minus of an exponent too: 1e-05 becomes "1e~05", which ParseMatrix converts back.
std::string WithMinusSigns(std::string text) {
  std::ranges::replace(text, '-', kMinusSign);
  return text;
}

std::string FormatReal(double value) {
  char buffer[kNumberBufferSize];
  // Negative zero compares equal to 0 and would otherwise be written as "~0".
  const double withoutNegativeZero = value == 0 ? 0 : value;
  return {buffer, std::to_chars(buffer, std::end(buffer), RoundXlfdValue(withoutNegativeZero)).ptr};
}

std::string FormatSize(const FontSize& size, double stepsPerUnit) {
  // Every form but Matrix is written as one number, the vertical size: 12 points with 10 steps
  // give "120".
  if (!size.IsMatrix()) return WithMinusSigns(std::to_string(RoundToInt(size.matrix[3] * stepsPerUnit)));
  std::string text;
  for (const double element : size.matrix) text += (text.empty() ? '[' : ' ') + FormatReal(element);
  return WithMinusSigns(text + ']');
}

// Single codes are written without "_": {65, 90} and {256, 256} give "[65_90 256]". No ranges give
// "[]".
std::string FormatRanges(const std::vector<CharRange>& ranges) {
  std::string text;
  for (const CharRange& range : ranges) {
    if (!text.empty()) text += ' ';
    text += std::to_string(range.first);
    if (range.last != range.first) text += '_' + std::to_string(range.last);
  }
  return '[' + text + ']';
}

// Joins the fields again, leaving out the range list.
std::string JoinFields(const std::vector<std::string>& fields) {
  std::string name = fields[0];
  for (size_t i = 1; i < xlfd::kEncoding; ++i) name += '-' + fields[i];
  const std::string& encoding = fields[xlfd::kEncoding];
  // Without a bracket, find returns npos and the whole field is kept.
  return name + '-' + encoding.substr(0, encoding.find('['));
}

// Decimal, octal with a leading 0, or hexadecimal with a leading 0x.
std::optional<uint16_t> ParseCharCode(std::string_view text) {
  // A lone "0" takes the octal branch, which gives the same 0.
  const bool hexadecimal = text.starts_with("0x") || text.starts_with("0X");
  const auto code =
      hexadecimal ? base::ParseNumber(text.substr(2), 16) : base::ParseNumber(text, text.starts_with('0') ? 8 : 10);
  if (!code || *code < 0 || *code > UINT16_MAX) return std::nullopt;
  return static_cast<uint16_t>(*code);
}

std::vector<CharRange> MergeRanges(std::vector<CharRange> ranges) {
  std::ranges::sort(ranges, {}, &CharRange::first);
  std::vector<CharRange> merged;
  for (const CharRange& range : ranges) {
    // Also joins ranges that merely touch, such as 65_69 and 70_90. The sum is computed as int, so
    // a last code of 65535 does not wrap to 0.
    if (!merged.empty() && range.first <= merged.back().last + 1) {
      // The earlier range may reach further than this one, so its end must not shrink.
      merged.back().last = std::max(merged.back().last, range.last);
    } else {
      merged.push_back(range);
    }
  }
  return merged;
}

}  // namespace

std::optional<FontScalableRec> ParseXlfdName(std::string_view name) { return ParseFields(SplitAtDashes(name)); }

std::optional<std::string> XlfdZeroForm(std::string_view name) {
  const auto original = SplitAtDashes(name);
  // The parsed values are not needed; the call only rejects names that are not well formed.
  if (!ParseFields(original)) return std::nullopt;
  std::vector<std::string> fields(original.begin(), original.end());
  fields[xlfd::kPixelSize] = fields[xlfd::kPointSize] = fields[xlfd::kAverageWidth] = "0";
  fields[xlfd::kResolutionX] = fields[xlfd::kResolutionY] = "*";
  return JoinFields(fields);
}

std::optional<std::string> XlfdWithValues(std::string_view name, const FontScalableRec& values, RangeList rangeList) {
  const auto original = SplitAtDashes(name);
  if (!ParseFields(original)) return std::nullopt;
  std::vector<std::string> fields(original.begin(), original.end());
  if (values.pixel.Given()) fields[xlfd::kPixelSize] = FormatSize(values.pixel, 1);
  if (values.point.Given()) fields[xlfd::kPointSize] = FormatSize(values.point, kTenthsPerPoint);
  // A resolution of 0 counts as supplied and is written; a negative one, such as the -1 of a
  // wildcard, leaves the name's own.
  if (values.xResolution >= 0) fields[xlfd::kResolutionX] = std::to_string(values.xResolution);
  if (values.yResolution >= 0) fields[xlfd::kResolutionY] = std::to_string(values.yResolution);
  // Compared with the wildcard value itself, because other negative widths are real values,
  // written like "~60".
  if (values.averageWidth != kWildcardValue) {
    fields[xlfd::kAverageWidth] = WithMinusSigns(std::to_string(values.averageWidth));
  }
  // JoinFields has dropped the name's own list. With no ranges at hand, a set charSubset still
  // writes "[]", whatever `rangeList` says, so that the name remains marked as a subset.
  const bool listed = values.ranges.empty() ? values.charSubset : rangeList == RangeList::Append;
  return JoinFields(fields) + (listed ? FormatRanges(values.ranges) : "");
}

std::vector<CharRange> ParseCharRanges(std::string_view name) {
  const auto fields = SplitAtDashes(name);
  if (fields.size() != xlfd::kFieldCount) return {};
  const std::string_view encoding = fields[xlfd::kEncoding];
  const size_t open = encoding.find('[');
  if (open == encoding.npos || !encoding.ends_with(']')) return {};

  std::vector<CharRange> ranges;
  // "[" was found and "]" is the last character, so the length is at least 0: for "1[65_90]" it is
  // 8 - 1 - 2 = 5.
  for (const std::string_view word : base::SplitWords(encoding.substr(open + 1, encoding.size() - open - 2))) {
    const size_t separator = word.find('_');
    const auto first = ParseCharCode(word.substr(0, separator));
    const auto last = separator == word.npos ? first : ParseCharCode(word.substr(separator + 1));
    // One malformed code discards the whole list instead of yielding part of it.
    if (!first || !last) return {};
    // The ends may come in either order: 90_65 means the same as 65_90.
    ranges.push_back({std::min(*first, *last), std::max(*first, *last)});
  }
  return MergeRanges(std::move(ranges));
}

bool IsXlfdFieldValue(std::string_view text) {
  constexpr std::string_view kReserved = "-?*,\"";
  constexpr unsigned char kFirstPrintable = 0x20;
  constexpr unsigned char kDelete = 0x7F;
  const auto graphic = [=](unsigned char c) { return c >= kFirstPrintable && c != kDelete; };
  return !text.empty() && std::ranges::all_of(text, [&](char c) {
    // The cast matters where char is signed: a byte such as 0xE9 would be negative and no longer
    // comparable with these limits.
    return graphic(static_cast<unsigned char>(c)) && kReserved.find(c) == kReserved.npos;
  });
}

// Rounds by way of decimal text: 12.345 becomes "1.23e+01" and is read back as 12.3. The result is
// the double nearest to the short decimal, so FormatReal prints it without stray digits. The
// precision counts digits behind the point, hence one less than the significant ones.
double RoundXlfdValue(double value) {
  char buffer[kNumberBufferSize];
  const auto text =
      std::to_chars(buffer, std::end(buffer), value, std::chars_format::scientific, kSignificantDigits - 1);
  std::from_chars(buffer, text.ptr, value);
  return value;
}

int TruncateToInt(double value) {
  // NaN is handled first, because clamp would let it through and its conversion to int is
  // undefined. The lower limit is -INT_MAX, so that a result can be negated without overflow.
  return std::isnan(value) ? 0 : static_cast<int>(std::clamp<double>(value, -INT_MAX, INT_MAX));
}

int RoundToInt(double value) { return TruncateToInt(std::round(value)); }

}  // namespace xserver
