#include "xserver/frontend/text/display_path.h"

#include <vector>

namespace xserver {
namespace {

constexpr std::string_view kEllipsis = "...";
constexpr size_t kSmallestLimit = 4;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The path in components, each with the separator that follows it; the last has none.
std::vector<std::string_view> Components(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t index = 0; index < path.size(); ++index) {
    if (!IsSeparator(path[index])) continue;
    parts.push_back(path.substr(start, index + 1 - start));
    start = index + 1;
  }
  parts.push_back(path.substr(start));
  return parts;
}

}  // namespace

std::string ShortenDisplayPath(std::string_view path, size_t limit) {
  // The limit counts the end of a C text, so a path of the limit's own length does not fit.
  if (limit > path.size()) return std::string(path);
  if (limit <= kSmallestLimit) return std::string(path.substr(0, limit ? limit - 1 : 0));
  const size_t room = limit - kSmallestLimit;
  const std::vector<std::string_view> parts = Components(path);
  // A trailing component is taken with the separator before it, a leading one with the separator after it.
  size_t first = 0;
  size_t last = parts.size();
  size_t headSize = 0;
  size_t tailSize = 0;
  for (bool fromEnd = true; first < last; fromEnd = !fromEnd) {
    // Within the tail a component's own separator stands before the next one; the last brings the one before it.
    const size_t size = fromEnd ? parts[last - 1].size() + (last == parts.size() ? 1 : 0) : parts[first].size();
    if (headSize + tailSize + size > room) break;
    fromEnd ? (tailSize += size, --last) : (headSize += size, ++first);
  }
  if (tailSize == 0) return std::string(kEllipsis) + std::string(path.substr(path.size() - room));
  return std::string(path.substr(0, headSize)) + std::string(kEllipsis) +
         std::string(path.substr(path.size() - tailSize));
}

}  // namespace xserver
