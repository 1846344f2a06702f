// The optional arguments of members, which arrive as Variants, and the out-parameters that members fill in. Each
// conversion gives nothing when the Variant cannot be turned into what the member needs; a left-out argument gives
// the default.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "terminal/automation/object/call.h"

namespace terminal::automation {

std::optional<int> OptionalInteger(const Call& call, int index, int fallback);
std::optional<long> OptionalLong(const Call& call, int index, long fallback);
// True is -1, as automation has it.
std::optional<bool> OptionalBool(const Call& call, int index, bool fallback);
std::optional<std::string> OptionalText(const Call& call, int index, const std::string& fallback = {});
// Numbers are seconds, texts are [[hours:]minutes:]seconds[.fraction]; the default is in milliseconds already.
std::optional<std::int64_t> OptionalMilliseconds(const Call& call, int index, std::int64_t fallback);

// They write in the type that the caller's Variant has, and leave a type that they cannot write alone.
void SetByRefBool(VARIANT* target, bool value);
void SetByRefText(VARIANT* target, std::string_view text);

}  // namespace terminal::automation
