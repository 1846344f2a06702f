#include "xserver/fonts/names/pattern.h"

#include "xserver/fonts/names/font_name.h"
#include "xserver/fonts/names/xlfd.h"

namespace xserver {
namespace {

using base::IsDigit;

constexpr std::string_view kDigits = "0123456789";
constexpr int kLargestWidthInPixels = 19;  // larger average widths are taken to be tenths already

// Backtracking is exponential in the worst case. No sensible pattern comes near this many attempts on one name.
constexpr int kMaxMatchAttempts = 100'000;

size_t comparisons = 0;

bool IsWildcard(char c) { return c == '*' || c == '?'; }

size_t FindFirstWildcard(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (IsWildcard(text[i])) return i;
    if (i == 0 || text[i - 1] != '-' || !IsDigit(text[i])) continue;
    const size_t end = text.find_first_not_of(kDigits, i);
    if (end != text.npos && text[end] == '-') return i;
  }
  return text.npos;
}

// A position in a name or pattern that knows how many dashes lie ahead.
struct Cursor {
  std::string_view text;
  size_t position = 0;
  int dashes = 0;

  bool AtEnd() const { return position == text.size(); }
  char Peek() const { return AtEnd() ? '\0' : text[position]; }
  char Take() {
    const char c = text[position++];
    if (c == '-') --dashes;
    return c;
  }

  bool InNumericField() const {
    const int field = kXlfdDashCount - dashes;
    return (field >= int{xlfd::kPixelSize} && field <= int{xlfd::kResolutionY}) || field == int{xlfd::kAverageWidth};
  }
  bool AtZeroField() const { return position > 0 && text.substr(position - 1).starts_with("-0-"); }
};

// One name against one pattern. A pattern may fill in the zeros of a name ("capture"), but not when it also passes
// over a real size of that name with a wildcard. What was captured or passed over counts for the whole lookup that the
// pattern serves, not only for the name at hand.
class Matcher {
 public:
  explicit Matcher(FontPattern::MatchState& state) : state_(state) {}

  bool Match(Cursor pattern, Cursor name) {
    if (name.dashes < pattern.dashes || ++attempts_ > kMaxMatchAttempts) return false;
    while (!pattern.AtEnd()) {
      const char wanted = pattern.Peek();
      if (wanted == '*') return MatchStar(pattern, name);
      if (name.AtEnd()) return false;
      if (wanted == name.Peek() || wanted == '?') {
        pattern.Take();
        name.Take();
      } else if (IsDigit(wanted) && name.InNumericField()) {
        if (!Capture(pattern, name)) return false;
      } else {
        // An alias name may hold wildcards itself; the two then change roles.
        return wanted != '-' && IsWildcard(name.Peek()) && name.dashes == pattern.dashes && Match(name, pattern);
      }
    }
    return name.AtEnd();
  }

 private:
  bool Capture(Cursor& pattern, Cursor& name) {
    if (!name.AtZeroField() || !state_.captureAllowed) return false;
    while (IsDigit(pattern.Peek())) pattern.Take();
    name.Take();
    state_.captured = true;
    return true;
  }

  bool MatchStar(Cursor pattern, Cursor name) {
    while (IsWildcard(pattern.Peek())) {
      if (pattern.Take() == '*') continue;
      if (name.AtEnd()) return false;
      name.Take();
    }
    if (pattern.AtEnd()) return true;

    const char wanted = pattern.Take();
    while (!name.AtEnd() && name.dashes >= pattern.dashes) {
      const bool numeric = name.InNumericField();
      const char c = name.Take();
      if (c == wanted && Match(pattern, name)) return true;
      if (wanted == '-' && numeric && IsDigit(c) && c != '0') {
        state_.captureAllowed = false;
        if (state_.captured) return false;
      }
      // A further dash could only be met by a later wildcard, and none is to spare.
      if (wanted == '-' && c == '-' && name.dashes <= pattern.dashes) return false;
    }
    return false;
  }

  FontPattern::MatchState& state_;
  int attempts_ = 0;
};

}  // namespace

FontPattern::FontPattern(std::string_view text)
    : text_(text), prefixLength_(FindFirstWildcard(text)), dashes_(FontFileCountDashes(text)) {}

bool FontPattern::Matches(std::string_view name, int nameDashes) const {
  ++comparisons;
  if (!HasWildcard()) return name == text_;
  return Matcher(state_).Match({text_, 0, dashes_}, {name, 0, nameDashes});
}

size_t FontPattern::ComparisonCount() { return comparisons; }

bool FontFileMatchName(std::string_view name, std::string_view pattern) {
  return FontPattern(pattern).Matches(name, FontFileCountDashes(name));
}

// Only a pattern that begins with "-" or "*-" and has the fields of a whole name is corrected: ParseXlfdName refuses
// any other.
std::string CorrectListingPattern(std::string_view pattern) {
  std::string corrected(pattern);
  const auto fields = SplitAtDashes(pattern);
  if (fields.size() < xlfd::kFieldCount) return corrected;
  const auto endOf = [&](xlfd::Field field) {
    return static_cast<size_t>(fields[field].data() - pattern.data()) + fields[field].size();
  };

  const auto values = ParseXlfdName(pattern.substr(0, endOf(xlfd::kEncoding)));
  if (!values || values->pixelSize == 0 || values->pointSize == 0) return corrected;
  if (values->averageWidth >= 1 && values->averageWidth <= kLargestWidthInPixels) {
    corrected.insert(endOf(xlfd::kAverageWidth), "0");
  }
  const double pixelsForPointSize = values->pointSize * (values->yResolution / (kPointsPerInch * kTenthsPerPoint));
  if (values->yResolution > 0 && !values->point.IsMatrix() && values->pixelSize > 2 * pixelsForPointSize) {
    corrected.insert(endOf(xlfd::kPointSize), "0");
  }
  return corrected;
}

}  // namespace xserver
