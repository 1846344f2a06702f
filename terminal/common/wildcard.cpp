/*
 * Compiles a pattern into elements, each a star or a table of the bytes it accepts, then runs them
 * over the name while tracking every prefix they can match. There is no backtracking, so the work
 * grows with the number of elements times the length of the name. Comparison is by byte and minds
 * case.
 */
#include <bitset>
#include <vector>

#include "terminal/common/text.h"

namespace terminal {
namespace {

constexpr std::size_t kMaxPieces = 32;

// A piece is a star, a question mark, a set or a run of plain characters; an element matches one character or a run.
struct Element {
  bool star = false;
  std::bitset<256> accepts;
};

// Takes the text between the brackets. Ranges include both ends; a hyphen at the end stands for
// itself, and a reversed range such as "z-a" adds nothing.
std::optional<Element> CompileSet(std::string_view body) {
  const bool negated = body.starts_with('!') || body.starts_with('^');
  body.remove_prefix(negated ? 1 : 0);
  if (body.empty()) return std::nullopt;
  Element set;
  for (std::size_t i = 0; i < body.size(); ++i) {
    const unsigned first = static_cast<unsigned char>(body[i]);
    if (i + 2 < body.size() && body[i + 1] == '-') i += 2;
    for (unsigned code = first; code <= static_cast<unsigned char>(body[i]); ++code) set.accepts.set(code);
  }
  if (negated) set.accepts.flip();
  return set;
}

std::optional<std::vector<Element>> Compile(std::string_view pattern) {
  std::vector<Element> elements;
  std::size_t pieces = 0;
  bool inRun = false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    const bool plain = c != '*' && c != '?' && c != '[';
    // Adjacent plain characters count once: "ab*c" has three pieces but four elements.
    if (!(plain && inRun)) ++pieces;
    inRun = plain;
    Element element{.star = c == '*', .accepts = {}};
    if (c == '?') element.accepts.set();
    if (plain) element.accepts.set(static_cast<unsigned char>(c));
    if (c == '[') {
      const std::size_t end = pattern.find(']', i);
      // A bracket without its partner, or with nothing inside, makes the whole pattern malformed.
      const auto set = end == pattern.npos ? std::nullopt : CompileSet(pattern.substr(i + 1, end - i - 1));
      if (!set) return std::nullopt;
      element = *set;
      i = end;
    }
    elements.push_back(element);
  }
  if (pieces > kMaxPieces) return std::nullopt;
  return elements;
}

}  // namespace

std::optional<bool> MatchWildcardPattern(std::string_view pattern, std::string_view name) {
  const auto elements = Compile(pattern);
  if (!elements) return std::nullopt;
  // reached[n]: the elements so far can match the first n characters.
  std::vector<bool> reached(name.size() + 1);
  reached[0] = true;
  for (const Element& element : *elements) {
    std::vector<bool> next(reached.size());
    next[0] = element.star && reached[0];
    for (std::size_t n = 1; n < next.size(); ++n) {
      const bool accepted = reached[n - 1] && element.accepts[static_cast<unsigned char>(name[n - 1])];
      // A star takes nothing (reached[n]) or one more character (next[n - 1]): "a*" on "abc" goes
      // from prefix 1 to 1, 2 and 3.
      next[n] = element.star ? reached[n] || next[n - 1] : accepted;
    }
    reached = std::move(next);
  }
  return bool{reached.back()};
}

}  // namespace terminal
