/*
 * Turns the text of a site policy file into rules and policy names, and matches property strings
 * against star patterns. ParseSitePolicy cuts the text into lines and the lines into pieces, and
 * ParseLine handles each piece by its leading keyword. The Take functions all work the same way:
 * they receive a view of the remaining text and move its start past what they used. A rule that
 * fails part way is dropped whole, so the policy never holds a half-read one.
 */
#include "xserver/ext/security/site_policy.h"

#include <array>

namespace xserver::security {
namespace {

constexpr std::string_view kVersion = "version-1";
constexpr std::string_view kBlanks = " \t\n";

enum class Keyword { Comment, Property, SitePolicy, Root, Any, None };

// No keyword here is a prefix of another, so the order does not affect the match. A new one that
// breaks this would have to stand before its own prefix.
constexpr std::array<std::pair<Keyword, std::string_view>, 5> kKeywords = {{{Keyword::Comment, "#"},
                                                                            {Keyword::Property, "property"},
                                                                            {Keyword::SitePolicy, "sitepolicy"},
                                                                            {Keyword::Root, "root"},
                                                                            {Keyword::Any, "any"}}};

void SkipBlanks(std::string_view& rest) {
  const size_t start = rest.find_first_not_of(kBlanks);
  rest.remove_prefix(start == std::string_view::npos ? rest.size() : start);
}

// Keywords are matched by prefix, as the file format always has.
Keyword TakeKeyword(std::string_view& rest) {
  SkipBlanks(rest);
  for (const auto& [keyword, text] : kKeywords) {
    if (rest.starts_with(text)) {
      rest.remove_prefix(text.size());
      return keyword;
    }
  }
  return Keyword::None;
}

// A quoted token runs to the same quote, any other to the next blank; the character that ends it is used up.
std::optional<std::string_view> TakeToken(std::string_view& rest) {
  SkipBlanks(rest);
  if (rest.empty()) return std::nullopt;
  const char first = rest.front();
  if (first == '"' || first == '\'') {
    // The search starts at 1 to pass the opening quote. For 'ab' the closing quote is at 3, so the
    // token is the 2 characters from 1. Without a closing quote there is no token.
    const size_t end = rest.find(first, 1);
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view token = rest.substr(1, end - 1);
    rest.remove_prefix(end + 1);
    return token;
  }
  const size_t end = rest.find_first_of(kBlanks);
  const std::string_view token = rest.substr(0, end);
  rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  return token;
}

// An action letter holds for the access letters after it, until the next action letter. "ar iw"
// allows reading, ignores writing and leaves destroying at Error; "rw" before any action letter
// means Error for both. One unknown letter rejects the whole rule.
bool TakeOperations(std::string_view rest, PropertyRuleText& rule) {
  Action current = Action::Error;
  for (const char letter : rest) {
    switch (letter) {
      case ' ':
      case '\t':
      case '\n':
        break;
      case 'a':
        current = Action::Allow;
        break;
      case 'i':
        current = Action::Ignore;
        break;
      case 'e':
        current = Action::Error;
        break;
      case 'r':
        rule.read = current;
        break;
      case 'w':
        rule.write = current;
        break;
      case 'd':
        rule.destroy = current;
        break;
      default:
        return false;
    }
  }
  return true;
}

std::optional<PropertyRuleText> ParsePropertyRule(std::string_view rest) {
  PropertyRuleText rule;
  const std::optional<std::string_view> name = TakeToken(rest);
  if (!name || name->empty()) return std::nullopt;
  rule.name = *name;

  // The keyword is tried on a copy, so that the text is still whole when it turns out to be a
  // property name. An unquoted name that begins with "root" or "any" is taken for the keyword; in
  // quotes it is not.
  std::string_view afterKeyword = rest;
  const Keyword window = TakeKeyword(afterKeyword);
  if (window == Keyword::Root || window == Keyword::Any) {
    rule.windows = window == Keyword::Root ? WindowRestriction::RootWindows : WindowRestriction::AnyWindow;
    rest = afterKeyword;
  } else {
    const std::optional<std::string_view> property = TakeToken(rest);
    if (!property || property->empty()) return std::nullopt;
    rule.windows = WindowRestriction::WithProperty;
    rule.requiredProperty = *property;
    // The "=" counts only at the start of what follows the name. In "WM_CLASS=x" there is no blank
    // to end the token, so all of it becomes the property name.
    SkipBlanks(rest);
    if (rest.starts_with('=')) {
      rest.remove_prefix(1);
      const std::optional<std::string_view> value = TakeToken(rest);
      if (!value) return std::nullopt;
      rule.requiredValue = std::string(*value);
    }
  }
  if (!TakeOperations(rest, rule)) return std::nullopt;
  return rule;
}

void ParseLine(std::string_view line, SitePolicy& policy) {
  switch (TakeKeyword(line)) {
    case Keyword::Property:
      if (auto rule = ParsePropertyRule(line)) policy.rules.push_back(std::move(*rule));
      break;
    case Keyword::SitePolicy:
      if (const auto name = TakeToken(line)) policy.sitePolicies.emplace_back(*name);
      break;
    default:
      break;
  }
}

// The next line without its end; a file written on Windows ends its lines in CR LF.
std::string_view TakeLine(std::string_view& text) {
  const size_t end = text.find('\n');
  std::string_view line = text.substr(0, end);
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

// The file is read kLongestPolicyLine characters at most at a time: each piece of a longer line is a line of its own.
std::string_view TakePiece(std::string_view& line) {
  const std::string_view piece = line.substr(0, kLongestPolicyLine);
  line.remove_prefix(piece.size());
  return piece;
}

}  // namespace

SitePolicy ParseSitePolicy(std::string_view text) {
  SitePolicy policy;
  std::string_view line = TakeLine(text);
  std::string_view first = TakePiece(line);
  // A missing token also differs from the version, so an empty first line gives an empty policy.
  // Whatever follows the version in its piece is ignored, but later pieces of that line are
  // parsed.
  if (TakeToken(first) != kVersion) return policy;
  while (true) {
    while (!line.empty()) ParseLine(TakePiece(line), policy);
    if (text.empty()) break;
    line = TakeLine(text);
  }
  return policy;
}

// A star first matches nothing; each later mismatch makes it take one character more and retries
// the pattern after it. With "abcbd" and "a*bd", the first "b" leads to "c" instead of "d", so the
// star grows until it covers "bc" and "bd" matches the end.
bool MatchesPattern(std::string_view text, std::string_view pattern) {
  // Backtracks to the last star only, which is enough for patterns that have no other special character.
  size_t t = 0, p = 0, starAt = std::string_view::npos, resumeAt = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starAt = p++;
      resumeAt = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (starAt != std::string_view::npos) {
      p = starAt + 1;
      t = ++resumeAt;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // When the text has run out, only stars may be left in the pattern, since they alone match
  // nothing.
  return p == pattern.size();
}

}  // namespace xserver::security
