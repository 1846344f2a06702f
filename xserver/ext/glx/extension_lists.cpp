#include "xserver/ext/glx/extension_lists.h"

#include <ranges>
#include <vector>

namespace xserver::glx {
namespace {

std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  for (const auto word : std::views::split(text, ' '))
    if (!word.empty()) words.emplace_back(word.begin(), word.end());
  return words;
}

}  // namespace

std::string IntersectExtensions(std::string_view a, std::string_view b) {
  const std::string_view shorter = b.size() < a.size() ? b : a;
  const std::string_view other = b.size() < a.size() ? a : b;
  const std::vector<std::string_view> others = Words(other);
  std::string both;
  for (const std::string_view word : Words(shorter)) {
    for (const std::string_view candidate : others) {
      if (candidate == word) both.append(word).append(" ");
    }
  }
  return both;
}

}  // namespace xserver::glx
