// The X names of the fonts that are installed in Windows, and the way back from such a name to a face.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "xserver/fonts/names/font_name.h"

namespace xserver {

// Every style of every face but the vertical ones and the server's own converted fonts. Outline fonts have size 0.
FontNameList EnumWinFontFamilies();

// Empty for a vertical face.
std::string WinFontToXLFD(const TEXTMETRICA& metrics, std::string_view faceName);

// None for a name without 14 fields. `scalable` says that the name was listed without a size.
std::optional<LOGFONTA> XlfdToWinFont(std::string_view name, bool scalable);

}  // namespace xserver
