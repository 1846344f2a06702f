// The registry entries that make the automation class, its type library and the terminal's documents known to
// Windows, as templates whose placeholders !1 to !9 the running program fills in.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace terminal::automation {

enum class RegistrationGroup { Product = 1, Classes = 2, Types = 4 };

struct RegistrationEntry {
  RegistrationGroup group;
  bool checked;   // start-up looks for it
  bool compared;  // and compares its text too
  std::string_view key;
  std::string_view valueName;  // empty for the key's own value
  std::string_view value;
};

std::span<const RegistrationEntry> RegistrationEntries();

// "!!" is one "!", "!n" value n; any other character after "!" fails.
std::optional<std::string> ExpandRegistrationTemplate(std::string_view text, std::span<const std::string> values);

}  // namespace terminal::automation
