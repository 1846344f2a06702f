// Actions as scripts write them: command names and quoted texts. Each parser moves its text past what it has read.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "terminal/input/model/command_table.h"
#include "terminal/input/model/key_action.h"

namespace terminal {

// How a word names a command: by default by one of its names.
using CommandLookup = std::optional<CommandId> (*)(std::string_view word);

std::optional<CommandId> ParseCommandName(std::string_view& text, CommandLookup lookup = FindCommandByName);
// In caret mode "^M" and "^(27)" stand for bytes.
std::optional<std::string> ParseQuotedString(std::string_view& text, bool caretMode);

// With `escapeTexts` the result reads back as an equal action.
std::string ActionToText(const KeyAction& action, bool escapeTexts = true);
// On failure `errorPosition` gets the offset of the item that could not be read.
std::optional<KeyAction> ParseActionList(std::string_view text, size_t* errorPosition = nullptr,
                                         CommandLookup lookup = FindCommandByName);

}  // namespace terminal
