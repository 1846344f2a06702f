#include "xserver/companions/ztstart/script/escaped_text.h"

namespace ztstart {
namespace {

std::optional<std::string> Fitting(std::string text, size_t size) {
  if (size == 0 || text.size() > size - 1) return std::nullopt;
  return text;
}

}  // namespace

std::optional<std::string> EscapeText(std::string_view text, EscapeRule rule, size_t size) {
  std::string escaped;
  for (const char c : text) {
    if (c == rule.escape) {
      escaped += {rule.escape, rule.escape};
    } else if (c == rule.special) {
      escaped += {rule.escape, rule.replacement};
    } else {
      escaped += c;
    }
  }
  return Fitting(std::move(escaped), size);
}

std::optional<std::string> UnescapeText(std::string_view text, EscapeRule rule, size_t size) {
  std::string plain;
  for (size_t at = 0; at < text.size(); ++at) {
    if (text[at] != rule.escape || at + 1 == text.size()) {
      plain += text[at];
      continue;
    }
    const char next = text[++at];
    plain += next == rule.replacement ? rule.special : next;
  }
  return Fitting(std::move(plain), size);
}

}  // namespace ztstart
