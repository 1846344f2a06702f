// Translation of outgoing text to a national replacement set, which must leave control sequences as they are.
#pragma once

#include <string>
#include <string_view>

#include "terminal/common/charsets/national_sets.h"

namespace terminal {

// With `weakStrings`, CAN, SUB and any escape sequence end a control string.
std::string TranslateNationalOutput(std::string_view bytes, const NationalTables& tables, bool weakStrings);

}  // namespace terminal
