// The font path: the places where fonts are looked for, in order. Besides those that a client or the settings name,
// it starts with the font cache folder when that holds fonts, and ends with the fonts of Windows when they are on.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "xserver/fonts/element/font_path_element.h"

namespace xserver {

// The value of Setting::FontServerQuestion that leaves an unreachable server out without a question.
inline constexpr int kNeverAskAboutFontServers = 1;

const FontPathElements& CurrentFontPath();
// Null when the current path has no element of that name.
std::shared_ptr<FontPathElement> FindFontPathElement(std::string_view name);

struct FontPathResult {
  Status status = Success;
  int badIndex = 0;  // the element that failed: -1 for the font cache folder, the count for the fonts of Windows
};

// For a client. Without names it restores the configured path. A failure leaves the old path in force.
FontPathResult SetFontPath(std::span<const std::string> names);
std::vector<std::string> GetFontPath();

// Installs a path in the form of the setting: names between blanks, commas or semicolons, relative to the base folder.
Status ParseFontPathSetting(const std::string& text);

// Whether the configured path could be installed when it was last tried.
bool FontPathAccepted();
void SetFontPathAccepted(bool accepted);
// Whether the user, asked about a font server that cannot be reached, chose to change the settings.
bool TakeFontSettingsRequest(bool newValue);

void DeleteClientFontStuff(ClientRec& client);
// At the end of a generation, when no font is open any more.
void FreeFontPath();

}  // namespace xserver
