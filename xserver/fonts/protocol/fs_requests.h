// The requests of the X Font Service protocol that the server sends, least significant byte first.
#pragma once

#include <span>
#include <string_view>

#include "base/bytes.h"
#include "xserver/fonts/names/completion.h"
#include "xserver/fonts/record/glyph_format.h"

namespace xserver::fs {

using Id = uint32_t;  // of a font or an access context

inline constexpr uint16_t kProtocolVersion = 2;
inline constexpr size_t kLongestFontName = UINT8_MAX;
inline constexpr size_t kMaxRangesPerRequest = 64;

base::ByteVector ClientPrefix();

base::ByteVector Noop();
base::ByteVector CreateAC(Id context);
base::ByteVector FreeAC(Id context);
base::ByteVector SetAuthorization(Id context);
base::ByteVector SetResolution(std::span<const FontResolution> resolutions);
base::ByteVector ListFonts(std::string_view pattern, size_t maxNames);
base::ByteVector ListFontsWithXInfo(std::string_view pattern, size_t maxNames);
base::ByteVector OpenBitmapFont(Id font, FormatRequest format, std::string_view name);
base::ByteVector QueryXInfo(Id font);
// Asks for all characters.
base::ByteVector QueryXExtents16(Id font);
// No ranges mean all characters.
base::ByteVector QueryXBitmaps16(Id font, uint32_t format, std::span<const CharRange> ranges, int serverVersion);
base::ByteVector CloseFont(Id font);

}  // namespace xserver::fs
