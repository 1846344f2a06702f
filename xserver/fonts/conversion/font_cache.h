// The font cache folder. It holds the Windows font files of converted fonts: temporary ones, and, with caching on,
// numbered ones that its fonts.dir and fonts.ali make known to later runs.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "xserver/core/records/font_ref.h"
#include "xserver/fonts/record/font_info.h"

namespace xserver {

// With "\" separators and without a final one.
std::string FontCacheFolder();

// The number of the file in which a font with this information is to be cached; none when it is not to be.
std::optional<int> NextCachedFontNumber(const FontInfo& info);
std::string CachedFontFileName(int number);

// Enters the file of that number into the folder's index, and `requestedName` as its alias where that is of use.
bool CacheFontAsFon(const FontInfo& info, int number, std::string_view requestedName);

// Keeps a cached font open until the server resets.
void HoldFontForCache(FontRef font);
void FreeHeldFonts();

// Deletes what an earlier run left behind.
void RemoveTempFontFiles();

}  // namespace xserver
