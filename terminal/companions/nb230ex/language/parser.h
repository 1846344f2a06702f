// Turns tokens into the parsed program.
#pragma once

#include <optional>
#include <string_view>

#include "terminal/companions/nb230ex/language/program.h"
#include "terminal/companions/nb230ex/language/syntax.h"

namespace nb {

std::optional<Module> ParseModule(std::string_view source, ScriptError& error);

}  // namespace nb
