// The two text files that describe a font folder: fonts.dir (which file holds which font) and fonts.ali (aliases).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "xserver/fonts/directory/font_directory.h"

namespace xserver {

inline constexpr char kFontsDirFile[] = "fonts.dir";
inline constexpr char kFontsAliasFile[] = "fonts.ali";

struct FontsDirFault {
  enum class Kind { NoFirstLine, BadSyntax, NoRenderer };

  Kind kind;
  int line;
  std::string text;  // the bad line, or the name of the file without a renderer
};

// Adds the fonts that a fonts.dir names. One bad line spoils the whole directory.
std::optional<FontsDirFault> ParseFontsDir(std::string_view text, FontDirectory& directory, const XlfdContext& context);

struct FontAlias {
  std::string name;  // both in lower case
  std::string resolved;
};

struct AliasFile {
  std::vector<FontAlias> aliases;  // those before any bad line
  bool fileNamesAliases = false;   // every font is to be known by its file name too
  std::optional<int> badLine;
};

AliasFile ParseFontsAlias(std::string_view text);

// The text of a fonts.dir or fonts.ali with one more entry. The names must be storable.
std::string AppendToFontsDir(std::string_view text, int count, std::string_view fileName, std::string_view fontName);
std::string AppendToFontsAlias(std::string_view text, std::string_view name, std::string_view resolved);

// False for a name that would not be read back as it was written.
bool IsStorableFontName(std::string_view name);

}  // namespace xserver
