#include "terminal/settings/viewer/script/script_text.h"

#include <array>

namespace terminal {
namespace {

struct NamedCharacter {
  unsigned char character;
  std::string_view shortName;
  std::string_view constant;  // of the automation language
};
constexpr std::array<NamedCharacter, 11> kNamedCharacters = {{{0, "NUL", "vcNUL"},
                                                              {7, "BEL", "vcBEL"},
                                                              {8, "BS", "vcBS"},
                                                              {9, "HT", "vcHT"},
                                                              {10, "LF", "vcLF"},
                                                              {12, "FF", "vcFF"},
                                                              {13, "CR", "vcCR"},
                                                              {17, "DC1", "vcDC1"},
                                                              {27, "ESC", "vcESC"},
                                                              {127, "DEL", "vcDEL"},
                                                              {155, "CSI", "vcCSI"}}};

constexpr unsigned char kFirstPrintable = 32;
constexpr unsigned char kDelete = 127;
constexpr unsigned char kControlOffset = 64;  // Ctrl-A is 1

bool NeedsName(unsigned char c, ScriptForm form) {
  if (c < kFirstPrintable || c == kDelete) return true;
  return form == ScriptForm::Basic && c > kDelete;
}

}  // namespace

std::optional<std::string> ControlCharacterName(unsigned char c, ScriptForm form) {
  if (!NeedsName(c, form)) return std::nullopt;
  for (const auto& named : kNamedCharacters) {
    if (named.character != c) continue;
    if (form == ScriptForm::CommandLanguage) return std::string(named.shortName);
    return "Chr$(" + std::string(named.constant) + ")";
  }
  if (form == ScriptForm::CommandLanguage) return "Ctrl-" + std::string(1, static_cast<char>(c + kControlOffset));
  return "Chr$(" + std::to_string(c) + ")";
}

std::string QuoteScriptText(std::string_view text, std::size_t capacity, ScriptForm form) {
  if (text.empty()) return form == ScriptForm::Basic ? "\"\"" : "";
  const std::string_view joiner = form == ScriptForm::Basic ? " & " : " + ";
  std::string result;
  bool quoted = false;
  const auto join = [&] {
    if (!result.empty()) result += joiner;
  };
  for (const char raw : text) {
    const auto c = static_cast<unsigned char>(raw);
    if (const auto name = ControlCharacterName(c, form)) {
      if (quoted) result += '"';
      quoted = false;
      join();
      result += *name;
      continue;
    }
    if (!quoted) {
      join();
      result += '"';
      quoted = true;
    }
    if (raw == '"') result += '"';
    result += raw;
  }
  if (quoted) result += '"';
  return result.size() <= capacity ? result : std::string(text);
}

}  // namespace terminal
