// Writes a setting's text as it would stand in a script: printable runs in double quotes, control characters by name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace terminal {

enum class ScriptForm { CommandLanguage, Basic };

// The name of a character that a script cannot show inside quotes; nothing for a printable one.
std::optional<std::string> ControlCharacterName(unsigned char character, ScriptForm form);
// The text as a script expression; the text itself when the expression is longer than `capacity`.
std::string QuoteScriptText(std::string_view text, std::size_t capacity, ScriptForm form);

}  // namespace terminal
