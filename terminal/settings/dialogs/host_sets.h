// The host character sets as the setup pages offer them, and the Windows character set each needs.
#pragma once

#include <optional>
#include <vector>

#include "terminal/common/charsets/charset_code.h"
#include "terminal/common/settings/settings_record.h"

namespace terminal {

// None for a value that names no host set.
std::optional<WinCharset> HostSetWinCharset(int hostSet);

// The sets that the terminal's font can show: those of the present set's Windows character set, then those of the
// font's, then those of the twelve national replacement sets, and three Western ones when none of these is Western.
std::vector<int> OfferedHostSets(const SettingsRecord& record);

}  // namespace terminal
