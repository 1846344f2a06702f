// Font names as text: the case rule and the counts that name matching relies on.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"

namespace xserver {

inline constexpr size_t kMaxFontNameLength = 1024;
inline constexpr int kXlfdDashCount = 14;

using FontNameList = std::vector<std::string>;

// Lowers by the ISO Latin-1 rule, whatever the locale.
std::string LowerFontName(std::string_view name);

inline int FontFileCountDashes(std::string_view name) { return static_cast<int>(std::ranges::count(name, '-')); }

// The text between the dashes; element 0 is what stands before the first one.
inline std::vector<std::string_view> SplitAtDashes(std::string_view name) { return base::Split(name, '-'); }

// The number with which a text begins, as `atoi` reads it but without overflow.
int LeadingNumber(std::string_view text);

}  // namespace xserver
