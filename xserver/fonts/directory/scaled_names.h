// The names that a directory offers when scaling is on: its bitmaps, and its families in the sizes asked for.
#pragma once

#include <string_view>

#include "xserver/fonts/directory/font_directory.h"

namespace xserver {

// At most `max` names for a lower-case pattern.
FontNameList ListWithScaledNames(const FontDirectory& directory, std::string_view pattern, size_t max,
                                 const XlfdContext& context);

}  // namespace xserver
