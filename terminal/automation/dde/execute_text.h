// The command strings that DDE clients send: a sequence of commands, each in square brackets.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace terminal::automation {

inline constexpr size_t kMostExecuteLength = 160;

// The commands separated by carriage returns; nothing when the string is malformed or too long. Inside a command,
// quoted text may hold "]", and a quote after `escape` opens or closes nothing.
std::optional<std::string> CommandsOfExecuteString(std::string_view text, char escape);

// Whether the string asks to stop the command that runs: "[STOP]" in any mix of cases.
bool IsStopRequest(std::string_view text);

}  // namespace terminal::automation
