// The texts that members take apart: time spans written as [[hours:]minutes:]seconds[.fraction], and the backslash
// escapes of the members that send and wait for host text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace terminal::automation {

// In milliseconds: "1:30" is 90000, "2.5" is 2500; fields have at most two digits.
std::optional<std::int64_t> ParseTimeText(std::string_view text);

// \' \0 \\ \b \f \n \r \t and \x0 with two upper-case hexadecimal digits. `leadByte` tells which bytes begin a
// double-byte character, whose second byte is never an escape.
std::optional<std::string> DecodeEscapes(std::string_view text, bool (*leadByte)(unsigned char) = nullptr);

}  // namespace terminal::automation
