/*
 * Cuts the text of a font file into lines and a line into words and numbers. A failed step clears
 * ok_, so a caller can chain several reads and test the line once at the end.
 */
#include "xserver/fonts/formats/bdf_lines.h"

#include <algorithm>
#include <charconv>

namespace xserver {
namespace {

constexpr size_t kMaxLineLength = 1023;
constexpr std::string_view kWhiteSpace = " \t\v\f";

}  // namespace

BdfLine& BdfLine::Expect(std::string_view keyword) {
  ok_ = StartsWith(keyword);
  if (ok_) rest_.remove_prefix(keyword.size());
  return *this;
}

std::string_view BdfLine::Rest() {
  // With nothing but white space left the search gives npos, which min turns into the full length.
  // The rest is then empty, and that fails the line.
  rest_.remove_prefix(std::min(rest_.find_first_not_of(kWhiteSpace), rest_.size()));
  ok_ = ok_ && !rest_.empty();
  return ok_ ? rest_ : std::string_view{};
}

std::string_view BdfLine::Word() {
  const std::string_view text = Rest();
  const std::string_view word = text.substr(0, text.find_first_of(kWhiteSpace));
  rest_.remove_prefix(word.size());
  return word;
}

template <typename Number>
Number BdfLine::Read() {
  // from_chars takes a minus sign but no plus sign.
  if (Rest().starts_with('+')) rest_.remove_prefix(1);
  if (!ok_) return 0;
  Number value = 0;
  const auto [end, error] = std::from_chars(rest_.data(), rest_.data() + rest_.size(), value);
  ok_ = error == std::errc{};
  rest_.remove_prefix(static_cast<size_t>(end - rest_.data()));
  return value;
}

int BdfLine::Integer() { return Read<int>(); }

float BdfLine::Real() { return Read<float>(); }

BdfLine BdfLineReader::Next() {
  while (!rest_.empty()) {
    line_.clear();
    size_t taken = 0;
    while (taken < rest_.size()) {
      const char c = rest_[taken++];
      // Dropped wherever it stands, so that both styles of line end read alike.
      if (c == '\r') continue;
      if (c == '\n' || line_.size() == kMaxLineLength) break;
      line_ += c;
    }
    rest_.remove_prefix(taken);
    if (!line_.empty() && !line_.starts_with("COMMENT")) return BdfLine(line_);
  }
  return {};
}

}  // namespace xserver
