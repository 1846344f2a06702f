// Windows command lines, by the quoting rules of the C runtime.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace base {

enum class Quoting { WhenNeeded, Always };

// The form in which the started program reads the text back as exactly one argument.
std::string QuoteArgument(std::string_view argument, Quoting quoting = Quoting::WhenNeeded);
std::string JoinCommandLine(std::span<const std::string> arguments);
std::vector<std::string> SplitCommandLine(std::string_view line);

}  // namespace base
