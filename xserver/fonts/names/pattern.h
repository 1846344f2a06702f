// Matching font names against patterns. Besides "*" and "?", a number in a size field of the pattern matches the
// "0" of a size-free name.
#pragma once

#include <string>
#include <string_view>

namespace xserver {

class FontPattern {
 public:
  explicit FontPattern(std::string_view text);

  // Without a wildcard only the very name matches.
  bool HasWildcard() const { return prefixLength_ != std::string_view::npos; }
  // What stands before the first wildcard or numeric field.
  std::string_view Prefix() const { return text_.substr(0, prefixLength_); }

  // One pattern serves one lookup: whether a size has been filled in, or passed over, carries from one name to the
  // next.
  bool Matches(std::string_view name, int nameDashes) const;

  struct MatchState {
    bool captureAllowed = true;
    bool captured = false;
  };

  // How many names have been held against patterns so far: a measure of the work that a search did.
  static size_t ComparisonCount();

 private:
  std::string_view text_;  // the caller's
  size_t prefixLength_;
  int dashes_;
  mutable MatchState state_;
};

bool FontFileMatchName(std::string_view name, std::string_view pattern);

// Mends a listing pattern whose point size was given in points, or whose average width in pixels, instead of tenths.
std::string CorrectListingPattern(std::string_view pattern);

}  // namespace xserver
