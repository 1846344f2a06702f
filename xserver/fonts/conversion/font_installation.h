// Gives X fonts Windows fonts to draw them with. A font that Windows does not take, or would not draw exactly, is drawn
// from its bitmaps.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "xserver/fonts/element/font_path_element.h"

namespace xserver {

// What becomes of a single-row font whose face Windows does not list.
enum class UnlistedFace {
  DescribedInTrueTypeOnlyMode,  // a font read from its file: Windows hides bitmap faces in TrueType-only mode
  Refused,                      // a font just converted
};

// Adds the converted font file from which the font was read to Windows. BadFontName when Windows refuses the file,
// MissingWinFace when it takes the file but does not list the face that goes with its name (unless the face may be
// described by hand), BadFontFormat when that face cannot be made. A font whose glyphs the file's cells would clip
// stays drawn from its bitmaps.
FontStatus AttachFonFile(FontRec& font, const std::string& path, UnlistedFace unlisted);

enum class CachePolicy { AsConfigured, Never };

// Converts a scaled font, or one from a font server, into a file of the font cache folder, adds that to Windows and
// publishes the font. `requestedName` may become an alias of a cached font. A font too large for the file is
// published drawn from its bitmaps, with FileTooLarge; any other failure publishes nothing.
FontOpenResult InstallWinFont(std::unique_ptr<FontRec> font, FontPathElement* element, CachePolicy policy,
                              std::string_view requestedName = {});

}  // namespace xserver
